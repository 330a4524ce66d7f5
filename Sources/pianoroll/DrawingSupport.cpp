/*
 * Helpers shared by drawing code, which size fonts, place text, make pens and align a time axis
 * with the device's pixels. They keep no state, but drawTextAt leaves its font and pen set on the
 * painter.
 */
#include "pianoroll/DrawingSupport.h"

#include <cmath>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace drawingSupport {

QFont viewFont(double points, QFont::Weight weight, bool monospaced, const QPaintDevice *device)
{
    QFont font = QFontDatabase::systemFont(monospaced ? QFontDatabase::FixedFont
                                                      : QFontDatabase::GeneralFont);
    const int dpi = device ? device->logicalDpiY() : 72;
    // At 96 dpi a request for 12 gives a 9-point font, which comes out 12 pixels high.
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 72));
    font.setWeight(weight);
    return font;
}

void drawTextAt(QPainter &painter, const PianoRollGeometry &geometry, QPointF origin,
                const QString &text, const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font, painter.device());
    // Text is drawn from its baseline, so the descent lifts it off the bottom edge given by the
    // origin.
    const double baseline = geometry.screenY(origin.y()) - metrics.descent();
    painter.drawText(QPointF(origin.x(), baseline), text);
}

double devicePixelRatio(const QPainter &painter)
{
    return painter.device() ? painter.device()->devicePixelRatioF() : 1;
}

QPen flatPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace drawingSupport

namespace drawingSupport {

AxisGeometry onDevicePixels(AxisGeometry axis, double ratio)
{
    const double pixelsPerSecond = axis.width * ratio / axis.span();
    // With 200 pixels a second, a start of 1.2345 is pixel 246.9, rounds to 247 and becomes 1.235.
    // An axis without a usable scale is returned unchanged.
    if (axis.isUsable() && std::isfinite(pixelsPerSecond) && pixelsPerSecond > 0)
        axis.viewStart = std::round(axis.viewStart * pixelsPerSecond) / pixelsPerSecond;
    return axis;
}

} // namespace drawingSupport
