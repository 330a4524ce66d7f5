#include "pianoroll/NoteBodyRaster.h"

#include "pianoroll/PremultipliedPixels.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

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
    std::array<Slice, roundedSubRows> slices; // the first `count` are set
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

RowSlices slicesInRow(const Shape &shape, int row, int subRows)
{
    RowSlices result;
    for (int k = 0; k < subRows; ++k) {
        const double top = std::max(row + double(k) / subRows, shape.top);
        const double bottom = std::min(row + double(k + 1) / subRows, shape.bottom);
        if (!(bottom > top))
            continue;
        double inset = 0;
        if (shape.ry > 0) {
            const double y = (top + bottom) / 2;
            const double fromCentre = std::max(shape.top + shape.ry - y, y - (shape.bottom - shape.ry));
            if (fromCentre > 0) {
                const double t = std::min(fromCentre / shape.ry, 1.0);
                inset = shape.rx * (1 - std::sqrt(1 - t * t));
            }
        }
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
        result.slices[size_t(result.count++)] = {bottom - top, left, right};
        result.height += bottom - top;
    }
    return result;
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


// One pixel row of a body: the outline's outside shape, the body itself and
// the outline's hole, sliced in that row, give each pixel's colour. Between
// the edges, where every pixel lies inside all slices, one colour does.
class BodyRow {
public:
    BodyRow(const RowSlices &outside, const RowSlices &filled, const RowSlices &hole, int width,
            const BodyColours &colours)
        : outside_(outside), filled_(filled), hole_(hole), colours_(colours)
    {
        from_ = std::max(0, int(std::floor(outside.outerLeft)));
        to_ = std::min(width, int(std::ceil(outside.outerRight)));
        double solidLeft = outside.innerLeft;
        double solidRight = outside.innerRight;
        for (const RowSlices *slices : {&filled, &hole}) {
            if (slices->count > 0) {
                solidLeft = std::max(solidLeft, slices->innerLeft);
                solidRight = std::min(solidRight, slices->innerRight);
            }
        }
        solidFrom_ = std::clamp(int(std::ceil(solidLeft)), from_, to_);
        solidTo_ = std::clamp(int(std::floor(solidRight)), solidFrom_, to_);
        solid_ = colours.pixel(filled.height, outside.height - hole.height);
        edgesKept_ = (solidFrom_ - from_) + (to_ - solidTo_) <= int(edges_.size());
        if (edgesKept_) {
            size_t edge = 0;
            for (int x = from_; x < solidFrom_; ++x)
                edges_[edge++] = edgePixel(x);
            for (int x = solidTo_; x < to_; ++x)
                edges_[edge++] = edgePixel(x);
        }
    }

    void blendInto(uint32_t *line) const
    {
        size_t edge = 0;
        const auto blendEdge = [&](int x) {
            line[x] = sourceOver(line[x], edgesKept_ ? edges_[edge++] : edgePixel(x));
        };
        for (int x = from_; x < solidFrom_; ++x)
            blendEdge(x);
        for (int x = solidFrom_; x < solidTo_; ++x)
            line[x] = sourceOver(line[x], solid_);
        for (int x = solidTo_; x < to_; ++x)
            blendEdge(x);
    }

private:
    uint32_t edgePixel(int x) const
    {
        return colours_.pixel(filled_.coverage(x), outside_.coverage(x) - hole_.coverage(x));
    }

    RowSlices outside_;
    RowSlices filled_;
    RowSlices hole_;
    BodyColours colours_;
    int from_ = 0;
    int solidFrom_ = 0;
    int solidTo_ = 0;
    int to_ = 0;
    uint32_t solid_ = 0;
    bool edgesKept_ = false;
    std::array<uint32_t, 64> edges_; // the left edge's pixels, then the right's, when kept
};

// How much of the pixel interval [i, i + 1] lies in [from, to].
double overlap(int i, double from, double to)
{
    return std::clamp(std::min(to, i + 1.0) - std::max(from, double(i)), 0.0, 1.0);
}

} // namespace

// A square-cornered body's coverage is the product of its horizontal and
// vertical coverage, so a narrow one needs only a few distinct pixels.
bool drawSquareBody(uchar *bits, qsizetype bytesPerLine, int width, int height, const Shape &outer,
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
    const int firstRow = std::max(0, int(std::floor(outer.top)));
    const int endRow = std::min(height, int(std::ceil(outer.bottom)));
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
        && drawSquareBody(bits_, bytesPerLine_, width_, height_, outer, shape, inner, colours))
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
    std::optional<BodyRow> straightRow;

    const int firstRow = std::max(0, int(std::floor(outer.top)));
    const int endRow = std::min(height_, int(std::ceil(outer.bottom)));
    for (int row = firstRow; row < endRow; ++row) {
        auto *line = reinterpret_cast<uint32_t *>(bits_ + row * bytesPerLine_);
        const bool straight = row >= straightFrom && row < straightTo;
        if (straight && straightRow) {
            straightRow->blendInto(line);
            continue;
        }
        const RowSlices outside = slicesInRow(outer, row, subRows);
        if (outside.count == 0)
            continue;
        const BodyRow bodyRow(outside, slicesInRow(shape, row, subRows), slicesInRow(inner, row, subRows),
                              width_, colours);
        bodyRow.blendInto(line);
        if (straight)
            straightRow = bodyRow;
    }
}
