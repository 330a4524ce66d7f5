/*
 * Turns notes and pedal changes into one sorted list of MIDI messages. The converter's messages
 * come first, because they show which channels carry notes; the pedal messages are then repeated
 * on those channels, and the final sort puts everything in playing order.
 */
#include "audio/TimedMIDIEvents.h"

#include "model/MIDIExpression.h"

#include <QSet>
#include <algorithm>

namespace {

constexpr double pedalChangeEpsilon = 0.000001;
constexpr int pedalPriority = 1;
constexpr int expressionPriorityOffset = 2;

TimedMIDIEvent sustain(double time, int channel, int value)
{
    return {time, pedalPriority,
            {static_cast<std::uint8_t>(0xB0 | channel), 64, static_cast<std::uint8_t>(std::clamp(value, 0, 127))}};
}

} // namespace

QList<TimedMIDIEvent> makeTimedMIDIEvents(const QList<MIDINotePreview> &notes, const QList<PedalEvent> &pedalEvents,
                                          double startTime)
{
    int startValue = 0;
    // The search runs backwards and takes the first match, so it relies on pedal events in time
    // order. With no earlier event the pedal starts at 0.
    for (auto it = pedalEvents.crbegin(); it != pedalEvents.crend(); ++it) {
        if (it->time <= startTime) {
            startValue = it->value;
            break;
        }
    }

    QList<TimedMIDIEvent> events{sustain(startTime, 0, startValue)};
    const MIDIExpression::EventsResult converted = MIDIExpression::events(notes, startTime, false, pedalEvents);
    if (const auto *list = std::get_if<QList<ExpressionMIDIEvent>>(&converted)) {
        // The shift moves a converter priority of 0 to 2, behind the pedal's 1 at the same time.
        for (const ExpressionMIDIEvent &event : *list)
            events.append({event.time, event.priority + expressionPriorityOffset, event.bytes});
    }

    QList<int> noteChannels;
    for (const TimedMIDIEvent &event : events) {
        const int channel = event.bytes[0] & 0x0F;
        // Status 0x90 is a note-on. Channel 0 is left out because it already has its own pedal
        // messages.
        if ((event.bytes[0] & 0xF0) == 0x90 && channel != 0 && !noteChannels.contains(channel))
            noteChannels.append(channel);
    }
    std::sort(noteChannels.begin(), noteChannels.end());
    for (int channel : noteChannels)
        events.append(sustain(startTime, channel, startValue));

    for (const PedalEvent &pedal : pedalEvents) {
        if (!(pedal.time > startTime + pedalChangeEpsilon))
            continue;
        events.append(sustain(pedal.time, 0, pedal.value));
        for (int channel : noteChannels)
            events.append(sustain(pedal.time, channel, pedal.value));
    }

    std::stable_sort(events.begin(), events.end(), [](const TimedMIDIEvent &a, const TimedMIDIEvent &b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.priority < b.priority;
    });
    return events;
}
