#pragma once

#include "model/StandardMIDIFileParser.h"

#include <QList>
#include <QSet>
#include <optional>

// One tempo change read from a MIDI file.
struct ImportedMIDITempoEvent {
    double beat = 0; // quarter notes from the start of the file
    double time = 0; // the same position in seconds
    double bpm = 120; // quarter notes per minute from here on; finite, > 0

    bool operator==(const ImportedMIDITempoEvent &) const = default;
};

// One time-signature change read from a MIDI file.
struct ImportedMIDIMeterEvent {
    double beat = 0; // quarter notes from the start of the file
    double time = 0; // the same position in seconds
    int numerator = 4;   // beats per bar, at least 1
    int denominator = 4; // note value of one beat: a power of two, 1...32768

    bool operator==(const ImportedMIDIMeterEvent &) const = default;
};

// The beats laid over an imported file, in seconds, ascending, with the
// indices of the beats that begin a bar.
struct ImportedMIDIBeatGrid {
    QList<double> beats;
    QSet<int> barStarts;

    bool operator==(const ImportedMIDIBeatGrid &) const = default;
};

// The tempo and meter map of a MIDI file and the beat grid that follows from
// it. Positions closer than 1e-6 quarter notes (or times closer than 1e-6 s)
// count as equal.
namespace ImportedMIDIMap {

struct TempoTrackMaps {
    QList<ImportedMIDITempoEvent> tempoEvents;
    QList<ImportedMIDIMeterEvent> meterEvents;
};

// The tempo changes and time signatures of the tempo track, as read, and the
// latest position of its events folded into `maximumBeat`. Tempos that are not
// finite and positive, and time signatures with fewer than four data bytes,
// are left out.
TempoTrackMaps readTempoTrack(const MIDISequence &sequence, double &maximumBeat);

// Sorted by beat; of events at one position the last read is kept.
QList<ImportedMIDITempoEvent> deduplicateTempo(QList<ImportedMIDITempoEvent> events);

// Sorted by beat; of events at one position the last read is kept, and an
// event that repeats the signature before it is dropped.
QList<ImportedMIDIMeterEvent> deduplicateMeter(QList<ImportedMIDIMeterEvent> events);

// `events` with 4/4 at beat 0 put first unless an event lies at beat 0.
QList<ImportedMIDIMeterEvent> withDefaultMeter(QList<ImportedMIDIMeterEvent> events);

// The most beat positions a grid may visit. A file whose meter map would lay
// more beats than this (a far-off event, a tiny note value, a flood of meter
// changes) cannot be imported, rather than stall the program.
constexpr qsizetype maximumBeatGridPositions = 250'000;

// The beats of each meter event's segment, one per note value of its
// denominator, from its own beat (which begins a bar) up to the next event, and
// for the last event through `throughBeat` or its own beat, whichever is later.
// Absent when the grid would pass maximumBeatGridPositions.
std::optional<ImportedMIDIBeatGrid> makeBeatGrid(const MIDITempoMap &tempoMap,
                                                  const QList<ImportedMIDIMeterEvent> &meterEvents,
                                                  double throughBeat);

} // namespace ImportedMIDIMap
