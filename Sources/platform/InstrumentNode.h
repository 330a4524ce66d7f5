#pragma once

#include "platform/RenderCycle.h"

#include <cstddef>
#include <cstdint>

// The instrument in the graph: takes MIDI at frame offsets of the current
// cycle and renders stereo. The render-thread calls never lock or allocate.
class InstrumentNode {
public:
    virtual ~InstrumentNode() = default;

    // Render thread, in this order each cycle: begin, any number of MIDI
    // events in non-decreasing offset order, then run.
    virtual void beginCycle(std::uint32_t frames) = 0;
    // False when the cycle's MIDI buffer is full; the caller keeps the event.
    virtual bool addMIDI(std::uint32_t offset, const std::uint8_t *bytes, std::size_t size) = 0;
    virtual void run(const RenderCycle &cycle, float *left, float *right) = 0;

    // Main thread, only while no cycle runs (the engine is stopped): clears
    // the instrument's sounding state.
    virtual void restart() = 0;

    // Any thread: the latency the instrument last reported, in frames.
    virtual double latencyFrames() const = 0;
};
