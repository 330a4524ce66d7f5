#pragma once

#include "model/ExpressionMIDIEvent.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"

#include <QList>
#include <variant>

// The one conversion of notes and their bend curves into timed MIDI 1.0
// channel messages, shared by the instrument preview and the MIDI file writer.
//
// Plain (unbent) notes go on channel 0 and percussion on channel 9. MIDI 1.0
// has one bend wheel per channel, so each bent note gets a channel of its own
// for as long as it sounds (the sustain pedal included), announced with its
// bend range through registered parameter 0. No controller 64 message is
// emitted: callers add the pedal themselves.
namespace MIDIExpression {

inline constexpr char errorDomain[] = "Scoreloom.Expression";

enum ErrorCode : int {
    InvalidNoteOrCurve = 1,
    BendsRequireMelodicExport = 2,
    TooManyBendVoices = 3,
};

// One converted message and the index, in the notes as given, of its note.
struct NoteEvent {
    ExpressionMIDIEvent event;
    qsizetype noteIndex = 0;

    bool operator==(const NoteEvent &) const = default;
};

using EventsResult = std::variant<QList<ExpressionMIDIEvent>, ScoreloomError>;
using NoteEventsResult = std::variant<QList<NoteEvent>, ScoreloomError>;

// The messages of every note that ends after `startingAt`, ordered by time,
// then priority, then the order in which they were made. A note that began
// earlier starts at `startingAt`. Fails, returning no events, on the first
// invalid note in start order (code 1), a bend in percussion mode (code 2) or
// a bent note that finds no free channel (code 3).
EventsResult events(const QList<MIDINotePreview> &notes, double startingAt, bool percussion,
                    const QList<PedalEvent> &pedalEvents);

// The same conversion, keeping with each message the note it came from.
NoteEventsResult noteEvents(const QList<MIDINotePreview> &notes, double startingAt, bool percussion,
                            const QList<PedalEvent> &pedalEvents);

} // namespace MIDIExpression
