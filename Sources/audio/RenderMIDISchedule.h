#pragma once

#include "audio/TimedMIDIEvents.h"

#include <QList>
#include <array>
#include <cstdint>
#include <vector>

// One message placed on the host clock.
struct RenderMIDIEvent {
    std::uint64_t hostTime = 0;
    std::array<std::uint8_t, 3> bytes{};

    bool operator==(const RenderMIDIEvent &) const = default;
};

// What the render thread plays: messages in non-decreasing host-time order
// and the sample rate their offsets are computed with. Immutable once built.
struct RenderMIDISchedule {
    std::vector<RenderMIDIEvent> events;
    double sampleRate = 0;

    // Source time `startTime` sounds at host time `anchorHostTime`; every
    // message moves earlier by the instrument's latency (never before host
    // time 0) so that its sound leaves the instrument when it is due.
    static RenderMIDISchedule place(const QList<TimedMIDIEvent> &events, double startTime,
                                    std::uint64_t anchorHostTime, double latencySeconds, double sampleRate);
};
