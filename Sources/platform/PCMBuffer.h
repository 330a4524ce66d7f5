#pragma once

#include <cstdint>
#include <vector>

// Decoded float audio, one vector per channel, at one sample rate.
struct PCMBuffer {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;

    std::int64_t frames() const { return channels.empty() ? 0 : static_cast<std::int64_t>(channels.front().size()); }
};
