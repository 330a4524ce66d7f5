#include "pianoroll/NoteBodyRaster.h"

#include "pianoroll/PremultipliedPixels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr int samplesPerSide = 4; // 16 samples a pixel, one bit each

// The pixels a curve can touch, x0 to x1 and y0 to y1, ends excluded.
struct Box {
    int x0, y0, x1, y1;
};

// Exactly int(std::ceil(v)) and int(std::floor(v)) for |v| < 2³¹, without
// the rounding sequence the compiler emits for them on plain SSE2.
inline int ceilToInt(double v)
{
    const int truncated = int(v);
    return truncated + int(double(truncated) < v);
}

inline int floorToInt(double v)
{
    const int truncated = int(v);
    return truncated - int(double(truncated) > v);
}

inline int bitCount(uint32_t bits)
{
    bits = bits - ((bits >> 1) & 0x5555u);
    bits = (bits & 0x3333u) + ((bits >> 2) & 0x3333u);
    bits = (bits + (bits >> 4)) & 0x0f0fu;
    return int((bits + (bits >> 8)) & 0x1fu);
}

// Sets the bits of sample columns first to last in one sample row of `row`.
inline void markRun(uint16_t *row, int sampleRow, int firstColumn, int lastColumn)
{
    if (firstColumn > lastColumn)
        return;
    // The run's samples in this sample row, a pixel's four at a time.
    const int bitRow = (sampleRow % samplesPerSide) * samplesPerSide;
    constexpr uint32_t wholePixel = (1u << samplesPerSide) - 1;
    const int firstPixel = firstColumn / samplesPerSide;
    const int lastPixel = lastColumn / samplesPerSide;
    const uint32_t firstBits = wholePixel & (wholePixel << (firstColumn % samplesPerSide));
    const uint32_t lastBits = wholePixel >> (samplesPerSide - 1 - lastColumn % samplesPerSide);
    if (firstPixel == lastPixel) {
        row[firstPixel] |= uint16_t((firstBits & lastBits) << bitRow);
        return;
    }
    row[firstPixel] |= uint16_t(firstBits << bitRow);
    for (int pixel = firstPixel + 1; pixel < lastPixel; ++pixel)
        row[pixel] |= uint16_t(wholePixel << bitRow);
    row[lastPixel] |= uint16_t(lastBits << bitRow);
}

// Sets the bits of the samples within the band of the segment from a to b,
// `half` either side of it, flat ends: along each row of samples one run of x,
// where 0 <= along <= length² and |across| <= half × length, both linear in x.
void markSegment(QPointF a, QPointF b, double half, Box box, uint16_t *mask)
{
    const double ax = a.x(), ay = a.y();
    const double dx = b.x() - ax, dy = b.y() - ay;
    const double length2 = dx * dx + dy * dy;
    if (!(length2 > 0))
        return; // a flat-capped segment of no length covers nothing
    const double reach = half * std::sqrt(length2);
    const int boxWidth = box.x1 - box.x0;
    const int firstSampleRow = std::max(box.y0 * samplesPerSide,
                                        int(std::ceil((std::min(ay, ay + dy) - half) * samplesPerSide - 0.5)));
    const int lastSampleRow = std::min(box.y1 * samplesPerSide - 1,
                                       int(std::floor((std::max(ay, ay + dy) + half) * samplesPerSide - 0.5)));
    const double inverseDx = dx != 0 ? 1 / dx : 0;
    const double inverseDy = dy != 0 ? 1 / dy : 0;
    const int firstAllowed = box.x0 * samplesPerSide, lastAllowed = box.x1 * samplesPerSide - 1;
    int sampleRow = firstSampleRow;
#if defined(__SSE2__)
    if (dx != 0 && dy != 0) {
        // Two sample rows at a time, each lane the same arithmetic as the
        // rows after it (min and max may differ only in the sign of a zero,
        // which no column depends on).
        const __m128d dyLanes = _mm_set1_pd(dy), dxLanes = _mm_set1_pd(dx);
        const __m128d inverseDxLanes = _mm_set1_pd(inverseDx), inverseDyLanes = _mm_set1_pd(inverseDy);
        const __m128d length2Lanes = _mm_set1_pd(length2), reachLanes = _mm_set1_pd(reach);
        const __m128d axLanes = _mm_set1_pd(ax), ayLanes = _mm_set1_pd(ay);
        const __m128d zero = _mm_setzero_pd(), negativeZero = _mm_set1_pd(-0.0);
        const __m128d perSide = _mm_set1_pd(samplesPerSide), halfSample = _mm_set1_pd(0.5);
        const __m128d inverseSide = _mm_set1_pd(1.0 / samplesPerSide);
        for (; sampleRow < lastSampleRow; sampleRow += 2) {
            const __m128d rows = _mm_add_pd(_mm_set_pd(sampleRow + 1, sampleRow), halfSample);
            const __m128d ry = _mm_sub_pd(_mm_mul_pd(rows, inverseSide), ayLanes);
            const __m128d along = _mm_mul_pd(ry, dyLanes);
            const __m128d alongFrom = _mm_mul_pd(_mm_sub_pd(zero, along), inverseDxLanes);
            const __m128d alongTo = _mm_mul_pd(_mm_sub_pd(length2Lanes, along), inverseDxLanes);
            const __m128d across = _mm_mul_pd(_mm_xor_pd(ry, negativeZero), dxLanes);
            const __m128d acrossFrom = _mm_mul_pd(_mm_sub_pd(_mm_xor_pd(reachLanes, negativeZero), across),
                                                  inverseDyLanes);
            const __m128d acrossTo = _mm_mul_pd(_mm_sub_pd(reachLanes, across), inverseDyLanes);
            const __m128d low = _mm_max_pd(_mm_min_pd(alongFrom, alongTo), _mm_min_pd(acrossFrom, acrossTo));
            const __m128d high = _mm_min_pd(_mm_max_pd(alongFrom, alongTo), _mm_max_pd(acrossFrom, acrossTo));
            const int nonEmpty = _mm_movemask_pd(_mm_cmple_pd(low, high));
            if (!nonEmpty)
                continue;
            const __m128d firstEdge = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(axLanes, low), perSide), halfSample);
            const __m128d lastEdge = _mm_sub_pd(_mm_mul_pd(_mm_add_pd(axLanes, high), perSide), halfSample);
            // Truncated, then one up (ceiling) or down (floor) where that was
            // not already the edge.
            const __m128i firstTruncated = _mm_cvttpd_epi32(firstEdge);
            const __m128i lastTruncated = _mm_cvttpd_epi32(lastEdge);
            const __m128i below = _mm_shuffle_epi32(
                _mm_castpd_si128(_mm_cmplt_pd(_mm_cvtepi32_pd(firstTruncated), firstEdge)), 0x08);
            const __m128i above = _mm_shuffle_epi32(
                _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(lastTruncated), lastEdge)), 0x08);
            const __m128i firsts = _mm_sub_epi32(firstTruncated, below);
            const __m128i lasts = _mm_add_epi32(lastTruncated, above);
            for (int lane = 0; lane < 2; ++lane) {
                if (!(nonEmpty & (1 << lane)))
                    continue;
                const int row = sampleRow + lane;
                const int firstColumn = std::max(firstAllowed, _mm_cvtsi128_si32(lane ? _mm_srli_si128(firsts, 4) : firsts));
                const int lastColumn = std::min(lastAllowed, _mm_cvtsi128_si32(lane ? _mm_srli_si128(lasts, 4) : lasts));
                markRun(mask + size_t(row / samplesPerSide - box.y0) * size_t(boxWidth) - box.x0, row, firstColumn,
                        lastColumn);
            }
        }
    }
#endif
    for (; sampleRow <= lastSampleRow; ++sampleRow) {
        const double ry = (sampleRow + 0.5) / samplesPerSide - ay;
        // The run's ends in x relative to a: the along limits, then the across ones.
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        const double along = ry * dy;
        if (dx != 0) {
            const double from = (0 - along) * inverseDx, to = (length2 - along) * inverseDx;
            low = std::min(from, to);
            high = std::max(from, to);
        } else if (along < 0 || along > length2) {
            continue;
        }
        const double across = -ry * dx;
        if (dy != 0) {
            const double from = (-reach - across) * inverseDy, to = (reach - across) * inverseDy;
            low = std::max(low, std::min(from, to));
            high = std::min(high, std::max(from, to));
        } else if (across < -reach || across > reach) {
            continue;
        }
        if (!(low <= high))
            continue;
        const int firstColumn = std::max(firstAllowed, ceilToInt((ax + low) * samplesPerSide - 0.5));
        const int lastColumn = std::min(lastAllowed, floorToInt((ax + high) * samplesPerSide - 0.5));
        markRun(mask + size_t(sampleRow / samplesPerSide - box.y0) * size_t(boxWidth) - box.x0, sampleRow, firstColumn,
                lastColumn);
    }
}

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
    const int y0 = std::max(firstRow_, int(std::floor(top - half)));
    const int y1 = std::min(height_, int(std::ceil(bottom + half)));
    if (x0 >= x1 || y0 >= y1)
        return;
    const int boxWidth = x1 - x0;
    thread_local std::vector<uint16_t> mask; // each painting thread its own
    mask.assign(size_t(boxWidth) * size_t(y1 - y0), 0);

    for (qsizetype i = 1; i < device.size(); ++i)
        markSegment(device[i - 1], device[i], half, Box{x0, y0, x1, y1}, mask.data());

    constexpr int samples = samplesPerSide * samplesPerSide;
    // The colour at each count of covered samples.
    uint32_t shades[samples + 1];
    for (int covered = 0; covered <= samples; ++covered)
        shades[covered] = premultipliedPixels::scaleChannels(colour, uint32_t((covered * 255 + samples / 2) / samples));
    for (int y = y0; y < y1; ++y) {
        const uint16_t *row = mask.data() + size_t(y - y0) * size_t(boxWidth) - x0;
        auto *line = reinterpret_cast<uint32_t *>(bits_ + y * bytesPerLine_);
        for (int x = x0; x < x1; ++x) {
            if (const int covered = bitCount(row[x]))
                line[x] = premultipliedPixels::sourceOver(line[x], shades[covered]);
        }
    }
}
