// Rounded note bodies written straight into an image, pixel for pixel
// against the first version of that raster, kept here as the reference: a
// faster raster must not change a single pixel.
#include "pianoroll/NoteBodyRaster.h"
#include "pianoroll/PremultipliedPixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <utility>

namespace {

using namespace premultipliedPixels;

// The first version of NoteBodyRaster::drawBody for rounded bodies,
// verbatim but for taking the image directly.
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

void referenceBody(QImage &image, const QRectF &body, double radius, const NoteBodyRaster::Style &style)
{
    const double scale_ = image.devicePixelRatio();
    const int width_ = image.width(), height_ = image.height();
    uchar *bits_ = image.bits();
    const qsizetype bytesPerLine_ = image.bytesPerLine();
    const QPoint offset_(0, 0);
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
    Q_ASSERT(subRows > 1); // square bodies are drawn by other code, not kept here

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

} // namespace

class TestBodyRaster : public QObject {
    Q_OBJECT

private slots:
    void sameAsReference_data()
    {
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("shortest"); // pixels: the zoom
        QTest::addColumn<double>("longest");
        // Row heights give pills (rounded all the way), bodies with straight
        // rows between their ends, and corners clamped to half the height.
        for (double rowHeight : {9.0, 6.3, 14.0, 31.7}) {
            for (double ratio : {1.0, 2.0}) {
                QTest::addRow("rows %g ratio %g, narrower than the corners", rowHeight, ratio)
                    << rowHeight << ratio << 3.0 / ratio << 9.0;
                QTest::addRow("rows %g ratio %g, long", rowHeight, ratio) << rowHeight << ratio << 6.0 << 140.0;
            }
        }
    }

    // Many bodies at random places, across the image's edges and over one
    // another, in the colours and outlines the roll uses, at the same pitch
    // rows as notes are, so that bodies share their vertical extent.
    void sameAsReference()
    {
        QFETCH(double, rowHeight);
        QFETCH(double, ratio);
        QFETCH(double, shortest);
        QFETCH(double, longest);
        const QSize size(200, 120); // in painter coordinates
        QImage expected(size * ratio, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(ratio);
        expected.fill(QColor::fromRgbF(0.155f, 0.155f, 0.155f));
        QImage actual = expected.copy();
        std::mt19937 random(int(rowHeight * 10 + ratio));
        std::uniform_real_distribution<double> across(-longest, size.width() + 5);
        std::uniform_int_distribution<int> row(-1, int(size.height() / rowHeight) + 1);
        std::uniform_real_distribution<double> length(shortest, longest);
        std::uniform_int_distribution<int> alpha(30, 255);
        const double radius = std::min(std::max(0.48 * rowHeight, 2.25), 4.5);
        const QRgb plain = qPremultiply(QColor::fromRgbF(0.94f, 0.94f, 0.94f, 0.48f).rgba());
        QPainter painter(&actual);
        const std::optional<NoteBodyRaster> raster = NoteBodyRaster::forPainter(painter);
        QVERIFY(raster);
        for (int i = 0; i < 400; ++i) {
            const QRectF body(across(random), row(random) * rowHeight + 0.3, length(random), rowHeight - 1.2);
            const bool selected = i % 5 == 0;
            const NoteBodyRaster::Style style{qPremultiply(qRgba(140, 64, 245, alpha(random))),
                                              selected ? qRgba(255, 255, 255, 255) : plain, selected ? 1.1 : 0.8};
            referenceBody(expected, body, radius, style);
            raster->drawBody(body, radius, style);
        }
        painter.end();
        QCOMPARE(actual, expected);
        QVERIFY(actual != expected.copy(0, 0, 1, 1)); // something was drawn, not nothing twice

        // Written a band of rows at a time, the same pixels.
        QImage banded = expected.copy();
        banded.fill(QColor::fromRgbF(0.155f, 0.155f, 0.155f));
        QPainter bandPainter(&banded);
        const std::optional<NoteBodyRaster> whole = NoteBodyRaster::forPainter(bandPainter);
        std::mt19937 again(int(rowHeight * 10 + ratio));
        std::mt19937 splits(5);
        std::uniform_int_distribution<int> split(1, banded.height() - 1);
        for (int i = 0; i < 400; ++i) {
            const QRectF body(across(again), row(again) * rowHeight + 0.3, length(again), rowHeight - 1.2);
            const bool selected = i % 5 == 0;
            const NoteBodyRaster::Style style{qPremultiply(qRgba(140, 64, 245, alpha(again))),
                                              selected ? qRgba(255, 255, 255, 255) : plain, selected ? 1.1 : 0.8};
            const int at = split(splits);
            whole->rows(0, at).drawBody(body, radius, style);
            whole->rows(at, banded.height()).drawBody(body, radius, style);
        }
        bandPainter.end();
        QCOMPARE(banded, actual);
    }
};

QTEST_MAIN(TestBodyRaster)
#include "tst_bodyraster.moc"
