#pragma once

#include "platform/RenderCycle.h"
#include "platform/SPSCRing.h"

#include <array>
#include <atomic>
#include <cstdint>

// The levels of two of the graph's mixers, the instrument and the click, as
// the render thread produced them: one record per piece of at most
// `recordFrames` frames, each frame's loudest channel after the mixer's gain.
// The render thread only fills a preallocated ring; a record that finds the
// ring full is dropped and counted, never waited for. One reader drains it.
class MixerTaps {
public:
    enum class Mixer : std::uint8_t { instrument, click };

    static constexpr std::uint32_t recordFrames = 256;
    static constexpr std::size_t capacity = 1024; // records; about 2.7 s of both mixers at 48 kHz

    struct Record {
        Mixer mixer = Mixer::instrument;
        std::int64_t sampleTime = 0; // of the first frame, on the graph's sample counter
        std::uint32_t frames = 0;
        double sampleRate = 0;
        std::array<float, recordFrames> levels{}; // absolute values, channels folded by maximum
    };

    // Render thread: records `frames` frames of one mixer's stereo planes
    // scaled by `gain`, starting at the cycle's sample time.
    void capture(Mixer mixer, const RenderCycle &cycle, float gain, const float *left, const float *right);

    // Reader side.
    const Record *front() const { return ring_.front(); }
    void pop() { ring_.pop(); }
    // Records dropped since the last call.
    std::uint64_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

private:
    SPSCRing<Record, capacity> ring_;
    std::atomic<std::uint64_t> dropped_{0};
};
