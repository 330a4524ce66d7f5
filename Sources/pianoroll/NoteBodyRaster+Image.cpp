/*
 * Blends an image pixel for pixel over this raster's rows, clipped to its width and row range, and
 * refuses an image whose format or pixel ratio differs.
 */
#include "pianoroll/NoteBodyRaster.h"

#include "pianoroll/PremultipliedPixels.h"

#include <QImage>
#include <algorithm>
#include <cmath>

bool NoteBodyRaster::drawImage(QPointF topLeft, const QImage &image) const
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied || std::abs(image.devicePixelRatio() - scale_) > 1e-6)
        return false;
    // A device pixel shows the image's pixel under its centre.
    const QPointF at = devicePoint(topLeft);
    // With at.x() at 10.5 pixel 10 is the first column, since its centre lies on the image's edge;
    // with 10.6 it is 11.
    const int left = int(std::ceil(at.x() - 0.5));
    const int top = int(std::ceil(at.y() - 0.5));
    const int fromX = std::max(left, 0), toX = std::min(left + image.width(), width_);
    const int fromY = std::max(top, firstRow_), toY = std::min(top + image.height(), height_);
    for (int y = fromY; y < toY; ++y) {
        const auto *source = reinterpret_cast<const uint32_t *>(image.constScanLine(y - top)) - left;
        auto *line = reinterpret_cast<uint32_t *>(bits_ + y * bytesPerLine_);
        for (int x = fromX; x < toX; ++x) {
            // A premultiplied zero is fully transparent, so skipping it leaves the line unchanged.
            if (const uint32_t pixel = source[x])
                line[x] = premultipliedPixels::sourceOver(line[x], pixel);
        }
    }
    return true;
}
