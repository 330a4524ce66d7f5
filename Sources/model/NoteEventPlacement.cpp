/*
 * Collects one Voice for each note from the note ons and note offs, shortens voices that overlap
 * on one channel and pitch, then gives each event its tick, priority and written flag from its
 * voice. The shortening must be finished before the last pass, because bends and resets are placed
 * relative to the final note-off tick. The placements come back in the order of the events, so the
 * two lists can be walked together.
 */
#include "model/NoteEventPlacement.h"

#include <algorithm>
#include <tuple>

namespace NoteEventPlacement {
namespace {

struct Voice {
    qint64 on = 0;
    qint64 off = 0;
    int channel = 0;
    int pitch = 0;
    qsizetype onEvent = -1; // the index of its note on among the events; -1 without one
    bool written = true;
};

// Ends every voice that a later voice of its channel and pitch starts under.
void endOverlappedVoices(std::vector<Voice> &voices)
{
    // Indices are sorted instead of the voices, which must stay addressable by note index for the
    // last pass.
    std::vector<std::size_t> order;
    order.reserve(voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i) {
        if (voices[i].onEvent >= 0)
            order.push_back(i);
    }
    // Voices of one channel and pitch become neighbours in order of start, so comparing adjacent
    // pairs is enough. The event index settles equal ticks.
    std::sort(order.begin(), order.end(), [&voices](std::size_t l, std::size_t r) {
        const Voice &a = voices[l];
        const Voice &b = voices[r];
        return std::tie(a.channel, a.pitch, a.on, a.onEvent) < std::tie(b.channel, b.pitch, b.on, b.onEvent);
    });
    for (std::size_t k = 0; k + 1 < order.size(); ++k) {
        Voice &earlier = voices[order[k]];
        const Voice &later = voices[order[k + 1]];
        if (earlier.channel != later.channel || earlier.pitch != later.pitch || earlier.off <= later.on)
            continue;
        // A voice from 10 to 30 with a successor at 20 is cut to 10 to 20. If both start at 10,
        // the first becomes empty and is marked unwritten.
        earlier.off = later.on;
        if (earlier.off <= earlier.on)
            earlier.written = false;
    }
}

} // namespace

std::vector<Placement> place(const QList<MIDIExpression::NoteEvent> &events, qsizetype noteCount,
                             const std::function<qint64(double)> &tickOf)
{
    using P = ExpressionMIDIEvent::Priority;
    std::vector<Voice> voices(static_cast<std::size_t>(noteCount));
    for (qsizetype i = 0; i < events.size(); ++i) {
        const ExpressionMIDIEvent &event = events[i].event;
        if (event.priority != P::NoteOn)
            continue;
        Voice &voice = voices[static_cast<std::size_t>(events[i].noteIndex)];
        voice.on = tickOf(event.time);
        voice.channel = event.channel();
        voice.pitch = event.bytes[1];
        voice.onEvent = i;
    }
    // A second loop, so that the start tick is known before the one-tick minimum is applied: a
    // note whose two ends both fall on tick 10 ends at 11.
    for (const MIDIExpression::NoteEvent &tagged : events) {
        Voice &voice = voices[static_cast<std::size_t>(tagged.noteIndex)];
        if (tagged.event.priority == P::NoteOff)
            voice.off = std::max(tickOf(tagged.event.time), voice.on + 1);
    }
    endOverlappedVoices(voices);

    std::vector<Placement> placements;
    placements.reserve(static_cast<std::size_t>(events.size()));
    for (const MIDIExpression::NoteEvent &tagged : events) {
        const ExpressionMIDIEvent &event = tagged.event;
        const Voice &voice = voices[static_cast<std::size_t>(tagged.noteIndex)];
        Placement placement{0, event.priority, voice.written};
        switch (event.priority) {
        case P::NoteOn:
            placement.tick = voice.on;
            break;
        case P::NoteOff:
            placement.tick = voice.off;
            break;
        case P::BendReset:
            placement.tick = std::max(tickOf(event.time), voice.off);
            break;
        case P::PitchBend:
            placement.tick = tickOf(event.time);
            // A bend comes before its note off in the events, so at that
            // note off's tick and priority it stays in front of it.
            if (placement.tick >= voice.off)
                placement = {voice.off, P::NoteOff, voice.written};
            break;
        default:
            placement.tick = tickOf(event.time);
        }
        placements.push_back(placement);
    }
    return placements;
}

} // namespace NoteEventPlacement
