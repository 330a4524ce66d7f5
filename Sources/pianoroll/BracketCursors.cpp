#include "pianoroll/BracketCursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace bracketCursors {

namespace {

constexpr int cursorWidth = 18;
constexpr int cursorHeight = 22;

// The bracket runs from (a, 19) to (b, 19), down to (b, 3) and back to (a, 3),
// in y-up points; the hot spot sits on its vertical stroke at (b, 11).
QCursor makeBracketCursor(double a, double b)
{
    const auto screen = [](double x, double yUp) { return QPointF(x, cursorHeight - yUp); };
    QPainterPath path(screen(a, 19));
    path.lineTo(screen(b, 19));
    path.lineTo(screen(b, 3));
    path.lineTo(screen(a, 3));

    QPixmap image(cursorWidth, cursorHeight);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.92f), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.end();

    const QPointF hotSpot = screen(b, 11);
    return QCursor(image, int(hotSpot.x()), int(hotSpot.y()));
}

} // namespace

const QCursor &noteStartBracketCursor()
{
    static const QCursor cursor = makeBracketCursor(13, 6);
    return cursor;
}

const QCursor &noteEndBracketCursor()
{
    static const QCursor cursor = makeBracketCursor(5, 12);
    return cursor;
}

} // namespace bracketCursors
