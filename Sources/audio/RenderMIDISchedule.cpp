/*
 * Converts event times in seconds to host-clock times counted from an anchor, each brought forward
 * by the latency.
 */
#include "audio/RenderMIDISchedule.h"

#include "platform/HostTime.h"

#include <algorithm>

RenderMIDISchedule RenderMIDISchedule::place(const QList<TimedMIDIEvent> &events, double startTime,
                                             std::uint64_t anchorHostTime, double latencySeconds, double sampleRate)
{
    // A negative latency counts as none.
    const std::uint64_t latency = HostTime::fromSeconds(std::max(0.0, latencySeconds));
    RenderMIDISchedule schedule;
    schedule.sampleRate = sampleRate;
    schedule.events.reserve(static_cast<std::size_t>(events.size()));
    for (const TimedMIDIEvent &event : events) {
        const std::uint64_t due = anchorHostTime + HostTime::fromSeconds(event.time - startTime);
        // The times are unsigned, so one earlier than the latency becomes 0 where a subtraction
        // would wrap to a huge value.
        schedule.events.push_back({due >= latency ? due - latency : 0, event.bytes});
    }
    return schedule;
}
