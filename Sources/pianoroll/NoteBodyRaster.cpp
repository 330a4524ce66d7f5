#include "pianoroll/NoteBodyRaster.h"

#include "pianoroll/PremultipliedPixels.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <bit>
#include <utility>
#include <vector>

namespace {

using namespace premultipliedPixels;

// Sub-rows per pixel row along rounded ends; straight edges need none.
constexpr int roundedSubRows = 4;

// A rectangle with elliptic corners, in device pixels, y down.
struct Shape {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double rx = 0;
    double ry = 0;
};

// The shape grown by d on every side (shrunk for d < 0); rounded corners
// grow or shrink with it, square ones stay square.
Shape grown(const Shape &shape, double d)
{
    Shape result{shape.left - d, shape.top - d, shape.right + d, shape.bottom + d, 0, 0};
    if (shape.rx > 0 && shape.ry > 0 && shape.rx + d > 0 && shape.ry + d > 0) {
        result.rx = shape.rx + d;
        result.ry = shape.ry + d;
    }
    return result;
}

// The part of a shape within one pixel row, as up to `roundedSubRows`
// horizontal slices, each with its height and its span in x.
struct RowSlices {
    struct Slice {
        double height;
        double left;
        double right;
    };
    std::array<Slice, roundedSubRows> slices{}; // the first `count` are set, the others have no height
    int count = 0;
    double height = 0;     // of all slices: the coverage of a pixel inside each
    double innerLeft = 0;  // a pixel between these lies inside every slice
    double innerRight = 0;
    double outerLeft = 0;  // and one outside these in none
    double outerRight = 0;

    double coverage(int x) const
    {
        double sum = 0;
        for (int k = 0; k < count; ++k) {
            const Slice &s = slices[size_t(k)];
            sum += s.height * std::clamp(std::min(s.right, x + 1.0) - std::max(s.left, double(x)), 0.0, 1.0);
        }
        return sum;
    }

    // The same where every slice reaches past the pixel's right side.
    double coverageFromLeft(int x) const
    {
        const double pixelRight = x + 1.0;
        double sum = 0;
        for (const Slice &s : slices)
            sum += s.height * std::min(std::max(pixelRight - s.left, 0.0), 1.0);
        return sum;
    }

    // And where every slice begins before the pixel's left side.
    double coverageFromRight(int x) const
    {
        const double pixelLeft = x;
        double sum = 0;
        for (const Slice &s : slices)
            sum += s.height * std::min(std::max(s.right - pixelLeft, 0.0), 1.0);
        return sum;
    }
};

bool isEmpty(const Shape &shape)
{
    return !(shape.right > shape.left && shape.bottom > shape.top);
}

// The pixel rows that lie wholly in the shape's straight part, where its
// every row is sliced alike.
std::pair<int, int> straightRows(const Shape &shape)
{
    return {int(std::ceil(shape.top + shape.ry)), int(std::floor(shape.bottom - shape.ry))};
}

// The vertical half of slicing a shape: in each pixel row, each sub-row's
// height and how far its span is inset from the sides, per unit of the
// horizontal radius. It depends only on the shape's top, bottom and vertical
// radius, which all notes of one pitch share, so it is kept between notes.
struct VerticalProfile {
    struct Row {
        std::array<double, roundedSubRows> heights;
        std::array<double, roundedSubRows> insetPerRadius;
        int count = 0;
    };
    double top = 0;
    double bottom = 0;
    double ry = -1;
    int subRows = 0;
    int firstRow = 0;
    std::vector<Row> rows; // from firstRow, one for each pixel row the shape touches

    bool matches(const Shape &shape, int rowsPerPixel) const
    {
        return top == shape.top && bottom == shape.bottom && ry == shape.ry && subRows == rowsPerPixel;
    }

    void compute(const Shape &shape, int rowsPerPixel)
    {
        top = shape.top;
        bottom = shape.bottom;
        ry = shape.ry;
        subRows = rowsPerPixel;
        firstRow = int(std::floor(shape.top));
        rows.assign(size_t(std::max(0, int(std::ceil(shape.bottom)) - firstRow)), Row{});
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = firstRow + int(i);
            Row &result = rows[i];
            for (int k = 0; k < subRows; ++k) {
                const double sliceTop = std::max(row + double(k) / subRows, shape.top);
                const double sliceBottom = std::min(row + double(k + 1) / subRows, shape.bottom);
                if (!(sliceBottom > sliceTop))
                    continue;
                double factor = 0;
                if (shape.ry > 0) {
                    const double y = (sliceTop + sliceBottom) / 2;
                    const double fromCentre = std::max(shape.top + shape.ry - y, y - (shape.bottom - shape.ry));
                    if (fromCentre > 0) {
                        const double t = std::min(fromCentre / shape.ry, 1.0);
                        factor = 1 - std::sqrt(1 - t * t);
                    }
                }
                result.heights[size_t(result.count)] = sliceBottom - sliceTop;
                result.insetPerRadius[size_t(result.count)] = factor;
                ++result.count;
            }
        }
    }

    // The shape's slices in `row`, which must be one it touches.
    RowSlices slices(const Shape &shape, int row) const
    {
        RowSlices result;
        if (row < firstRow || row - firstRow >= int(rows.size()))
            return result;
        const Row &profile = rows[size_t(row - firstRow)];
        for (int k = 0; k < profile.count; ++k) {
            const double inset = shape.rx * profile.insetPerRadius[size_t(k)];
            const double left = shape.left + inset;
            const double right = shape.right - inset;
            if (!(right > left))
                continue;
            if (result.count == 0) {
                result.innerLeft = result.outerLeft = left;
                result.innerRight = result.outerRight = right;
            } else {
                result.innerLeft = std::max(result.innerLeft, left);
                result.innerRight = std::min(result.innerRight, right);
                result.outerLeft = std::min(result.outerLeft, left);
                result.outerRight = std::max(result.outerRight, right);
            }
            const double height = profile.heights[size_t(k)];
            result.slices[size_t(result.count++)] = {height, left, right};
            result.height += height;
        }
        return result;
    }
};

// The profiles of a body's outline, fill and hole.
struct BodyProfiles {
    VerticalProfile outer;
    VerticalProfile body;
    VerticalProfile hole;
};

// Those of the bodies drawn lately, found by their vertical extents.
const BodyProfiles &bodyProfiles(const Shape &outer, const Shape &body, const Shape &hole, int subRows)
{
    constexpr size_t keptCount = 256;
    thread_local std::array<BodyProfiles, keptCount> kept; // each painting thread its own
    uint64_t key = uint64_t(subRows);
    for (const double value : {body.top, body.bottom, body.ry, outer.top - body.top})
        key = (key ^ std::bit_cast<uint64_t>(value)) * 0x9e3779b97f4a7c15ULL;
    BodyProfiles &slot = kept[(key >> 56) % keptCount];
    if (!slot.outer.matches(outer, subRows) || !slot.body.matches(body, subRows)
        || !slot.hole.matches(hole, subRows)) {
        slot.outer.compute(outer, subRows);
        slot.body.compute(body, subRows);
        slot.hole.compute(hole, subRows);
    }
    return slot;
}

// The premultiplied fill and outline colours of one body.
struct BodyColours {
    uint32_t fill;
    uint32_t outline;

    // The fill at one coverage with the outline at another over it.
    uint32_t pixel(double fillCoverage, double outlineCoverage) const
    {
        const uint32_t o = coverageLevel(outlineCoverage);
        const uint32_t f = scaleLevel(coverageLevel(fillCoverage), 255 - scaleLevel(outline >> 24, o));
        return scaleChannels(outline, o) + scaleChannels(fill, f);
    }
};


// One pixel row of a body, worked out from the outline's outside shape, the
// body itself and the outline's hole, sliced in that row. Between the edges,
// where every pixel lies inside all slices, one colour does; the edges' pixels
// are kept when they fit, so that rows sliced alike can be blended again.
struct BodyRow {
    int from = 0;
    int solidFrom = 0;
    int solidTo = 0;
    int to = 0;
    uint32_t solid = 0;
    bool edgesKept = false;
    std::array<uint32_t, 64> edges; // the left edge's pixels, then the right's, when kept

    // Works the row out and blends it into `line`.
    void blend(uint32_t *line, const RowSlices &outside, const RowSlices &filled, const RowSlices &hole, int width,
               const BodyColours &colours)
    {
        from = std::max(0, int(std::floor(outside.outerLeft)));
        to = std::min(width, int(std::ceil(outside.outerRight)));
        double solidLeft = outside.innerLeft;
        double solidRight = outside.innerRight;
        for (const RowSlices *slices : {&filled, &hole}) {
            if (slices->count > 0) {
                solidLeft = std::max(solidLeft, slices->innerLeft);
                solidRight = std::min(solidRight, slices->innerRight);
            }
        }
        solidFrom = std::clamp(int(std::ceil(solidLeft)), from, to);
        solidTo = std::clamp(int(std::floor(solidRight)), solidFrom, to);
        solid = colours.pixel(filled.height, outside.height - hole.height);
        edgesKept = (solidFrom - from) + (to - solidTo) <= int(edges.size());
        // Left of the solid run every slice reaches past a pixel's right side,
        // right of it every slice begins before its left side, unless the
        // body is too narrow to have a solid run.
        const bool separated = solidFrom <= solidRight && solidTo >= solidLeft;
        size_t edge = 0;
        const auto blendEdge = [&](int x, uint32_t pixel) {
            if (edgesKept)
                edges[edge++] = pixel;
            line[x] = sourceOver(line[x], pixel);
        };
        for (int x = from; x < solidFrom; ++x) {
            blendEdge(x, separated ? colours.pixel(filled.coverageFromLeft(x),
                                                   outside.coverageFromLeft(x) - hole.coverageFromLeft(x))
                                   : colours.pixel(filled.coverage(x), outside.coverage(x) - hole.coverage(x)));
        }
        for (int x = solidFrom; x < solidTo; ++x)
            line[x] = sourceOver(line[x], solid);
        for (int x = solidTo; x < to; ++x) {
            blendEdge(x, separated ? colours.pixel(filled.coverageFromRight(x),
                                                   outside.coverageFromRight(x) - hole.coverageFromRight(x))
                                   : colours.pixel(filled.coverage(x), outside.coverage(x) - hole.coverage(x)));
        }
    }

    // Blends the row worked out last into another line; only when its edges were kept.
    void blendAgain(uint32_t *line) const
    {
        size_t edge = 0;
        for (int x = from; x < solidFrom; ++x)
            line[x] = sourceOver(line[x], edges[edge++]);
        for (int x = solidFrom; x < solidTo; ++x)
            line[x] = sourceOver(line[x], solid);
        for (int x = solidTo; x < to; ++x)
            line[x] = sourceOver(line[x], edges[edge++]);
    }
};

// How much of the pixel interval [i, i + 1] lies in [from, to].
double overlap(int i, double from, double to)
{
    return std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
}

} // namespace

// A square-cornered body's coverage is the product of its horizontal and
// vertical coverage, so a narrow one needs only a few distinct pixels.
bool drawSquareBody(uchar *bits, qsizetype bytesPerLine, int width, int rowFrom, int rowTo, const Shape &outer,
                    const Shape &body, const Shape &hole, const BodyColours &colours)
{
    const int from = std::max(0, int(std::floor(outer.left)));
    const int to = std::min(width, int(std::ceil(outer.right)));
    constexpr int maximumColumns = 32;
    if (to - from > maximumColumns)
        return false;
    const bool hasHole = !isEmpty(hole);
    std::array<double, maximumColumns> outerX, bodyX, holeX; // the first to - from are set
    for (int x = from; x < to; ++x) {
        outerX[size_t(x - from)] = overlap(x, outer.left, outer.right);
        bodyX[size_t(x - from)] = overlap(x, body.left, body.right);
        holeX[size_t(x - from)] = hasHole ? overlap(x, hole.left, hole.right) : 0;
    }
    std::array<uint32_t, maximumColumns> pixels;
    const auto fillPixels = [&](double outerY, double bodyY, double holeY) {
        for (int x = from; x < to; ++x) {
            const size_t i = size_t(x - from);
            pixels[i] = colours.pixel(bodyX[i] * bodyY, outerX[i] * outerY - holeX[i] * holeY);
        }
    };
    // Rows wholly inside the outline's hole are covered alike; the few above
    // and below it are worked out one by one.
    const int interiorFrom = hasHole ? int(std::ceil(hole.top)) : 0;
    const int interiorTo = hasHole ? int(std::floor(hole.bottom)) : 0;
    bool interiorPixels = false;
    const int firstRow = std::max(rowFrom, int(std::floor(outer.top)));
    const int endRow = std::min(rowTo, int(std::ceil(outer.bottom)));
    for (int row = firstRow; row < endRow; ++row) {
        if (row >= interiorFrom && row < interiorTo) {
            if (!interiorPixels)
                fillPixels(1, 1, 1);
            interiorPixels = true;
        } else {
            fillPixels(overlap(row, outer.top, outer.bottom), overlap(row, body.top, body.bottom),
                       hasHole ? overlap(row, hole.top, hole.bottom) : 0);
            interiorPixels = false;
        }
        auto *line = reinterpret_cast<uint32_t *>(bits + row * bytesPerLine);
        for (int x = from; x < to; ++x)
            line[x] = sourceOver(line[x], pixels[size_t(x - from)]);
    }
    return true;
}

NoteBodyRaster::NoteBodyRaster(uchar *bits, qsizetype bytesPerLine, int width, int height, double scale,
                               QPoint offset)
    : bits_(bits), bytesPerLine_(bytesPerLine), width_(width), height_(height), scale_(scale), offset_(offset)
{
}

std::optional<NoteBodyRaster> NoteBodyRaster::forPainter(QPainter &painter)
{
    QPaintDevice *device = painter.device();
    if (!device || device->devType() != QInternal::Image || painter.hasClipping())
        return std::nullopt;
    auto *image = static_cast<QImage *>(device);
    // A detached image keeps its buffer, which is the one the painter draws on.
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached())
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    // A shift by whole pixels moves every pixel alike; any other does not.
    if (transform.type() > QTransform::TxScale || transform.dx() != std::round(transform.dx())
        || transform.dy() != std::round(transform.dy()) || transform.m11() != transform.m22()
        || !(transform.m11() > 0))
        return std::nullopt;
    return NoteBodyRaster(image->bits(), image->bytesPerLine(), image->width(), image->height(),
                          transform.m11(), QPoint(int(transform.dx()), int(transform.dy())));
}

NoteBodyRaster NoteBodyRaster::rows(int from, int to) const
{
    NoteBodyRaster result = *this;
    result.firstRow_ = std::clamp(from, firstRow_, height_);
    result.height_ = std::clamp(to, result.firstRow_, height_);
    return result;
}

void NoteBodyRaster::drawBody(const QRectF &body, double radius, const Style &style) const
{
    Shape shape{body.left() * scale_ + offset_.x(), body.top() * scale_ + offset_.y(),
                body.right() * scale_ + offset_.x(), body.bottom() * scale_ + offset_.y(), 0, 0};
    if (radius > 0) {
        shape.rx = std::min(radius * scale_, (shape.right - shape.left) / 2);
        shape.ry = std::min(radius * scale_, (shape.bottom - shape.top) / 2);
        if (!(shape.rx > 0 && shape.ry > 0))
            shape.rx = shape.ry = 0;
    }
    const double halfPen = style.outlineWidth * scale_ / 2;
    const Shape outer = grown(shape, halfPen);
    const Shape inner = grown(shape, -halfPen);
    const int subRows = shape.rx > 0 ? roundedSubRows : 1;
    const BodyColours colours{style.fill, style.outline};
    if (subRows == 1
        && drawSquareBody(bits_, bytesPerLine_, width_, firstRow_, height_, outer, shape, inner, colours))
        return;

    // Rows along the straight edges of all three shapes are sliced alike and
    // get the same pixels.
    auto [straightFrom, straightTo] = straightRows(outer);
    for (const Shape *part : {static_cast<const Shape *>(&shape), &inner}) {
        if (!isEmpty(*part)) {
            straightFrom = std::max(straightFrom, straightRows(*part).first);
            straightTo = std::min(straightTo, straightRows(*part).second);
        }
    }
    const BodyProfiles &profiles = bodyProfiles(outer, shape, inner, subRows);
    BodyRow straightRow;
    bool straightRowKept = false;
    BodyRow otherRow;

    const int firstRow = std::max(firstRow_, int(std::floor(outer.top)));
    const int endRow = std::min(height_, int(std::ceil(outer.bottom)));
    for (int row = firstRow; row < endRow; ++row) {
        auto *line = reinterpret_cast<uint32_t *>(bits_ + row * bytesPerLine_);
        const bool straight = row >= straightFrom && row < straightTo;
        if (straight && straightRowKept) {
            straightRow.blendAgain(line);
            continue;
        }
        const RowSlices outside = profiles.outer.slices(outer, row);
        if (outside.count == 0)
            continue;
        BodyRow &bodyRow = straight ? straightRow : otherRow;
        bodyRow.blend(line, outside, profiles.body.slices(shape, row), profiles.hole.slices(inner, row), width_,
                      colours);
        straightRowKept = straight && bodyRow.edgesKept;
    }
}
