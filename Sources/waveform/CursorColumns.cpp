/*
 * Lines gathered by addLine are rastered as strips into a small transparent image, which paint
 * draws at a whole device pixel. The fraction of x is kept as edge coverage inside that image.
 */
#include "waveform/CursorColumns.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

CursorColumns::CursorColumns(double x, double bottom)
    : x_(x), bottom_(bottom)
{
}

void CursorColumns::addLine(double lineWidth, const ColumnRaster::Paint &paint)
{
    lines_.push_back({lineWidth, paint});
}

void CursorColumns::paint(QPainter &painter) const
{
    double halfWidth = 0;
    for (const Line &line : lines_)
        halfWidth = std::max(halfWidth, line.width / 2);
    if (!(halfWidth > 0) || !std::isfinite(x_) || !(bottom_ > 0))
        return;
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double left = std::floor((x_ - halfWidth) * ratio);
    const double right = std::ceil((x_ + halfWidth) * ratio);
    // Lines wholly outside the device are dropped before an image is allocated.
    const double limit = double(painter.device() ? painter.device()->width() : 0) * ratio + 1;
    if (right <= 0 || left >= limit)
        return;

    QImage columns(int(right - left), int(std::ceil(bottom_ * ratio)), QImage::Format_ARGB32_Premultiplied);
    columns.fill(Qt::transparent);
    // Must precede the raster, whose constructor reads the ratio.
    columns.setDevicePixelRatio(ratio);
    {
        ColumnRaster raster(columns);
        // At x = 10.3, width 2 and ratio 2, left is 18 and origin 9, so the strip runs from 0.3 to
        // 2.3.
        const double origin = left / ratio;
        ColumnRaster::VerticalStrips strips;
        for (const Line &line : lines_)
            strips.add(x_ - origin - line.width / 2, x_ - origin + line.width / 2, line.paint);
        raster.fillStrips(strips, 0, bottom_);
    }
    painter.drawImage(QPointF(left / ratio, 0), columns);
}
