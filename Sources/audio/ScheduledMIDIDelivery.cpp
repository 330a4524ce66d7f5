/*
 * Feeds the published schedule to the instrument one render cycle at a time. A cursor marks the
 * first event not yet accepted, so each cycle resumes there and stops at an event due later or one
 * the instrument refuses.
 */
#include "audio/ScheduledMIDIDelivery.h"

#include "platform/HostTime.h"
#include "platform/InstrumentNode.h"

void ScheduledMIDIDelivery::publish(RenderMIDISchedule schedule)
{
    slot_.publish(std::make_unique<const RenderMIDISchedule>(std::move(schedule)));
}

void ScheduledMIDIDelivery::clear()
{
    slot_.clear();
}

void ScheduledMIDIDelivery::deliver(const RenderCycle &cycle, InstrumentNode &instrument)
{
    const auto &entry = slot_.acquire();
    // Comes before the early return, so even a cycle of zero frames moves the cursor to the new
    // schedule's first event.
    if (entry.generation != cursorGeneration_) {
        cursorGeneration_ = entry.generation;
        cursorIndex_ = 0;
    }
    if (cycle.frames == 0 || !entry.value || !(entry.value->sampleRate > 0))
        return;
    const RenderMIDISchedule &schedule = *entry.value;
    while (cursorIndex_ < schedule.events.size()) {
        const RenderMIDIEvent &event = schedule.events[cursorIndex_];
        const std::int64_t offset = HostTime::framesAfter(cycle.hostTime, event.hostTime, schedule.sampleRate);
        if (offset >= static_cast<std::int64_t>(cycle.frames))
            return;
        if (!instrument.addMIDI(static_cast<std::uint32_t>(offset), event.bytes.data(), event.bytes.size()))
            return;
        ++cursorIndex_;
    }
}
