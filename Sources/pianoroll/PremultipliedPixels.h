#pragma once

#include <algorithm>
#include <cstdint>

// Arithmetic on premultiplied ARGB32 pixels, as the note rasters write them.
namespace premultipliedPixels {

// Each of the four 8-bit channels of x times a / 255, all four in one
// multiplication.
inline uint32_t scaleChannels(uint32_t x, uint32_t a)
{
    constexpr uint64_t lanes = 0x00ff00ff00ff00ffULL;
    uint64_t spread = (uint64_t(x) | (uint64_t(x) << 24)) & lanes;
    spread *= a;
    spread = ((spread + ((spread >> 8) & lanes) + 0x0080008000800080ULL) >> 8) & lanes;
    return uint32_t(spread | (spread >> 24));
}

inline uint32_t scaleLevel(uint32_t level, uint32_t a)
{
    const uint32_t product = level * a + 128;
    return (product + (product >> 8)) >> 8;
}

inline uint32_t coverageLevel(double coverage)
{
    return uint32_t(std::clamp(coverage, 0.0, 1.0) * 255 + 0.5);
}

inline uint32_t sourceOver(uint32_t destination, uint32_t source)
{
    return source + scaleChannels(destination, 255 - (source >> 24));
}

} // namespace premultipliedPixels
