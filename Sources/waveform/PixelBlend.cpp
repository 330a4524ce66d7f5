/*
 * Source-over blending of premultiplied pixels along a line, four at a time where SSE2 exists. The
 * up to three left over, or the whole line without SSE2, go through blendOver, so the vector
 * arithmetic has to round like the scalar one or the tail could differ in shade.
 */
#include "waveform/PixelBlend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PIXELBLEND_CLEARS_UPPER_HALVES 1
#endif

namespace pixelblend {

#if defined(PIXELBLEND_CLEARS_UPPER_HALVES)
namespace {

// The attribute allows an AVX instruction in a build that does not otherwise use AVX, so this may
// run only after the processor check.
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}

} // namespace

void clearUpperVectorHalves()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperHalves();
}
#else
void clearUpperVectorHalves()
{
}
#endif

#if defined(__SSE2__)
namespace {

// The channels of four pixels as sixteen-bit lanes: (low two pixels, high two).
struct Wide {
    __m128i low, high;
};

inline Wide widen(__m128i pixels)
{
    const __m128i zero = _mm_setzero_si128();
    return {_mm_unpacklo_epi8(pixels, zero), _mm_unpackhi_epi8(pixels, zero)};
}

// 255 minus each pixel's alpha, in every lane of that pixel.
inline Wide keepOf(const Wide &source)
{
    const __m128i full = _mm_set1_epi16(255);
    // Alpha is the last of a pixel's four lanes; 0xff copies lane 3 into all four, first for the
    // lower pixel and then for the upper.
    const __m128i alphaLow = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source.low, 0xff), 0xff);
    const __m128i alphaHigh = _mm_shufflehi_epi16(_mm_shufflelo_epi16(source.high, 0xff), 0xff);
    return {_mm_sub_epi16(full, alphaLow), _mm_sub_epi16(full, alphaHigh)};
}

// byteMultiply in every lane: (v + (v >> 8) + 0x80) >> 8 with v = x * a, which
// stays below 65536.
inline __m128i multiplyLanes(__m128i x, __m128i a)
{
    const __m128i half = _mm_set1_epi16(0x80);
    // Keeping only the low sixteen bits loses nothing: 255 * 255 is 65025, and adding 254 and 128
    // gives 65407, which still fits.
    const __m128i v = _mm_mullo_epi16(x, a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half), 8);
}

inline __m128i over(__m128i destination, __m128i source, const Wide &keep)
{
    const Wide d = widen(destination);
    const __m128i kept = _mm_packus_epi16(multiplyLanes(d.low, keep.low), multiplyLanes(d.high, keep.high));
    // Adding whole 32-bit pixels carries nothing between channels: in a premultiplied source no
    // channel exceeds its alpha a, and the kept part is at most 255 - a.
    return _mm_add_epi32(source, kept);
}

template <typename Four>
inline __m128i load(const Four *p)
{
    static_assert(sizeof(Four) == 4);
    // Runs can start at any column, so the address need not be a multiple of sixteen.
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

inline void store(QRgb *p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}

} // namespace
#endif

void blendRun(QRgb *line, int count, QRgb source)
{
    int c = 0;
#if defined(__SSE2__)
    const __m128i sources = _mm_set1_epi32(int(source));
    const Wide keep = keepOf(widen(sources));
    for (; c + 4 <= count; c += 4)
        store(line + c, over(load(line + c), sources, keep));
#endif
    for (; c < count; ++c)
        blendOver(line[c], source);
}

void blendEach(QRgb *line, const QRgb *sources, int count)
{
    int c = 0;
#if defined(__SSE2__)
    for (; c + 4 <= count; c += 4) {
        const __m128i s = load(sources + c);
        store(line + c, over(load(line + c), s, keepOf(widen(s))));
    }
#endif
    for (; c < count; ++c)
        blendOver(line[c], sources[c]);
}

void blendWhereRowInside(QRgb *line, int count, QRgb source, int row, const int *first, const int *end)
{
    int c = 0;
#if defined(__SSE2__)
    const __m128i sources = _mm_set1_epi32(int(source));
    const Wide keep = keepOf(widen(sources));
    const __m128i rows = _mm_set1_epi32(row);
    for (; c + 4 <= count; c += 4) {
        // first <= row and row < end
        const __m128i inside = _mm_andnot_si128(_mm_cmpgt_epi32(load(first + c), rows),
                                                _mm_cmpgt_epi32(load(end + c), rows));
        // Groups with no column inside the range are left without reading or writing the line.
        if (_mm_movemask_epi8(inside) == 0)
            continue;
        const __m128i d = load(line + c);
        // The mask takes the blended pixel where the row is inside and puts the old one back
        // elsewhere.
        store(line + c, _mm_or_si128(_mm_and_si128(inside, over(d, sources, keep)), _mm_andnot_si128(inside, d)));
    }
#endif
    for (; c < count; ++c)
        if (row >= first[c] && row < end[c])
            blendOver(line[c], source);
}

} // namespace pixelblend
