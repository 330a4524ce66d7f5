/*
 * Draws small glyphs with plain QPainter calls and hands them out in a table from symbol name to
 * drawing function. Each function works in fixed coordinates and relies on the caller for scale,
 * pen and brush. Line work goes through outlined(), which switches the brush off for its duration,
 * while closed shapes drawn outside it are filled with the caller's brush. The functions keep no
 * state between calls.
 */
#include "app/OptionSymbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// Strokes only; restores the brush afterwards.
template <class Draw>
void outlined(QPainter &painter, Draw draw)
{
    painter.save();
    // Without this, rectangles, ellipses and paths would be filled with the caller's brush.
    painter.setBrush(Qt::NoBrush);
    draw();
    painter.restore();
}

// The tiles cover 4 to 11 and 13 to 20 on both axes, which leaves a gap of 2 and a margin of 4 on
// each side.
void squareGrid(QPainter &painter)
{
    outlined(painter, [&] {
        for (const QPointF corner : {QPointF(4, 4), QPointF(13, 4), QPointF(4, 13), QPointF(13, 13)})
            painter.drawRoundedRect(QRectF(corner, QSizeF(7, 7)), 1.5, 1.5);
    });
}

// y grows downwards, so the axes meet at the lower left in (4, 20) and the line ends at its
// highest point, (20, 6).
void chartLine(QPainter &painter)
{
    outlined(painter, [&] {
        painter.drawPolyline(QPolygonF({{4, 3}, {4, 20}, {21, 20}}));
        painter.drawPolyline(QPolygonF({{7, 16}, {11, 10}, {15, 13}, {20, 6}}));
    });
}

void viewfinder(QPainter &painter)
{
    outlined(painter, [&] {
        for (const QPolygonF &corner : {QPolygonF({{4, 9}, {4, 4}, {9, 4}}), QPolygonF({{15, 4}, {20, 4}, {20, 9}}),
                                        QPolygonF({{20, 15}, {20, 20}, {15, 20}}),
                                        QPolygonF({{9, 20}, {4, 20}, {4, 15}})})
            painter.drawPolyline(corner);
    });
    // Drawn after outlined() has restored the brush, so the centre dot is filled while the corners
    // are strokes.
    painter.drawEllipse(QPointF(12, 12), 2, 2);
}

void rectangleLeadingHalf(QPainter &painter)
{
    outlined(painter, [&] { painter.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5); });
    // The block keeps 2.5 from the frame and ends at x = 11.5, just short of the middle at 12.
    painter.drawRect(QRectF(5.5, 7.5, 6, 9));
}

void rectangleBottomHalf(QPainter &painter)
{
    outlined(painter, [&] { painter.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5); });
    // The block spans 5.5 to 18.5 across and ends at y = 16.5, so it keeps 2.5 from the frame at
    // the left, right and bottom.
    painter.drawRect(QRectF(5.5, 12.5, 13, 4));
}

void uturnBackward(QPainter &painter)
{
    outlined(painter, [&] {
        QPainterPath path(QPointF(6, 9));
        path.lineTo(15, 9);
        // Both control points lie at x = 22, but the curve itself reaches only 20.25, halfway
        // along.
        path.cubicTo(22, 9, 22, 19, 15, 19);
        path.lineTo(10, 19);
        painter.drawPath(path);
        painter.drawPolyline(QPolygonF({{10, 5}, {6, 9}, {10, 13}}));
    });
}

void squareSplit3x3(QPainter &painter)
{
    outlined(painter, [&] {
        painter.drawRoundedRect(QRectF(4, 4, 16, 16), 2, 2);
        // These are the thirds of the 16-unit square that starts at 4: 4 + 16/3 is 9.33 and 4 +
        // 32/3 is 14.67.
        for (const double at : {9.33, 14.67}) {
            painter.drawLine(QPointF(at, 4), QPointF(at, 20));
            painter.drawLine(QPointF(4, at), QPointF(20, at));
        }
    });
}

void circleGridCross(QPainter &painter)
{
    for (const QPointF centre : {QPointF(12, 5), QPointF(5, 12), QPointF(12, 12), QPointF(19, 12), QPointF(12, 19)})
        painter.drawEllipse(centre, 2.2, 2.2);
}

// Both letters stand on y = 19: the circle's lowest point is 16 + 3, and its right edge at 18 + 3
// touches the stem at x = 21.
void textFormat(QPainter &painter)
{
    outlined(painter, [&] {
        painter.drawPolyline(QPolygonF({{3, 19}, {8, 5}, {13, 19}}));
        painter.drawLine(QPointF(5, 14), QPointF(11, 14));
        painter.drawEllipse(QPointF(18, 16), 3, 3);
        painter.drawLine(QPointF(21, 12), QPointF(21, 19));
    });
}

void sliderHorizontal(QPainter &painter)
{
    outlined(painter, [&] {
        for (const double y : {6.0, 12.0, 18.0})
            painter.drawLine(QPointF(3, y), QPointF(21, y));
    });
    // The knobs come after the lines so that their fill covers the line beneath.
    for (const QPointF knob : {QPointF(15, 6), QPointF(8, 12), QPointF(17, 18)})
        painter.drawEllipse(knob, 2.5, 2.5);
}

void waveformBadgePlus(QPainter &painter)
{
    outlined(painter, [&] {
        const double heights[] = {4, 10, 6, 12, 5};
        for (int i = 0; i < 5; ++i) {
            // The bars stand at x = 3, 6, 9, 12 and 15, each centred on y = 12; the height 10 runs
            // from 7 to 17. That leaves the lower right free for the plus around (19, 18).
            const double x = 3 + 3 * i;
            painter.drawLine(QPointF(x, 12 - heights[i] / 2), QPointF(x, 12 + heights[i] / 2));
        }
        painter.drawLine(QPointF(19, 14), QPointF(19, 22));
        painter.drawLine(QPointF(15, 18), QPointF(23, 18));
    });
}

void pianoKeys(QPainter &painter)
{
    outlined(painter, [&] {
        painter.drawRoundedRect(QRectF(3, 4, 18, 16), 2, 2);
        for (const double x : {9.0, 15.0})
            painter.drawLine(QPointF(x, 13), QPointF(x, 20));
    });
    // Each black key is 3 wide and centred on a dividing line, 7.5 to 10.5 around 9, and ends at y
    // = 13, where that line begins.
    for (const double x : {7.5, 13.5})
        painter.drawRect(QRectF(x, 4, 3, 9));
}

void ellipsis(QPainter &painter)
{
    for (const double x : {6.0, 12.0, 18.0})
        painter.drawEllipse(QPointF(x, 12), 1.6, 1.6);
}

} // namespace

QHash<QString, std::function<void(QPainter &)>> optionSymbolDrawings()
{
    // The table is built anew on each call, so a caller that draws often does well to keep it.
    return {
        {QStringLiteral("square.grid.2x2"), squareGrid},
        {QStringLiteral("chart.xyaxis.line"), chartLine},
        {QStringLiteral("viewfinder"), viewfinder},
        {QStringLiteral("rectangle.leadinghalf.inset.filled"), rectangleLeadingHalf},
        {QStringLiteral("rectangle.bottomhalf.inset.filled"), rectangleBottomHalf},
        {QStringLiteral("arrow.uturn.backward"), uturnBackward},
        {QStringLiteral("squareshape.split.3x3"), squareSplit3x3},
        {QStringLiteral("circle.grid.cross"), circleGridCross},
        {QStringLiteral("textformat"), textFormat},
        {QStringLiteral("slider.horizontal.3"), sliderHorizontal},
        {QStringLiteral("waveform.badge.plus"), waveformBadgePlus},
        {QStringLiteral("pianokeys"), pianoKeys},
        {QStringLiteral("ellipsis"), ellipsis},
    };
}
