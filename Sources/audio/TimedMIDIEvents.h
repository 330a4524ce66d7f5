#pragma once

#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>
#include <array>
#include <cstdint>

// One message before it is placed on the host clock.
struct TimedMIDIEvent {
    double time = 0; // seconds on the source-audio axis
    int priority = 0; // orders messages of equal time, smaller first
    std::array<std::uint8_t, 3> bytes{};

    bool operator==(const TimedMIDIEvent &) const = default;
};

// The notes from `startTime` on as timed messages: the pedal state at the
// start on channel 0 and every note channel, the notes' own messages, and
// each later pedal change on the same channels, sorted by time, then priority
// (pedal first), then order. A conversion failure leaves the pedal messages.
QList<TimedMIDIEvent> makeTimedMIDIEvents(const QList<MIDINotePreview> &notes, const QList<PedalEvent> &pedalEvents,
                                          double startTime);
