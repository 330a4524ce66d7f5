// Bend curves written straight into an image, pixel for pixel against the
// first version of that raster, kept here as the reference: a faster raster
// must not change a single pixel.
#include "pianoroll/NoteBodyRaster.h"
#include "pianoroll/PremultipliedPixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Sixteen samples a pixel, one bit each, just fill the uint16_t mask entries below; a larger value
// would need a wider type.
constexpr int samplesPerSide = 4;

// The first version of NoteBodyRaster::drawPolyline, verbatim but for taking
// the image directly.
void referencePolyline(QImage &image, const QPolygonF &points, double width, QRgb colour)
{
    if (points.size() < 2)
        return;
    // From here on everything is in device pixels: a pen 1.2 wide at ratio 2 has a half width of
    // 1.2.
    const double scale_ = image.devicePixelRatio();
    const int width_ = image.width(), height_ = image.height();
    uchar *bits_ = image.bits();
    const qsizetype bytesPerLine_ = image.bytesPerLine();
    const double half = width * scale_ / 2;
    QPolygonF device(points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        device[i] = points[i] * scale_;
    double left = device[0].x(), right = left, top = device[0].y(), bottom = top;
    for (const QPointF &p : device) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // The box around the points grows by half the pen and is clipped to the image, with x1 and y1
    // exclusive. A curve wholly outside leaves it empty and returns before the mask is sized.
    const int x0 = std::max(0, int(std::floor(left - half)));
    const int x1 = std::min(width_, int(std::ceil(right + half)));
    const int y0 = std::max(0, int(std::floor(top - half)));
    const int y1 = std::min(height_, int(std::ceil(bottom + half)));
    if (x0 >= x1 || y0 >= y1)
        return;
    const int boxWidth = x1 - x0;
    // All segments are gathered in one mask before any colour is written. Where two overlap at a
    // turn their bits merge, so a translucent colour is blended once there, not twice.
    std::vector<uint16_t> mask;
    mask.assign(size_t(boxWidth) * size_t(y1 - y0), 0);

    for (qsizetype i = 1; i < device.size(); ++i) {
        const double ax = device[i - 1].x(), ay = device[i - 1].y();
        const double dx = device[i].x() - ax, dy = device[i].y() - ay;
        const double length2 = dx * dx + dy * dy;
        // Written as a negated comparison so that a NaN length is skipped as well.
        if (!(length2 > 0))
            continue; // a flat-capped segment of no length covers nothing
        // Along each row of samples the segment's band is one run of x:
        // where 0 <= along <= length² and |across| <= half × length, both
        // linear in x.
        const double reach = half * std::sqrt(length2);
        // Sample row s has its centre at (s + 0.5) / 4, so the first row at or below an edge e is
        // ceil(4e - 0.5). For e = 2.3 that is ceil(8.7) = 9, with its centre at 2.375; row 8, at
        // 2.125, would still lie outside.
        const int firstSampleRow = std::max(y0 * samplesPerSide,
                                            int(std::ceil((std::min(ay, ay + dy) - half) * samplesPerSide - 0.5)));
        const int lastSampleRow = std::min(y1 * samplesPerSide - 1,
                                           int(std::floor((std::max(ay, ay + dy) + half) * samplesPerSide - 0.5)));
        // The 0 for a zero slope is a mere placeholder: within returns before it would use the
        // inverse.
        const double inverseDx = dx != 0 ? 1 / dx : 0;
        const double inverseDy = dy != 0 ? 1 / dy : 0;
        for (int sampleRow = firstSampleRow; sampleRow <= lastSampleRow; ++sampleRow) {
            const double ry = (sampleRow + 0.5) / samplesPerSide - ay;
            // The run starts unbounded, and each call of within narrows it by one condition.
            double low = -std::numeric_limits<double>::infinity();
            double high = std::numeric_limits<double>::infinity();
            const auto within = [&](double slope, double inverseSlope, double offset, double from, double to) {
                // from <= slope × rx + offset <= to
                if (slope == 0) {
                    // With no slope the condition holds for the entire row or for none of it. NaN
                    // marks none, because the test low <= high then fails.
                    if (offset < from || offset > to)
                        low = high = std::numeric_limits<double>::quiet_NaN();
                    return;
                }
                // A negative slope swaps the two ends, so they are put in order by min and max
                // below.
                const double a = (from - offset) * inverseSlope, b = (to - offset) * inverseSlope;
                // low and high must stay the first arguments: std::max and std::min return the
                // first one when a comparison with NaN fails, so a row ruled out by the first
                // condition stays ruled out.
                low = std::max(low, std::min(a, b));
                high = std::min(high, std::max(a, b));
            };
            // Both products are left undivided by the length. For a flat segment 10 long with half
            // width 0.6, along runs from 0 to 100 and across from -6 to 6, so the second condition
            // comes down to |ry| <= 0.6.
            within(dx, inverseDx, ry * dy, 0, length2);
            within(dy, inverseDy, -ry * dx, -reach, reach);
            if (!(low <= high))
                continue;
            // Columns are found like the sample rows, by their centres, after adding ax to get
            // back to image coordinates. Clamping to the box keeps the writes inside the mask.
            const int firstColumn = std::max(x0 * samplesPerSide,
                                             int(std::ceil((ax + low) * samplesPerSide - 0.5)));
            const int lastColumn = std::min(x1 * samplesPerSide - 1,
                                            int(std::floor((ax + high) * samplesPerSide - 0.5)));
            uint16_t *row = mask.data() + size_t(sampleRow / samplesPerSide - y0) * size_t(boxWidth) - x0;
            // A run can fall between two sample centres and cover none, as happens with thin pens.
            if (firstColumn > lastColumn)
                continue;
            // The run's samples in this sample row, a pixel's four at a time.
            const int bitRow = (sampleRow % samplesPerSide) * samplesPerSide;
            constexpr uint32_t wholePixel = (1u << samplesPerSide) - 1;
            const int firstPixel = firstColumn / samplesPerSide;
            const int lastPixel = lastColumn / samplesPerSide;
            // Bit 0 is a pixel's leftmost sample. Columns 5 to 10 start in pixel 1 with bits 1110
            // (samples 5 to 7) and end in pixel 2 with 0111 (samples 8 to 10).
            const uint32_t firstBits = wholePixel & (wholePixel << (firstColumn % samplesPerSide));
            const uint32_t lastBits = wholePixel >> (samplesPerSide - 1 - lastColumn % samplesPerSide);
            // A run inside one pixel needs both limits at once: columns 5 to 6 give 1110 and 0111,
            // which leave 0110.
            if (firstPixel == lastPixel) {
                row[firstPixel] |= uint16_t((firstBits & lastBits) << bitRow);
                continue;
            }
            row[firstPixel] |= uint16_t(firstBits << bitRow);
            for (int pixel = firstPixel + 1; pixel < lastPixel; ++pixel)
                row[pixel] |= uint16_t(wholePixel << bitRow);
            row[lastPixel] |= uint16_t(lastBits << bitRow);
        }
    }

    constexpr int samples = samplesPerSide * samplesPerSide;
    for (int y = y0; y < y1; ++y) {
        const uint16_t *row = mask.data() + size_t(y - y0) * size_t(boxWidth) - x0;
        auto *line = reinterpret_cast<uint32_t *>(bits_ + y * bytesPerLine_);
        for (int x = x0; x < x1; ++x) {
            if (const int covered = std::popcount(row[x])) {
                // The count is scaled to 0...255 with rounding: 1 sample gives 16, 8 give 128 and
                // all 16 give 255.
                const uint32_t level = uint32_t((covered * 255 + samples / 2) / samples);
                // The colour must come in premultiplied, since scaling its four channels by the
                // coverage is then enough for source-over.
                line[x] = premultipliedPixels::sourceOver(line[x], premultipliedPixels::scaleChannels(colour, level));
            }
        }
    }
}

// The data rows carry the shape as an int column, and the test converts it back.
enum class Shape { zigzag, sharpTurns, flat, vertical, repeatedPoints, steep, onSampleGrid };

// A bend curve of `count` points across a note at (x, y), `length` wide, rows
// `rowHeight` high, as the roll lays them out.
QPolygonF curve(std::mt19937 &random, Shape shape, QPointF origin, double length, double rowHeight, int count)
{
    std::uniform_real_distribution<double> unit(-1, 1);
    QPolygonF points;
    for (int p = 0; p < count; ++p) {
        // Needs a count of at least 2, or this divides by zero; the test draws counts from 2 to
        // 12.
        const double along = double(p) / (count - 1);
        double semitones = 0;
        double x = origin.x() + along * length;
        switch (shape) {
        case Shape::zigzag: semitones = 1.5 * unit(random); break;
        case Shape::sharpTurns: semitones = (p % 2 ? 2.0 : -2.0) + 0.01 * unit(random); break;
        // Offsets of about a billionth of a row make segments that are almost but not quite level,
        // next to the exact zero of each third point.
        case Shape::flat: semitones = p % 3 == 0 ? 0.0 : 1e-9 * unit(random); break;
        // x takes just three values, 0, 0.5 and 1 pixel from the origin, whatever the length.
        // Neighbouring points often share one, which gives dx == 0.
        case Shape::vertical: x = origin.x() + std::round(along * 2) / 2; semitones = 3 * unit(random); break;
        // Odd points take the x of the one before, so back() is not reached on an empty list.
        // Heights come in half rows, so some points coincide fully and make segments of no length.
        case Shape::repeatedPoints: semitones = std::round(unit(random) * 2) / 2; if (p % 2) x = points.back().x(); break;
        case Shape::steep: semitones = 12 * unit(random); break;
        case Shape::onSampleGrid: semitones = std::round(unit(random) * 4) / 4; break;
        }
        QPointF point(x, origin.y() + semitones * rowHeight);
        // Sample centres lie at odd eighths of a pixel, 0.125, 0.375 and so on. At ratio 1, points
        // rounded to eighths can hit them exactly, where < and <= give different pixels.
        if (shape == Shape::onSampleGrid) // run ends exactly on sample centres
            point = QPointF(std::round(point.x() * 8) / 8, std::round(point.y() * 8) / 8);
        points.append(point);
    }
    return points;
}

} // namespace

class TestBendRaster : public QObject {
    Q_OBJECT

private slots:
    void sameAsReference_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("noteLength"); // pixels: the zoom
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("penWidth");
        const struct {
            const char *name;
            Shape shape;
        } shapes[] = {{"zigzag", Shape::zigzag},   {"sharp turns", Shape::sharpTurns},
                      {"flat", Shape::flat},       {"vertical", Shape::vertical},
                      {"repeated points", Shape::repeatedPoints}, {"steep", Shape::steep},
                      {"on sample grid", Shape::onSampleGrid}};
        const double lengths[] = {0.3, 2, 17.5, 240};
        // Each shape gets eight rows from lengths and ratios and three more for pen widths, 77
        // rows in all.
        for (const auto &shape : shapes) {
            for (double length : lengths) {
                for (double ratio : {1.0, 2.0}) {
                    QTest::addRow("%s length %g ratio %g", shape.name, length, ratio)
                        << int(shape.shape) << length << 6.8 << ratio << 1.2;
                }
            }
            QTest::addRow("%s wide pen", shape.name) << int(shape.shape) << 30.0 << 14.0 << 1.0 << 5.5;
            // This pen is thinner than the 0.25 between samples, so parts of a curve may cover no
            // sample at all.
            QTest::addRow("%s thin pen", shape.name) << int(shape.shape) << 30.0 << 14.0 << 1.0 << 0.2;
            QTest::addRow("%s whole-pixel pen", shape.name) << int(shape.shape) << 12.0 << 8.0 << 1.0 << 1.0;
        }
    }

    // Many curves, some across the image's edges, some with points off the
    // image altogether, drawn over one another in an image.
    void sameAsReference()
    {
        QFETCH(int, shape);
        QFETCH(double, noteLength);
        QFETCH(double, rowHeight);
        QFETCH(double, ratio);
        QFETCH(double, penWidth);
        const QSize size(160, 90); // in painter coordinates
        QImage expected(size * ratio, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(ratio);
        expected.fill(QColor::fromRgbF(0.155f, 0.155f, 0.155f));
        // A deep copy, so the two rasters start from equal pixels but write to separate memory.
        QImage actual = expected.copy();
        // The seed depends on the shape alone, so a row draws the same curves on each run, and the
        // banded pass below can repeat them.
        std::mt19937 random(27 + shape);
        // A curve may start up to its own length plus 10 left of the image, or 10 past its right
        // edge, so some are clipped and some miss the image.
        std::uniform_real_distribution<double> across(-noteLength - 10, size.width() + 10);
        std::uniform_real_distribution<double> down(-20, size.height() + 20);
        std::uniform_int_distribution<int> count(2, 12);
        const QRgb colours[] = {qPremultiply(QColor::fromRgbF(1, 1, 1, 0.85f).rgba()),
                                qPremultiply(qRgba(40, 200, 90, 128)), qRgba(250, 10, 10, 255)};
        QPainter painter(&actual);
        // The raster is optional, and the check stops the test before an empty one is
        // dereferenced.
        const std::optional<NoteBodyRaster> raster = NoteBodyRaster::forPainter(painter);
        QVERIFY(raster);
        for (int i = 0; i < 300; ++i) {
            const QPolygonF points = curve(random, Shape(shape), QPointF(across(random), down(random)), noteLength,
                                           rowHeight, count(random));
            // Two translucent colours and an opaque one take turns. Over the earlier curves, the
            // translucent ones bring out a pixel blended twice or with the wrong coverage.
            const QRgb colour = colours[i % 3];
            referencePolyline(expected, points, penWidth, colour);
            raster->drawPolyline(points, penWidth, colour);
        }
        painter.end();
        QCOMPARE(actual, expected);
        QVERIFY(actual != expected.copy(0, 0, 1, 1)); // something was drawn, not nothing twice

        // Written a band of rows at a time, the same pixels.
        QImage banded = expected.copy();
        // The copy supplies the size and the pixel ratio; its pixels are wiped back to the
        // starting grey.
        banded.fill(QColor::fromRgbF(0.155f, 0.155f, 0.155f));
        QPainter bandPainter(&banded);
        const std::optional<NoteBodyRaster> whole = NoteBodyRaster::forPainter(bandPainter);
        // At ratio 1 this is row 31 of 90, at ratio 2 row 61 of 180, so that many curves cross the
        // border between the two bands.
        const int split = banded.height() / 3 + 1;
        // Seeded as before and drawn from in the same way, so both bands get the curves of the
        // first pass.
        std::mt19937 again(27 + shape);
        for (int i = 0; i < 300; ++i) {
            const QPolygonF points = curve(again, Shape(shape), QPointF(across(again), down(again)), noteLength,
                                           rowHeight, count(again));
            // Row split belongs to the second band alone. If both wrote it, translucent colours
            // would be blended twice there; if neither did, the row would stay unpainted, and the
            // comparison below would fail either way.
            whole->rows(0, split).drawPolyline(points, penWidth, colours[i % 3]);
            whole->rows(split, banded.height()).drawPolyline(points, penWidth, colours[i % 3]);
        }
        bandPainter.end();
        QCOMPARE(banded, actual);
    }
};

QTEST_MAIN(TestBendRaster)
#include "tst_bendraster.moc"
