/*
 * Shapes are cut into pixel columns, and each column piece into rows whose coverage comes from a
 * closed-form integral rather than from samples. The fill and stroke calls end in fillPieces,
 * which scales to device pixels and clips, and then in blendColumn, which blends. fillStrips and
 * RowBand instead gather colour in float rows and round it only on the way into the image.
 * Everything is written through the raw pointer taken in the constructor, so the image must
 * outlive the raster and keep its pixel buffer meanwhile.
 */
#include "waveform/ColumnRaster.h"

#include "waveform/PixelBlend.h"

#include <algorithm>
#include <cmath>

namespace {

// The integral of clamp(u, 0, 1) from 0 to u.
Q_ALWAYS_INLINE double clampedIntegral(double u)
{
    if (u <= 0)
        return 0;
    if (u < 1)
        return u * u / 2;
    // Past 1 the integrand stays 1, so the integral grows linearly from the 0.5 gathered over
    // 0...1; u = 3 gives 2.5.
    return u - 0.5;
}

double clamp01(double u)
{
    return u <= 0 ? 0 : (u >= 1 ? 1 : u);
}

// The area, over a column piece of width dx, of the part of pixel row `row`
// that lies above a straight edge running from e0 to e1 (y downwards).
Q_ALWAYS_INLINE double areaAboveEdge(double e0, double e1, double row, double dx)
{
    // u is the edge's depth below the row's top: 0 at the top of the row, 1 at its bottom. An edge
    // from u = 0 to u = 2 over dx = 1 covers (1.5 - 0) / 2 = 0.75 of the pixel.
    const double u0 = e0 - row;
    const double u1 = e1 - row;
    // The exact results of the general form below for an edge wholly above or
    // wholly below the row.
    if (u0 <= 0 && u1 <= 0)
        return 0;
    // From 2^52 up a double cannot hold u - 0.5 exactly, so the general form need not come to
    // exactly dx there; the shortcut is kept below that.
    if (u0 >= 1 && u1 >= 1 && u0 < 0x1p52 && u1 < 0x1p52)
        return dx;
    // A nearly level edge would divide by almost zero, so its clamped middle depth stands for the
    // whole edge.
    if (std::abs(u1 - u0) < 1e-9)
        return dx * clamp01((u0 + u1) / 2);
    return dx * (clampedIntegral(u1) - clampedIntegral(u0)) / (u1 - u0);
}

} // namespace

namespace {

// The pixel a premultiplied colour (0...255) rounds to.
QRgb rounded(const float source[4])
{
    // The casts truncate, so adding 0.5 rounds to nearest; this holds because the components are
    // not negative.
    return qRgba(int(source[0] + 0.5f), int(source[1] + 0.5f), int(source[2] + 0.5f), int(source[3] + 0.5f));
}

// The paint at the given coverage (0...1) over `pixel`.
inline void blendPartly(QRgb &pixel, const ColumnRaster::Paint &paint, float coverage)
{
    // Coverage becomes a whole number from 0 to 255: 0.25 gives 64. Below about 0.002 it becomes 0
    // and the pixel is left alone.
    const uint scale = uint(coverage * 255.0f + 0.5f);
    if (scale != 0)
        pixelblend::blendCovered(pixel, paint.pixel, scale);
}

// The strip or flag `source` at `coverage` of the pixel, over its float pixel.
inline void accumulate(float pixel[4], const float source[4], float coverage)
{
    // Alpha is on the 0...255 scale, hence the division. An opaque source at coverage 0.25 keeps
    // 0.75 of what was there, and the alpha channel follows the same formula as the colours.
    const float keep = 1.0f - source[3] / 255.0f * coverage;
    for (int channel = 0; channel < 4; ++channel)
        pixel[channel] = source[channel] * coverage + pixel[channel] * keep;
}

} // namespace

ColumnRaster::Paint::Paint(const QColor &color)
{
    // Scaling by alpha keeps each colour component no larger than the alpha, which source-over
    // relies on to stay within 255.
    const float alpha = color.alphaF();
    premultiplied[0] = color.redF() * alpha * 255.0f;
    premultiplied[1] = color.greenF() * alpha * 255.0f;
    premultiplied[2] = color.blueF() * alpha * 255.0f;
    premultiplied[3] = alpha * 255.0f;
    pixel = rounded(premultiplied);
}

// Width, height and stride are in device pixels while callers pass logical ones; scale_ converts
// between them. bits() detaches a shared image, so the pointer belongs to the target's own buffer.
ColumnRaster::ColumnRaster(QImage &target)
    : target_(target)
    , scale_(target.devicePixelRatio())
    , width_(target.width())
    , height_(target.height())
    , bits_(target.bits())
    , stride_(target.bytesPerLine())
{
    // The casts to QRgb and the blending formulas both assume four premultiplied bytes per pixel.
    Q_ASSERT(target.format() == QImage::Format_ARGB32_Premultiplied);
    // Done before any blending, because SSE instructions can run slowly while the upper halves of
    // the AVX registers hold old data.
    pixelblend::clearUpperVectorHalves();
}

void ColumnRaster::fillBetween(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                               const Paint &paint)
{
    // With no interior table, each row is blended on the spot, solid ones included.
    fillPieces(x0, x1, top0, top1, bottom0, bottom1, paint, nullptr);
}

void ColumnRaster::fillBetweenPolylines(double x0, double step, const std::vector<double> &tops,
                                        const std::vector<double> &bottoms, const Paint &paint)
{
    InteriorRows interior;
    // first = end = 0 is the empty range, which fillPieces reads as a column that no piece has
    // claimed yet.
    interior.first.assign(size_t(width_), 0);
    interior.end.assign(size_t(width_), 0);
    // Surplus samples of the longer list are ignored. Testing k + 1 < samples avoids the unsigned
    // wrap that samples - 1 would have at zero.
    const size_t samples = std::min(tops.size(), bottoms.size());
    for (size_t k = 0; k + 1 < samples; ++k)
        fillPieces(x0 + double(k) * step, x0 + double(k + 1) * step, tops[k], tops[k + 1], bottoms[k],
                   bottoms[k + 1], paint, &interior);

    // These bounds limit the row pass to rows that some column deferred. If none did, firstRow
    // stays at height_ and endRow at 0, and the pass does not run.
    int firstRow = height_, endRow = 0;
    for (size_t column = 0; column < size_t(width_); ++column) {
        if (interior.end[column] > interior.first[column]) {
            firstRow = std::min(firstRow, interior.first[column]);
            endRow = std::max(endRow, interior.end[column]);
        }
    }
    // blendColumn has already blended the edge rows and skipped exactly the ranges recorded here,
    // so no pixel gets the same piece twice.
    for (int row = firstRow; row < endRow; ++row)
        pixelblend::blendWhereRowInside(line(row), width_, paint.pixel, row, interior.first.data(),
                                        interior.end.data());
}

void ColumnRaster::fillPieces(double x0, double x1, double top0, double top1, double bottom0, double bottom1,
                              const Paint &paint, InteriorRows *interior)
{
    // The negated comparison also turns away NaN. Infinities must go too, since casting them to
    // int further down would be undefined.
    if (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1))
        return;
    if (!std::isfinite(top0) || !std::isfinite(top1) || !std::isfinite(bottom0) || !std::isfinite(bottom1))
        return;
    if (paint.premultiplied[3] <= 0)
        return;
    x0 *= scale_, x1 *= scale_, top0 *= scale_, top1 *= scale_, bottom0 *= scale_, bottom1 *= scale_;
    const double topSlope = (top1 - top0) / (x1 - x0);
    const double bottomSlope = (bottom1 - bottom0) / (x1 - x0);
    // Limiting to -1 and width_ + 1 before the cast keeps far-off coordinates within int range. A
    // right edge at 5.0 makes column 4 the last, while 5.2 makes it column 5.
    const int first = std::max(0, int(std::floor(std::max(x0, -1.0))));
    const int last = std::min(width_ - 1, int(std::ceil(std::min(x1, double(width_) + 1))) - 1);
    for (int column = first; column <= last; ++column) {
        const double a = std::max(x0, double(column));
        const double b = std::min(x1, double(column + 1));
        if (b <= a)
            continue;
        // A column shared by two pieces is blended piece by piece.
        InteriorRows *rows = nullptr;
        // Only the first piece to record a range owns the column. A later one gets no table, so it
        // cannot overwrite that range and blends its own solid rows directly.
        if (interior && interior->end[size_t(column)] <= interior->first[size_t(column)])
            rows = interior;
        blendColumn(column, a, b, top0 + (a - x0) * topSlope, top0 + (b - x0) * topSlope,
                    bottom0 + (a - x0) * bottomSlope, bottom0 + (b - x0) * bottomSlope, paint, rows);
    }
}

// Blends one piece of a single column, in device pixels, with x0 and x1 inside that column. Rows
// wholly between the edges have the flat coverage dx; rows crossed by an edge need the area
// integral.
void ColumnRaster::blendColumn(int column, double x0, double x1, double top0, double top1, double bottom0,
                               double bottom1, const Paint &paint, InteriorRows *interior)
{
    const double dx = x1 - x0;
    const double highestTop = std::min(top0, top1);
    const double lowestTop = std::max(top0, top1);
    const double highestBottom = std::min(bottom0, bottom1);
    const double lowestBottom = std::max(bottom0, bottom1);
    const int firstRow = std::max(0, int(std::floor(std::max(highestTop, -1.0))));
    const int lastRow = std::min(height_ - 1, int(std::ceil(std::min(lowestBottom, double(height_) + 1))) - 1);
    // Scaling and clipping leave rounding errors, so a width a hair under 1 still counts as the
    // whole column.
    const bool wholeColumn = dx >= 1 - 1e-9;
    int interiorFirst = 0, interiorEnd = 0;
    if (interior && wholeColumn) {
        // The range is rounded inwards so that it holds solid rows only: tops at 2.3 and 2.7 with
        // bottoms at 9.4 give rows 3 up to but not including 9.
        interiorFirst = std::max(firstRow, int(std::ceil(lowestTop)));
        interiorEnd = std::min(lastRow + 1, int(std::floor(highestBottom)));
        if (interiorEnd > interiorFirst) {
            interior->first[size_t(column)] = interiorFirst;
            interior->end[size_t(column)] = interiorEnd;
        } else {
            // An empty range makes the skip in the loop below match no row.
            interiorFirst = interiorEnd = 0;
        }
    }
    uchar *bits = bits_ + column * qsizetype(sizeof(QRgb));
    for (int row = firstRow; row <= lastRow; ++row) {
        if (row >= interiorFirst && row < interiorEnd) {
            // Jumps to the last deferred row; the loop's increment then lands on interiorEnd.
            row = interiorEnd - 1;
            continue;
        }
        QRgb &pixel = *reinterpret_cast<QRgb *>(bits + row * stride_);
        // Solid rows arrive here when they were not deferred, either for want of a table or
        // because the piece covers only part of the column's width.
        if (row >= lowestTop && row + 1 <= highestBottom) {
            if (wholeColumn)
                pixelblend::blendOver(pixel, paint.pixel);
            else
                blendPartly(pixel, paint, float(dx));
            continue;
        }
        // What lies above the bottom edge but not above the top edge is inside. In row 4, a level
        // top at 4.25 and a bottom far below give 1 - 0.25 = 0.75.
        const double coverage = areaAboveEdge(bottom0, bottom1, row, dx) - areaAboveEdge(top0, top1, row, dx);
        if (coverage > 0)
            blendPartly(pixel, paint, float(std::min(coverage, 1.0)));
    }
}

void ColumnRaster::strokeSegment(double x0, double y0, double x1, double y1, double width, const Paint &paint)
{
    // fillPieces draws nothing when x1 is not beyond x0, so the ends are put in order, each y
    // staying with its x.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    strokePiece(x0, y0, x1, y1, width / 2, paint);
}

void ColumnRaster::strokePiece(double x0, double y0, double x1, double y1, double half, const Paint &paint)
{
    // The slope of a vertical segment would be unbounded, so it becomes a rectangle of the full
    // stroke width. A segment of no length draws nothing.
    if (x1 - x0 < 1e-9) {
        fillRect(x0 - half, x0 + half, std::min(y0, y1), std::max(y0, y1), paint);
        return;
    }
    const double slope = (y1 - y0) / (x1 - x0);
    // The stroke's half width is measured across the line, but the band needs it measured
    // vertically: slope 0.75 and half 1 give 1.25.
    const double reach = half * std::sqrt(1 + slope * slope);
    fillBetween(x0, x1, y0 - reach, y1 - reach, y0 + reach, y1 + reach, paint);
}

void ColumnRaster::strokePolylines(double x0, double step, std::initializer_list<const std::vector<double> *> lines,
                                   double width, const Paint &paint)
{
    size_t samples = 0;
    for (const std::vector<double> *ys : lines)
        samples = std::max(samples, ys->size());
    // The longest line sets the count and shorter ones drop out when their samples end.
    // strokePiece does not reorder its ends, so step must be positive.
    for (size_t k = 0; k + 1 < samples; ++k) {
        const double a = x0 + double(k) * step, b = x0 + double(k + 1) * step;
        for (const std::vector<double> *ys : lines)
            if (k + 1 < ys->size())
                strokePiece(a, (*ys)[k], b, (*ys)[k + 1], width / 2, paint);
    }
}

void ColumnRaster::fillRoundedRect(double x, double top, double width, double height, double radius,
                                   const Paint &paint)
{
    // Capping the radius at half the shorter side keeps the corners from overlapping. Neither
    // width nor height may be negative, since clamp needs ordered bounds.
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    const double bottom = top + height;
    // Each corner arc as three chords.
    constexpr int chords = 3;
    // How far the arc lies in from the top or bottom at a distance along from the side: r = 5 and
    // along = 1 give 5 - 3 = 2. The max keeps rounding from putting a negative number under the
    // root.
    auto inset = [r](double along) { return r - std::sqrt(std::max(r * r - (r - along) * (r - along), 0.0)); };
    for (int k = 0; k < chords; ++k) {
        // With a radius of 0 these pieces have no width and fillPieces drops them, leaving only
        // the rectangle.
        const double a = r * k / chords;
        const double b = r * (k + 1) / chords;
        fillBetween(x + a, x + b, top + inset(a), top + inset(b), bottom - inset(a), bottom - inset(b), paint);
        // The right-hand corners mirror the left, so the insets swap places.
        fillBetween(x + width - b, x + width - a, top + inset(b), top + inset(a), bottom - inset(b),
                    bottom - inset(a), paint);
    }
    fillRect(x + r, x + width - r, top, bottom, paint);
}

void ColumnRaster::VerticalStrips::add(double x0, double x1, const Paint &paint)
{
    strips_.push_back({x0, x1, paint});
}

void ColumnRaster::fillStrips(const VerticalStrips &strips, double top, double bottom)
{
    if (strips.strips_.empty() || !(bottom > top))
        return;
    // One row of premultiplied colour, the strips blended into it in order.
    std::vector<float> row(size_t(width_) * 4, 0.0f);
    // The bounds start out crossed, so they still are if no strip touches the image.
    int lowColumn = width_, highColumn = -1;
    for (const auto &strip : strips.strips_) {
        const double x0 = strip.x0 * scale_;
        const double x1 = strip.x1 * scale_;
        if (!(x1 > x0) || !std::isfinite(x0) || !std::isfinite(x1))
            continue;
        const int first = std::max(0, int(std::floor(std::max(x0, -1.0))));
        const int last = std::min(width_ - 1, int(std::ceil(std::min(x1, double(width_) + 1))) - 1);
        for (int column = first; column <= last; ++column) {
            // A strip from 2.25 to 3.5 covers 0.75 of column 2 and 0.5 of column 3.
            const float coverage = float(std::min(x1, double(column + 1)) - std::max(x0, double(column)));
            if (coverage <= 0)
                continue;
            accumulate(&row[size_t(column) * 4], strip.paint.premultiplied, coverage);
            lowColumn = std::min(lowColumn, column);
            highColumn = std::max(highColumn, column);
        }
    }
    if (highColumn < lowColumn)
        return;

    // The row as pixels, and the runs of it that are not transparent (a
    // transparent pixel blends to no change).
    std::vector<QRgb> pixels(size_t(width_), 0);
    struct Run {
        int first, end;
    };
    std::vector<Run> runs;
    for (int column = lowColumn; column <= highColumn; ++column) {
        const QRgb pixel = rounded(&row[size_t(column) * 4]);
        pixels[size_t(column)] = pixel;
        if (pixel == 0)
            continue;
        // Runs are half-open, so one that ends at this column is extended instead of starting
        // another.
        if (!runs.empty() && runs.back().end == column)
            runs.back().end = column + 1;
        else
            runs.push_back({column, column + 1});
    }

    const double deviceTop = top * scale_;
    const double deviceBottom = bottom * scale_;
    const int firstRow = std::max(0, int(std::floor(deviceTop)));
    const int lastRow = std::min(height_ - 1, int(std::ceil(deviceBottom)) - 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        // The share of the row's height inside the band; it is below 1 only at a band edge that
        // falls within a pixel.
        const float part = float(std::min(deviceBottom, double(r + 1)) - std::max(deviceTop, double(r)));
        if (part <= 0)
            continue;
        QRgb *pixelsOfRow = line(r);
        if (part >= 1 - 1e-6f) {
            for (const Run &run : runs)
                pixelblend::blendEach(pixelsOfRow + run.first, pixels.data() + run.first, run.end - run.first);
            continue;
        }
        for (int column = lowColumn; column <= highColumn; ++column) {
            const float *source = &row[size_t(column) * 4];
            if (source[3] <= 0)
                continue;
            // Scaling all four components keeps the colour premultiplied, and starting from the
            // float row means it is rounded only once.
            const float color[4] = {source[0] * part, source[1] * part, source[2] * part, source[3] * part};
            pixelblend::blendOver(pixelsOfRow[column], rounded(color));
        }
    }
}

ColumnRaster::RowBand::RowBand(ColumnRaster &raster, double top, double bottom)
    : raster_(raster)
{
    // The band's edges snap to whole device rows and are clipped to the image. An empty band keeps
    // rows_ at 0, so add() and finish() do nothing.
    const double deviceTop = std::max(std::round(top * raster.scale_), 0.0);
    const double deviceBottom = std::min(std::round(bottom * raster.scale_), double(raster.height_));
    if (!(deviceBottom > deviceTop))
        return;
    firstRow_ = int(deviceTop);
    rows_ = int(deviceBottom) - firstRow_;
    pixels_.assign(size_t(rows_) * size_t(raster.width_) * 4, 0.0f);
}

void ColumnRaster::RowBand::add(int k, double x0, double x1, const Paint &paint)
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
        if (coverage > 0)
            accumulate(row + size_t(column) * 4, paint.premultiplied, coverage);
    }
}

void ColumnRaster::RowBand::copyRow(int from, int to)
{
    // The copy replaces whatever row `to` had gathered, so runs meant for that row alone must be
    // added afterwards.
    if (from < 0 || from >= rows_ || to < 0 || to >= rows_ || from == to)
        return;
    const size_t length = size_t(raster_.width_) * 4;
    std::copy_n(&pixels_[size_t(from) * length], length, &pixels_[size_t(to) * length]);
}

// The band reaches the image only through this call; destroying it blends nothing.
void ColumnRaster::RowBand::finish()
{
    std::vector<QRgb> pixels(size_t(raster_.width_));
    for (int k = 0; k < rows_; ++k) {
        const float *row = &pixels_[size_t(k) * size_t(raster_.width_) * 4];
        for (int column = 0; column < raster_.width_; ++column) {
            const float *source = row + size_t(column) * 4;
            pixels[size_t(column)] = source[3] > 0 ? rounded(source) : 0;
        }
        pixelblend::blendEach(raster_.line(firstRow_ + k), pixels.data(), raster_.width_);
    }
    // With no rows left, a second finish() cannot blend the band again and a later add() is
    // ignored.
    rows_ = 0;
}
