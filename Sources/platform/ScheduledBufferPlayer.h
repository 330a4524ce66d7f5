#pragma once

#include "platform/PCMBuffer.h"
#include "platform/PublishedSlot.h"
#include "platform/RenderCycle.h"

#include <cstdint>
#include <memory>
#include <vector>

// A player node: plays frames of decoded buffers from given host times. Its
// schedule is immutable and replaced whole; the buffers must be at the
// graph's sample rate (the decoder resamples).
class ScheduledBufferPlayer {
public:
    struct Segment {
        std::shared_ptr<const PCMBuffer> buffer;
        std::int64_t firstFrame = 0; // in the buffer
        std::int64_t frameCount = 0;
        std::uint64_t startHostTime = 0; // when firstFrame sounds
    };

    // Main thread. Segments must be ordered by start time.
    void play(std::vector<Segment> segments);
    void stop();
    bool isPlaying() const { return playing_; }

    // Main thread, engine stopped: frees every replaced schedule.
    void collectAll() { slot_.collectAll(); }

    // Render thread: adds this cycle's frames into `left` and `right`.
    void render(const RenderCycle &cycle, float *left, float *right);

private:
    struct Schedule {
        std::vector<Segment> segments;
    };

    PublishedSlot<Schedule> slot_;
    bool playing_ = false;
    // Render thread only.
    std::uint64_t cursorGeneration_ = 0;
    std::size_t cursor_ = 0;
};
