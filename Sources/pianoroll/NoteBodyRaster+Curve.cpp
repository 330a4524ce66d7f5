#include "pianoroll/NoteBodyRaster.h"

#include "pianoroll/PremultipliedPixels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr int samplesPerSide = 4; // 16 samples a pixel, one bit each

} // namespace

void NoteBodyRaster::drawPolyline(const QPolygonF &points, double width, QRgb colour) const
{
    if (points.size() < 2)
        return;
    const double half = width * scale_ / 2;
    QPolygonF device(points.size());
    for (qsizetype i = 0; i < points.size(); ++i)
        device[i] = devicePoint(points[i]);
    double left = device[0].x(), right = left, top = device[0].y(), bottom = top;
    for (const QPointF &p : device) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    const int x0 = std::max(0, int(std::floor(left - half)));
    const int x1 = std::min(width_, int(std::ceil(right + half)));
    const int y0 = std::max(0, int(std::floor(top - half)));
    const int y1 = std::min(height_, int(std::ceil(bottom + half)));
    if (x0 >= x1 || y0 >= y1)
        return;
    const int boxWidth = x1 - x0;
    thread_local std::vector<uint16_t> mask; // main thread only in practice
    mask.assign(size_t(boxWidth) * size_t(y1 - y0), 0);

    for (qsizetype i = 1; i < device.size(); ++i) {
        const double ax = device[i - 1].x(), ay = device[i - 1].y();
        const double dx = device[i].x() - ax, dy = device[i].y() - ay;
        const double length2 = dx * dx + dy * dy;
        if (!(length2 > 0))
            continue; // a flat-capped segment of no length covers nothing
        // Along each row of samples the segment's band is one run of x:
        // where 0 <= along <= length² and |across| <= half × length, both
        // linear in x.
        const double reach = half * std::sqrt(length2);
        const int firstSampleRow = std::max(y0 * samplesPerSide,
                                            int(std::ceil((std::min(ay, ay + dy) - half) * samplesPerSide - 0.5)));
        const int lastSampleRow = std::min(y1 * samplesPerSide - 1,
                                           int(std::floor((std::max(ay, ay + dy) + half) * samplesPerSide - 0.5)));
        const double inverseDx = dx != 0 ? 1 / dx : 0;
        const double inverseDy = dy != 0 ? 1 / dy : 0;
        for (int sampleRow = firstSampleRow; sampleRow <= lastSampleRow; ++sampleRow) {
            const double ry = (sampleRow + 0.5) / samplesPerSide - ay;
            double low = -std::numeric_limits<double>::infinity();
            double high = std::numeric_limits<double>::infinity();
            const auto within = [&](double slope, double inverseSlope, double offset, double from, double to) {
                // from <= slope × rx + offset <= to
                if (slope == 0) {
                    if (offset < from || offset > to)
                        low = high = std::numeric_limits<double>::quiet_NaN();
                    return;
                }
                const double a = (from - offset) * inverseSlope, b = (to - offset) * inverseSlope;
                low = std::max(low, std::min(a, b));
                high = std::min(high, std::max(a, b));
            };
            within(dx, inverseDx, ry * dy, 0, length2);
            within(dy, inverseDy, -ry * dx, -reach, reach);
            if (!(low <= high))
                continue;
            const int firstColumn = std::max(x0 * samplesPerSide,
                                             int(std::ceil((ax + low) * samplesPerSide - 0.5)));
            const int lastColumn = std::min(x1 * samplesPerSide - 1,
                                            int(std::floor((ax + high) * samplesPerSide - 0.5)));
            uint16_t *row = mask.data() + size_t(sampleRow / samplesPerSide - y0) * size_t(boxWidth) - x0;
            if (firstColumn > lastColumn)
                continue;
            // The run's samples in this sample row, a pixel's four at a time.
            const int bitRow = (sampleRow % samplesPerSide) * samplesPerSide;
            constexpr uint32_t wholePixel = (1u << samplesPerSide) - 1;
            const int firstPixel = firstColumn / samplesPerSide;
            const int lastPixel = lastColumn / samplesPerSide;
            const uint32_t firstBits = wholePixel & (wholePixel << (firstColumn % samplesPerSide));
            const uint32_t lastBits = wholePixel >> (samplesPerSide - 1 - lastColumn % samplesPerSide);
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
                const uint32_t level = uint32_t((covered * 255 + samples / 2) / samples);
                line[x] = premultipliedPixels::sourceOver(line[x], premultipliedPixels::scaleChannels(colour, level));
            }
        }
    }
}
