/*
 * Cuts a render cycle into records and pushes them to the ring without waiting.
 */
#include "platform/MixerTaps.h"

#include <algorithm>
#include <cmath>

void MixerTaps::capture(Mixer mixer, const RenderCycle &cycle, float gain, const float *left, const float *right)
{
    // A cycle of 600 frames gives records of 256, 256 and 88, with sample times offset by 0, 256
    // and 512.
    for (std::uint32_t offset = 0; offset < cycle.frames; offset += recordFrames) {
        Record record;
        record.mixer = mixer;
        record.sampleTime = cycle.sampleTime + offset;
        record.frames = std::min(recordFrames, cycle.frames - offset);
        record.sampleRate = cycle.sampleRate;
        for (std::uint32_t i = 0; i < record.frames; ++i)
            record.levels[i] = std::max(std::fabs(gain * left[offset + i]), std::fabs(gain * right[offset + i]));
        if (!ring_.push(record))
            dropped_.fetch_add(1, std::memory_order_relaxed);
    }
}
