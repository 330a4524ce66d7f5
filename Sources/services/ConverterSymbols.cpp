/*
 * Paints small line icons from vector shapes, looked up by name and fitted into the rectangle the
 * caller gives. A shared table maps names to drawing functions, which work in fixed design
 * coordinates. draw() finds the entry, sets the transform, pen and empty brush those functions
 * rely on, runs the function and restores the painter. A new icon therefore needs a function and a
 * table entry, plus a case in designSize() if its canvas isn't 38 × 38.
 */
#include "services/ConverterSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <functional>

namespace ConverterSymbols {

namespace {

// In design units: the pen is scaled along with the shapes, so a 38-unit symbol in a 19-pixel box
// gets strokes 1.1 wide.
constexpr double lineWidth = 2.2;

// Each drawing works in the symbol's design coordinates (y down), with a round
// pen of the tint already set and no brush.
using Drawing = std::function<void(QPainter &, const QColor &)>;

// The drum kit is laid out with its origin at the bottom left.
QPointF up(double x, double y)
{
    // 38 is the design height, so a point 32 above the bottom gets y = 6.
    return {x, 38 - y};
}

QRectF upRect(double x, double y, double width, double height)
{
    // QRectF starts at its top edge, hence the extra height: upRect(15, 1, 20, 20) spans y from 17
    // to 37.
    return {x, 38 - y - height, width, height};
}

void drumKit(QPainter &painter, const QColor &)
{
    painter.drawEllipse(upRect(15, 1, 20, 20));
    painter.drawEllipse(upRect(19, 22, 9, 7));
    painter.drawEllipse(upRect(30, 20, 8, 7));
    for (const double left : {1.0, 37.0}) {
        const double stand = left + 6;
        painter.drawLine(up(left, 32), up(left + 12, 34));
        painter.drawLine(up(stand, 32), up(stand, 3));
        const QPointF foot[] = {up(stand - 4, 1), up(stand, 4), up(stand + 4, 1)};
        painter.drawPolyline(foot, 3);
    }
}

void pianoKeys(QPainter &painter, const QColor &tint)
{
    const QRectF body(3, 7, 32, 24);
    painter.drawRoundedRect(body, 3, 3);
    // The separators stand at x = 11, 19 and 27 and start at y = 20, where the filled keys end (7
    // + 13).
    for (int key = 1; key < 4; ++key)
        painter.drawLine(QPointF(3 + 8 * key, 20), QPointF(3 + 8 * key, 31));
    // Set after the body is drawn, or the body would be filled too.
    painter.setBrush(tint);
    for (int key = 1; key < 4; ++key)
        painter.drawRect(QRectF(3 + 8 * key - 2.5, 7, 5, 13));
}

void guitar(QPainter &painter, const QColor &tint)
{
    painter.save();
    // Turns the shapes about the design centre (19, 19); rotating alone would swing them around
    // the top left corner.
    painter.translate(19, 19);
    painter.rotate(40);
    painter.translate(-19, -19);
    painter.drawEllipse(QRectF(11, 22, 16, 14));
    painter.drawEllipse(QRectF(13, 13, 12, 11));
    painter.drawLine(QPointF(19, 13), QPointF(19, 3));
    painter.setBrush(tint);
    painter.drawEllipse(QRectF(17, 26, 4, 4));
    painter.drawRoundedRect(QRectF(17, 1, 4, 4), 1, 1);
    painter.restore();
}

void microphone(QPainter &painter, const QColor &)
{
    painter.drawRoundedRect(QRectF(13, 3, 12, 20), 6, 6);
    QPainterPath holder;
    holder.moveTo(8, 17);
    holder.cubicTo(8, 31, 30, 31, 30, 17);
    painter.drawPath(holder);
    painter.drawLine(QPointF(19, 27), QPointF(19, 34));
    painter.drawLine(QPointF(13, 35), QPointF(25, 35));
}

void twoPeopleWithWaves(QPainter &painter, const QColor &)
{
    for (const double centre : {14.0, 24.0}) {
        painter.drawEllipse(QPointF(centre, 14), 3.5, 3.5);
        QPainterPath shoulders;
        shoulders.moveTo(centre - 6, 28);
        shoulders.cubicTo(centre - 6, 19, centre + 6, 19, centre + 6, 28);
        painter.drawPath(shoulders);
    }
    for (const double reach : {4.0, 8.0}) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc runs from 120° to 240° and bulges left; the next runs from -60° to 60° and
        // bulges right.
        painter.drawArc(QRectF(7 - reach, 19 - 2 * reach, 2 * reach, 4 * reach), 120 * 16, 120 * 16);
        painter.drawArc(QRectF(31 - reach, 19 - 2 * reach, 2 * reach, 4 * reach), -60 * 16, 120 * 16);
    }
}

void waveform(QPainter &painter, const QColor &)
{
    const double heights[] = {6, 14, 24, 16, 30, 20, 10, 18, 8};
    for (int bar = 0; bar < 9; ++bar) {
        // Nine bars, 4 apart, run from x = 3 to x = 35. They are centred on y = 19, so the tallest
        // (30) spans 4 to 34.
        const double x = 3 + bar * 4;
        painter.drawLine(QPointF(x, 19 - heights[bar] / 2), QPointF(x, 19 + heights[bar] / 2));
    }
}

void musicNote(QPainter &painter, const QColor &tint)
{
    painter.drawLine(QPointF(23, 29), QPointF(23, 5));
    QPainterPath flag;
    flag.moveTo(23, 5);
    flag.cubicTo(25, 11, 32, 12, 31, 19);
    painter.drawPath(flag);
    painter.setBrush(tint);
    painter.save();
    painter.translate(17.5, 29.5);
    painter.rotate(-20);
    painter.drawEllipse(QPointF(0, 0), 6, 4.5);
    painter.restore();
}

// A filled circle with the check mark cut out of it.
void checkmarkCircleFill(QPainter &painter, const QColor &tint)
{
    QPainterPath circle;
    circle.addEllipse(QPointF(19, 19), 17, 17);
    QPainterPath check;
    check.moveTo(11, 19.5);
    check.lineTo(16.5, 25);
    check.lineTo(27, 13);
    // Subtraction needs an area, so the stroker turns the open check line into a closed outline
    // 3.6 wide.
    QPainterPathStroker stroker;
    stroker.setWidth(3.6);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // An outline would thicken the circle and narrow the cut-out check.
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawPath(circle.subtracted(stroker.createStroke(check)));
}

const QHash<QString, Drawing> &drawings()
{
    // Built on the first call and never changed afterwards, so iterators into it from separate
    // calls can be compared.
    static const QHash<QString, Drawing> table{
        {QStringLiteral("drum-kit"), drumKit},
        {QStringLiteral("pianokeys"), pianoKeys},
        {QStringLiteral("guitars"), guitar},
        {QStringLiteral("music.mic"), microphone},
        {QStringLiteral("person.2.wave.2"), twoPeopleWithWaves},
        {QStringLiteral("waveform"), waveform},
        {QStringLiteral("music.note"), musicNote},
        {QStringLiteral("checkmark.circle.fill"), checkmarkCircleFill},
    };
    return table;
}

} // namespace

bool isKnown(const QString &name)
{
    return drawings().contains(name);
}

QSizeF designSize(const QString &name)
{
    // An unknown name also gets 38 × 38; isKnown() is what tells the two apart.
    return name == QLatin1String("drum-kit") ? QSizeF(50, 38) : QSizeF(38, 38);
}

void draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &tint)
{
    const auto drawing = drawings().constFind(name);
    // An empty box is turned away here, before it can give a zero or negative scale.
    if (drawing == drawings().constEnd() || box.isEmpty())
        return;
    const QSizeF design = designSize(name);
    // The tighter side decides: "drum-kit" (50 × 38) in a 25 × 38 box gets min(0.5, 1) = 0.5 and
    // covers 25 × 19.
    const double scale = std::min(box.width() / design.width(), box.height() / design.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Points pass through these transforms in reverse order: the design centre moves to the
    // origin, is scaled there, then lands on the centre of the box.
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-design.width() / 2, -design.height() / 2);
    QPen pen(tint, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    (*drawing)(painter, tint);
    painter.restore();
}

} // namespace ConverterSymbols
