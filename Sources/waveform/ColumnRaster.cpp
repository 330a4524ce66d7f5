#include "waveform/ColumnRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// The integral of clamp(u, 0, 1) from 0 to u.
double clampedIntegral(double u)
{
    if (u <= 0)
        return 0;
    if (u < 1)
        return u * u / 2;
    return u - 0.5;
}

double clamp01(double u)
{
    return u <= 0 ? 0 : (u >= 1 ? 1 : u);
}

// The area, over a column piece of width dx, of the part of pixel row `row`
// that lies above a straight edge running from e0 to e1 (y downwards).
double areaAboveEdge(double e0, double e1, double row, double dx)
{
    const double u0 = e0 - row;
    const double u1 = e1 - row;
    if (std::abs(u1 - u0) < 1e-9)
        return dx * clamp01((u0 + u1) / 2);
    return dx * (clampedIntegral(u1) - clampedIntegral(u0)) / (u1 - u0);
}

} // namespace

void ColumnRaster::premultiply(const QColor &color, float out[4])
{
    const float alpha = color.alphaF();
    out[0] = color.redF() * alpha * 255.0f;
    out[1] = color.greenF() * alpha * 255.0f;
    out[2] = color.blueF() * alpha * 255.0f;
    out[3] = alpha * 255.0f;
}

namespace {

// Each 8-bit channel of x times a / 255, rounded.
inline QRgb byteMultiply(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

// A premultiplied colour at full coverage, ready for the integer blend.
struct SolidSource {
    QRgb pixel;
    uint keep; // 255 - alpha
};

SolidSource solid(const float source[4])
{
    const QRgb pixel = qRgba(int(source[0] + 0.5f), int(source[1] + 0.5f), int(source[2] + 0.5f),
                             int(source[3] + 0.5f));
    return {pixel, 255u - qAlpha(pixel)};
}

inline void blendSolid(QRgb &pixel, SolidSource source)
{
    pixel = source.pixel + byteMultiply(pixel, source.keep);
}

// Source-over of a premultiplied colour (0...255) at the given coverage (0...1).
inline void blendPixel(QRgb &pixel, const float source[4], float coverage)
{
    const uint scale = uint(coverage * 255.0f + 0.5f);
    if (scale == 0)
        return;
    const QRgb covered = byteMultiply(solid(source).pixel, scale);
    pixel = covered + byteMultiply(pixel, 255u - qAlpha(covered));
}

} // namespace

ColumnRaster::ColumnRaster(QImage &target)
    : target_(target)
    , scale_(target.devicePixelRatio())
    , width_(target.width())
    , height_(target.height())
    , bits_(target.bits())
    , stride_(target.bytesPerLine())
{
    Q_ASSERT(target.format() == QImage::Format_ARGB32_Premultiplied);
}

void ColumnRaster::fillBetween(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                               const QColor &color)
{
    float source[4];
    premultiply(color, source);
    fillPieces(x0, x1, top0, top1, bottom0, bottom1, source, nullptr);
}

void ColumnRaster::fillBetweenPolylines(double x0, double step, const std::vector<double> &tops,
                                        const std::vector<double> &bottoms, const QColor &color)
{
    float source[4];
    premultiply(color, source);
    std::vector<InteriorRows> interior(static_cast<size_t>(width_));
    const size_t samples = std::min(tops.size(), bottoms.size());
    for (size_t k = 0; k + 1 < samples; ++k)
        fillPieces(x0 + double(k) * step, x0 + double(k + 1) * step, tops[k], tops[k + 1], bottoms[k],
                   bottoms[k + 1], source, &interior);

    int firstRow = height_, endRow = 0;
    for (const InteriorRows &rows : interior) {
        if (rows.end > rows.first) {
            firstRow = std::min(firstRow, rows.first);
            endRow = std::max(endRow, rows.end);
        }
    }
    const SolidSource full = solid(source);
    for (int row = firstRow; row < endRow; ++row) {
        QRgb *line = reinterpret_cast<QRgb *>(bits_ + row * stride_);
        for (int column = 0; column < width_; ++column) {
            const InteriorRows &rows = interior[size_t(column)];
            if (row >= rows.first && row < rows.end)
                blendSolid(line[column], full);
        }
    }
}

void ColumnRaster::fillPieces(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                              const float source[4], std::vector<InteriorRows> *interior)
{
    if (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1))
        return;
    if (!std::isfinite(top0) || !std::isfinite(top1) || !std::isfinite(bottom0) || !std::isfinite(bottom1))
        return;
    if (source[3] <= 0)
        return;
    x0 *= scale_, x1 *= scale_, top0 *= scale_, top1 *= scale_, bottom0 *= scale_, bottom1 *= scale_;
    const double topSlope = (top1 - top0) / (x1 - x0);
    const double bottomSlope = (bottom1 - bottom0) / (x1 - x0);
    const int first = std::max(0, int(std::floor(std::max(x0, -1.0))));
    const int last = std::min(width_ - 1, int(std::ceil(std::min(x1, double(width_) + 1))) - 1);
    for (int column = first; column <= last; ++column) {
        const double a = std::max(x0, double(column));
        const double b = std::min(x1, double(column + 1));
        if (b <= a)
            continue;
        // A column shared by two pieces is blended piece by piece.
        InteriorRows *rows = nullptr;
        if (interior && (*interior)[size_t(column)].end <= (*interior)[size_t(column)].first)
            rows = &(*interior)[size_t(column)];
        blendColumn(column, a, b, top0 + (a - x0) * topSlope, top0 + (b - x0) * topSlope,
                    bottom0 + (a - x0) * bottomSlope, bottom0 + (b - x0) * bottomSlope, source, rows);
    }
}

void ColumnRaster::blendColumn(int column, double x0, double x1, double top0, double top1, double bottom0,
                               double bottom1, const float source[4], InteriorRows *interior)
{
    const double dx = x1 - x0;
    const double highestTop = std::min(top0, top1);
    const double lowestTop = std::max(top0, top1);
    const double highestBottom = std::min(bottom0, bottom1);
    const double lowestBottom = std::max(bottom0, bottom1);
    const int firstRow = std::max(0, int(std::floor(std::max(highestTop, -1.0))));
    const int lastRow = std::min(height_ - 1, int(std::ceil(std::min(lowestBottom, double(height_) + 1))) - 1);
    const bool wholeColumn = dx >= 1 - 1e-9;
    const SolidSource full = solid(source);
    int interiorFirst = 0, interiorEnd = 0;
    if (interior && wholeColumn) {
        interiorFirst = std::max(firstRow, int(std::ceil(lowestTop)));
        interiorEnd = std::min(lastRow + 1, int(std::floor(highestBottom)));
        if (interiorEnd > interiorFirst)
            *interior = {interiorFirst, interiorEnd};
        else
            interiorFirst = interiorEnd = 0;
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        if (row >= interiorFirst && row < interiorEnd) {
            row = interiorEnd - 1;
            continue;
        }
        QRgb &pixel = reinterpret_cast<QRgb *>(bits_ + row * stride_)[column];
        if (row >= lowestTop && row + 1 <= highestBottom) {
            if (wholeColumn)
                blendSolid(pixel, full);
            else
                blendPixel(pixel, source, float(dx));
            continue;
        }
        const double coverage = areaAboveEdge(bottom0, bottom1, row, dx) - areaAboveEdge(top0, top1, row, dx);
        if (coverage > 0)
            blendPixel(pixel, source, float(std::min(coverage, 1.0)));
    }
}

void ColumnRaster::strokeSegment(double x0, double y0, double x1, double y1, double width, const QColor &color)
{
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double half = width / 2;
    if (x1 - x0 < 1e-9) {
        fillRect(x0 - half, x0 + half, std::min(y0, y1), std::max(y0, y1), color);
        return;
    }
    const double slope = (y1 - y0) / (x1 - x0);
    const double reach = half * std::sqrt(1 + slope * slope);
    fillBetween(x0, x1, y0 - reach, y1 - reach, y0 + reach, y1 + reach, color);
}

void ColumnRaster::fillRoundedRect(double x, double top, double width, double height, double radius,
                                   const QColor &color)
{
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    const double bottom = top + height;
    // Each corner arc as three chords.
    constexpr int chords = 3;
    auto inset = [r](double along) { return r - std::sqrt(std::max(r * r - (r - along) * (r - along), 0.0)); };
    for (int k = 0; k < chords; ++k) {
        const double a = r * k / chords;
        const double b = r * (k + 1) / chords;
        fillBetween(x + a, x + b, top + inset(a), top + inset(b), bottom - inset(a), bottom - inset(b), color);
        fillBetween(x + width - b, x + width - a, top + inset(b), top + inset(a), bottom - inset(b),
                    bottom - inset(a), color);
    }
    fillRect(x + r, x + width - r, top, bottom, color);
}

void ColumnRaster::VerticalStrips::add(double x0, double x1, const QColor &color)
{
    strips_.push_back({x0, x1, color});
}

void ColumnRaster::fillStrips(const VerticalStrips &strips, double top, double bottom)
{
    if (strips.strips_.empty() || !(bottom > top))
        return;
    // One row of premultiplied colour, the strips blended into it in order.
    std::vector<float> row(size_t(width_) * 4, 0.0f);
    int lowColumn = width_, highColumn = -1;
    for (const auto &strip : strips.strips_) {
        const double x0 = strip.x0 * scale_;
        const double x1 = strip.x1 * scale_;
        if (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1))
            continue;
        float source[4];
        premultiply(strip.color, source);
        const int first = std::max(0, int(std::floor(std::max(x0, -1.0))));
        const int last = std::min(width_ - 1, int(std::ceil(std::min(x1, double(width_) + 1))) - 1);
        for (int column = first; column <= last; ++column) {
            const float coverage = float(std::min(x1, double(column + 1)) - std::max(x0, double(column)));
            if (coverage <= 0)
                continue;
            float *pixel = &row[size_t(column) * 4];
            const float keep = 1.0f - source[3] / 255.0f * coverage;
            for (int channel = 0; channel < 4; ++channel)
                pixel[channel] = source[channel] * coverage + pixel[channel] * keep;
            lowColumn = std::min(lowColumn, column);
            highColumn = std::max(highColumn, column);
        }
    }
    if (highColumn < lowColumn)
        return;

    const double deviceTop = top * scale_;
    const double deviceBottom = bottom * scale_;
    const int firstRow = std::max(0, int(std::floor(deviceTop)));
    const int lastRow = std::min(height_ - 1, int(std::ceil(deviceBottom)) - 1);
    std::vector<SolidSource> solidRow(size_t(highColumn - lowColumn + 1));
    for (int column = lowColumn; column <= highColumn; ++column)
        solidRow[size_t(column - lowColumn)] = solid(&row[size_t(column) * 4]);
    for (int r = firstRow; r <= lastRow; ++r) {
        const float part = float(std::min(deviceBottom, double(r + 1)) - std::max(deviceTop, double(r)));
        if (part <= 0)
            continue;
        QRgb *line = reinterpret_cast<QRgb *>(bits_ + r * stride_);
        if (part >= 1 - 1e-6f) {
            for (int column = lowColumn; column <= highColumn; ++column)
                blendSolid(line[column], solidRow[size_t(column - lowColumn)]);
            continue;
        }
        for (int column = lowColumn; column <= highColumn; ++column) {
            const float *source = &row[size_t(column) * 4];
            if (source[3] <= 0)
                continue;
            const float color[4] = {source[0] * part, source[1] * part, source[2] * part, source[3] * part};
            blendPixel(line[column], color, 1.0f);
        }
    }
}

ColumnRaster::RowBand::RowBand(ColumnRaster &raster, double top, double bottom)
    : raster_(raster)
{
    const double deviceTop = std::max(std::round(top * raster.scale_), 0.0);
    const double deviceBottom = std::min(std::round(bottom * raster.scale_), double(raster.height_));
    if (!(deviceBottom > deviceTop))
        return;
    firstRow_ = int(deviceTop);
    rows_ = int(deviceBottom) - firstRow_;
    pixels_.assign(size_t(rows_) * size_t(raster.width_) * 4, 0.0f);
}

void ColumnRaster::RowBand::add(int k, double x0, double x1, const float source[4])
{
    if (k < 0 || k >= rows_ || !(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1))
        return;
    x0 *= raster_.scale_;
    x1 *= raster_.scale_;
    const int first = std::max(0, int(std::floor(std::max(x0, -1.0))));
    const int last = std::min(raster_.width_ - 1, int(std::ceil(std::min(x1, double(raster_.width_) + 1))) - 1);
    float *row = &pixels_[size_t(k) * size_t(raster_.width_) * 4];
    for (int column = first; column <= last; ++column) {
        const float coverage = float(std::min(x1, double(column + 1)) - std::max(x0, double(column)));
        if (coverage <= 0)
            continue;
        float *pixel = row + size_t(column) * 4;
        const float keep = 1.0f - source[3] / 255.0f * coverage;
        for (int channel = 0; channel < 4; ++channel)
            pixel[channel] = source[channel] * coverage + pixel[channel] * keep;
    }
}

void ColumnRaster::RowBand::finish()
{
    for (int k = 0; k < rows_; ++k) {
        QRgb *line = reinterpret_cast<QRgb *>(raster_.bits_ + (firstRow_ + k) * raster_.stride_);
        const float *row = &pixels_[size_t(k) * size_t(raster_.width_) * 4];
        for (int column = 0; column < raster_.width_; ++column) {
            const float *source = row + size_t(column) * 4;
            if (source[3] > 0)
                blendSolid(line[column], solid(source));
        }
    }
    rows_ = 0;
}
