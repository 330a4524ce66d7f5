/*
 * Collects rectangles into one byte of coverage per pixel, then turns those bytes into a single
 * image in one colour. Rectangles come in as points and are scaled to pixels on entry; painting
 * leaves the mask unchanged, so more can be added afterwards.
 */
#include "pianoroll/RectUnionMask.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Sizes round up so that a partly covered last pixel has a cell: 10.5 points at ratio 2 need 21
// pixels, 10.3 points also 21. Negative sizes become 0.
RectUnionMask::RectUnionMask(double width, double height, double pixelRatio)
    : width_(std::max(int(std::ceil(width * pixelRatio)), 0)),
      height_(std::max(int(std::ceil(height * pixelRatio)), 0)), ratio_(pixelRatio),
      coverage_(size_t(width_) * size_t(height_), 0)
{
}

void RectUnionMask::add(const QRectF &rect)
{
    const double left = rect.left() * ratio_;
    const double right = rect.right() * ratio_;
    const double top = rect.top() * ratio_;
    const double bottom = rect.bottom() * ratio_;
    // Written as a negation so that NaN edges are rejected along with empty and reversed
    // rectangles.
    if (!(right > left && bottom > top))
        return;
    const int firstColumn = std::max(int(std::floor(left)), 0);
    const int endColumn = std::min(int(std::ceil(right)), width_);
    const int firstRow = std::max(int(std::floor(top)), 0);
    const int endRow = std::min(int(std::ceil(bottom)), height_);
    for (int row = firstRow; row < endRow; ++row) {
        // The share of this row inside the rectangle: with top 1.25 and bottom 3, row 1 gets 0.75
        // and row 2 gets 1.
        const double rowCoverage = std::min(bottom, row + 1.0) - std::max(top, double(row));
        unsigned char *line = coverage_.data() + size_t(row) * size_t(width_);
        for (int column = firstColumn; column < endColumn; ++column) {
            const double columnCoverage = std::min(right, column + 1.0) - std::max(left, double(column));
            const auto value = static_cast<unsigned char>(std::lround(255 * rowCoverage * columnCoverage));
            line[column] = std::max(line[column], value);
        }
    }
}

void RectUnionMask::paint(QPainter &painter, const QColor &colour) const
{
    if (width_ == 0 || height_ == 0)
        return;
    QImage layer(width_, height_, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the loop below skips uncovered pixels.
    layer.fill(Qt::transparent);
    const QRgb premultiplied = qPremultiply(colour.rgba());
    for (int row = 0; row < height_; ++row) {
        const unsigned char *cover = coverage_.data() + size_t(row) * size_t(width_);
        auto *pixels = reinterpret_cast<QRgb *>(layer.scanLine(row));
        for (int column = 0; column < width_; ++column) {
            const unsigned c = cover[column];
            if (c == 0)
                continue;
            // Alpha is scaled with the colours, which keeps the pixel validly premultiplied.
            pixels[column] = qRgba(qRed(premultiplied) * c / 255, qGreen(premultiplied) * c / 255,
                                   qBlue(premultiplied) * c / 255, qAlpha(premultiplied) * c / 255);
        }
    }
    layer.setDevicePixelRatio(ratio_);
    painter.drawImage(QPointF(0, 0), layer);
}
