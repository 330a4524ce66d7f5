#pragma once

#include <cstdint>

// One period of the render callback: where it lies on the sample counter and
// the host clock, and how many frames it renders.
struct RenderCycle {
    std::int64_t sampleTime = 0;
    std::uint64_t hostTime = 0;
    std::uint32_t frames = 0;
    double sampleRate = 0;
    std::uint64_t nextHostTime = 0; // host time of the frame after the cycle
};
