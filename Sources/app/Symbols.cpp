/*
 * Looks up a symbol's drawing routine by name and runs it on a painter mapped to a 24 × 24 grid,
 * either straight into a caller's box or into the pixmaps of an icon. One table, built on first
 * use and shared by all lookups, joins the routines below with a second set from the option
 * symbols. The routines choose no colour of their own: draw() sets pen and brush to the tint
 * first, and a routine that changes them restores them before it ends.
 */
#include "app/Symbols.h"

#include "app/OptionSymbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Every symbol paints on a 24 × 24 grid with the pen and brush already set:
// the pen strokes outlines, the brush fills the solid parts.
using SymbolDrawing = std::function<void(QPainter &)>;

// Outlines the polygon in the brush colour with half the pen width, which rounds its corners. The
// shape grows by a quarter of the pen width on each side: a pen of 1.8 gives an outline of 0.9, of
// which 0.45 lies outside the points.
void fillPolygon(QPainter &painter, const QPolygonF &polygon)
{
    painter.save();
    painter.setPen(QPen(painter.brush().color(), painter.pen().widthF() * 0.5, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.drawPolygon(polygon);
    painter.restore();
}

void backwardEndFill(QPainter &painter)
{
    fillPolygon(painter, QPolygonF({{5, 5}, {7.5, 5}, {7.5, 19}, {5, 19}}));
    fillPolygon(painter, QPolygonF({{19.5, 5}, {19.5, 19}, {8.5, 12}}));
}

void playFill(QPainter &painter)
{
    fillPolygon(painter, QPolygonF({{7, 4}, {20, 12}, {7, 20}}));
}

void recordCircle(QPainter &painter)
{
    // The ring is stroked without a brush, or it would fill solid. The dot is then filled without
    // a pen, so its radius stays exactly 5.2.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
    painter.restore();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(12, 12), 5.2, 5.2);
    painter.restore();
}

void metronome(QPainter &painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(QPolygonF({{10.5, 3.5}, {13.5, 3.5}, {18, 20.5}, {6, 20.5}}));
    painter.drawLine(QPointF(7.2, 16), QPointF(16.8, 16));
    painter.drawLine(QPointF(12, 16), QPointF(17.5, 6.5));
    painter.restore();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(17.5, 6.5), 1.8, 1.8);
    painter.restore();
}

void squareAndArrowUp(QPainter &painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{9, 10}, {6, 10}, {6, 21}, {18, 21}, {18, 10}, {15, 10}}));
    painter.drawLine(QPointF(12, 2.8), QPointF(12, 14.5));
    painter.drawPolyline(QPolygonF({{8.3, 6.5}, {12, 2.8}, {15.7, 6.5}}));
    painter.restore();
}

void docFill(QPainter &painter)
{
    // The page with its top right corner folded over, a hairline apart.
    fillPolygon(painter, QPolygonF({{5.5, 2.5}, {13, 2.5}, {13, 9}, {19.5, 9}, {19.5, 21.5}, {5.5, 21.5}}));
    fillPolygon(painter, QPolygonF({{14.6, 2.9}, {19.1, 7.4}, {14.6, 7.4}}));
}

void xmark(QPainter &painter)
{
    painter.drawLine(QPointF(6, 6), QPointF(18, 18));
    painter.drawLine(QPointF(18, 6), QPointF(6, 18));
}

void chevronRight(QPainter &painter)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({{9, 5}, {16, 12}, {9, 19}}));
    painter.restore();
}

const QHash<QString, SymbolDrawing> &drawings()
{
    static QHash<QString, SymbolDrawing> table{
        {QStringLiteral("backward.end.fill"), backwardEndFill},
        {QStringLiteral("play.fill"), playFill},
        {QStringLiteral("record.circle"), recordCircle},
        {QStringLiteral("metronome"), metronome},
        {QStringLiteral("square.and.arrow.up"), squareAndArrowUp},
        {QStringLiteral("doc.fill"), docFill},
        {QStringLiteral("xmark"), xmark},
        {QStringLiteral("chevron.right"), chevronRight},
    };
    // The static initialiser runs the merge once, on the first call. On a shared name the inserted
    // drawing replaces the one above. The table must not change after this, since draw() holds an
    // iterator into it.
    static const bool withOptionSymbols = [] {
        table.insert(optionSymbolDrawings());
        return true;
    }();
    (void)withOptionSymbols;
    return table;
}

// The width is in grid units and scales with the box: 2.2 in a 17-pixel box is about 1.56 pixels.
double gridStrokeWidth(Symbols::Weight weight)
{
    return weight == Symbols::Weight::semibold ? 2.2 : 1.8;
}

} // namespace

bool Symbols::isKnown(const QString &name)
{
    return drawings().contains(name);
}

void Symbols::draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &tint, Weight weight)
{
    const auto drawing = drawings().constFind(name);
    if (drawing == drawings().cend() || box.isEmpty())
        return;
    // The shorter side sets the scale and the grid's middle (12, 12) lands on the box centre. A 48
    // × 36 box at the origin gives 1.5, so grid point (0, 0) falls at (6, 0) and the symbol covers
    // 36 × 36.
    const double scale = std::min(box.width(), box.height()) / 24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    painter.scale(scale, scale);
    painter.translate(-12, -12);
    painter.setPen(QPen(tint, gridStrokeWidth(weight), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(tint);
    (*drawing)(painter);
    painter.restore();
}

QIcon Symbols::icon(const QString &name, double pointSize, Weight weight, const QColor &tint)
{
    if (!isKnown(name))
        return {};
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        // Rounded up to whole pixels: a size of 6.5 gives pixmaps of 7 and 13 pixels, for normal
        // and double density screens.
        const int side = int(std::ceil(pointSize * ratio));
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is changed and copied into the
            // icon.
            QPainter painter(&pixmap);
            draw(painter, name, QRectF(0, 0, side, side), tint, weight);
        }
        // Set after painting, because a painter opened on a pixmap with ratio 2 would itself scale
        // by 2 and push the symbol past the edges.
        pixmap.setDevicePixelRatio(ratio);
        icon.addPixmap(pixmap);
    }
    return icon;
}
