#pragma once

#include "audio/RenderMIDISchedule.h"
#include "platform/PublishedSlot.h"
#include "platform/RenderCycle.h"

#include <cstdint>

class InstrumentNode;

// Delivers the published schedule into the instrument, cycle by cycle, at
// sample offsets. The slot is replaced by the main thread; the cursor belongs
// to the render thread and restarts whenever the generation changes.
class ScheduledMIDIDelivery {
public:
    // Main thread.
    void publish(RenderMIDISchedule schedule);
    void clear();
    void collect() { slot_.collect(); }
    void collectAll() { slot_.collectAll(); }
    std::uint64_t generation() const { return slot_.lastGeneration(); }
    std::size_t retiredCount() const { return slot_.retiredCount(); }

    // Render thread, once per cycle. A message whose nearest frame lies in
    // this cycle goes at that offset; one already due goes at offset 0; one
    // whose nearest frame is in a later cycle, or that does not fit the
    // instrument's buffer, waits for the next cycle. Nothing is dropped.
    void deliver(const RenderCycle &cycle, InstrumentNode &instrument);

private:
    PublishedSlot<RenderMIDISchedule> slot_;
    std::uint64_t cursorGeneration_ = 0; // render thread only
    std::size_t cursorIndex_ = 0;        // render thread only
};
