#include "pianoroll/VerticalLineStrip.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

VerticalLineStrip::VerticalLineStrip(double width, double devicePixelRatio)
    : width_(width), ratio_(devicePixelRatio > 0 ? devicePixelRatio : 1)
{
}

void VerticalLineStrip::addLine(double x, double lineWidth, const QColor &color)
{
    lines_.push_back({x, lineWidth, color});
}

VerticalLineStrip::Strip VerticalLineStrip::renderStrip() const
{
    // Only the columns the lines touch: a cursor's strip is a few pixels wide.
    const int pixels = std::max(1, int(std::ceil(width_ * ratio_)));
    int first = pixels, end = 0;
    for (const Line &line : lines_) {
        const double left = (line.x - line.width / 2) * ratio_;
        const double right = left + line.width * ratio_;
        if (!std::isfinite(left) || !std::isfinite(right))
            continue;
        first = std::min(first, int(std::max(0.0, std::floor(left))));
        end = std::max(end, int(std::min(double(pixels), std::ceil(right))));
    }
    if (end <= first)
        return {};

    // Each line covers its columns by the part of each pixel it spans, and
    // is laid over the lines before it.
    struct Premultiplied {
        float r = 0, g = 0, b = 0, a = 0;
    };
    std::vector<Premultiplied> row(static_cast<size_t>(end - first));
    for (const Line &line : lines_) {
        const double left = (line.x - line.width / 2) * ratio_;
        const double right = left + line.width * ratio_;
        const float alpha = line.color.alphaF();
        const Premultiplied colour{line.color.redF() * alpha, line.color.greenF() * alpha,
                                   line.color.blueF() * alpha, alpha};
        const int from = std::max(first, int(std::floor(left)));
        const int to = std::min(end, int(std::ceil(right)));
        for (int x = from; x < to; ++x) {
            const float coverage = float(std::min(right, x + 1.0) - std::max(left, double(x)));
            Premultiplied &pixel = row[size_t(x - first)];
            const float keep = 1 - colour.a * coverage;
            pixel = {colour.r * coverage + pixel.r * keep, colour.g * coverage + pixel.g * keep,
                     colour.b * coverage + pixel.b * keep, colour.a * coverage + pixel.a * keep};
        }
    }
    QImage strip(end - first, 1, QImage::Format_ARGB32_Premultiplied);
    auto *out = reinterpret_cast<QRgb *>(strip.scanLine(0));
    const auto level = [](float value) { return int(std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f); };
    for (int x = 0; x < end - first; ++x) {
        const Premultiplied &pixel = row[size_t(x)];
        out[x] = qRgba(level(pixel.r), level(pixel.g), level(pixel.b), level(pixel.a));
    }
    return {strip, first / ratio_};
}

void VerticalLineStrip::paint(QPainter &painter, double height) const
{
    if (isEmpty())
        return;
    // Stretching the strip over the height is slow in the raster engine;
    // blitting a block of copies of it, unscaled, is not.
    const auto [strip, left] = renderStrip();
    if (strip.isNull())
        return;
    const int heightPixels = std::max(1, int(std::ceil(height * ratio_)));
    const int blockPixels = std::min(heightPixels, 64);
    QImage block(strip.width(), blockPixels, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < blockPixels; ++y)
        std::copy_n(strip.constScanLine(0), strip.bytesPerLine(), block.scanLine(y));
    block.setDevicePixelRatio(ratio_);
    for (int top = 0; top < heightPixels; top += blockPixels) {
        const int rows = std::min(blockPixels, heightPixels - top);
        painter.drawImage(QPointF(left, top / ratio_), block, QRectF(0, 0, block.width(), rows));
    }
}

void VerticalLineStrip::paintDashed(QPainter &painter, double height, double on, double off) const
{
    if (isEmpty() || !(on > 0) || !(off >= 0))
        return;
    // One tile of two periods, so that a half-point period still starts on a
    // whole device pixel at ratios 1 and 2.
    const double period = on + off;
    const double tileHeight = 2 * period;
    const int tilePixels = std::max(1, int(std::lround(tileHeight * ratio_)));
    // Opaque where a dash lies; the tile's bottom row starts a dash.
    const auto [strip, left] = renderStrip();
    if (strip.isNull())
        return;
    QImage mask(strip.width(), tilePixels, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        for (double dashBottom = 0; dashBottom < tileHeight; dashBottom += period) {
            const double top = tileHeight - (dashBottom + on);
            maskPainter.drawRect(QRectF(0, top * ratio_, mask.width(), on * ratio_));
        }
    }
    // The strip repeated down the tile, kept only where the dashes are.
    QImage tile(strip.width(), tilePixels, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    {
        QPainter tilePainter(&tile);
        tilePainter.drawImage(QRectF(0, 0, tile.width(), tilePixels), strip);
        tilePainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tilePainter.drawImage(0, 0, mask);
    }
    const double logicalWidth = strip.width() / ratio_;
    for (double bottom = 0; bottom < height; bottom += tileHeight) {
        const double top = height - bottom - tileHeight;
        painter.drawImage(QRectF(left, top, logicalWidth, tileHeight), tile);
    }
}
