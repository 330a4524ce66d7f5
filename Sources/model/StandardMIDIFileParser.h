#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <variant>

// One event of a track, time-stamped in quarter notes from the start of the
// file. A note-on and its note-off arrive joined as one note with a duration;
// every other channel message arrives as its status and data bytes.
struct MIDITrackEvent {
    enum class Kind : quint8 {
        note,           // status 0x90 | channel, data1 key, data2 velocity, duration
        channelMessage, // status, data1, data2 (0 for one-data-byte messages)
        other,          // a meta or system-exclusive event, kept only for its time
    };

    double beat = 0;
    Kind kind = Kind::other;
    quint8 status = 0;
    quint8 data1 = 0;
    quint8 data2 = 0;
    double duration = 0; // quarter notes; notes only

    int channel() const { return status & 0x0F; }

    bool operator==(const MIDITrackEvent &) const = default;
};

// One event of the tempo track: a tempo change in quarter notes per minute
// (not necessarily finite: a tempo of 0 µs per quarter note gives infinity),
// or a time-signature meta event with its data bytes.
struct MIDITempoTrackEvent {
    enum class Kind : quint8 { tempo, meta };

    double beat = 0;
    Kind kind = Kind::tempo;
    double bpm = 0;       // tempo only
    quint8 metaType = 0;  // meta only
    QByteArray data{};    // meta only

    bool operator==(const MIDITempoTrackEvent &) const = default;
};

// The conversion from quarter notes to seconds through a file's tempo changes,
// 120 quarter notes per minute until the first one. Tempos that are not finite
// and positive are ignored; of several changes at one position the last holds.
class MIDITempoMap {
public:
    MIDITempoMap();
    explicit MIDITempoMap(const QList<MIDITempoTrackEvent> &tempoTrackInTimeOrder);

    // A map where one quarter note lasts `secondsPerBeat` throughout.
    static MIDITempoMap steady(double secondsPerBeat);

    double secondsForBeats(double beat) const;

private:
    struct Segment {
        double beat;
        double seconds;
        double secondsPerBeat;
    };
    QList<Segment> segments; // ascending by beat, the first at beat 0
};

// A Standard MIDI File of format 0, 1 or 2 as one sequence: its tracks in file
// order, one tempo track that gathers the tempo changes and time signatures of
// every track in time order, and the tempo map they give.
struct MIDISequence {
    int format = 1;
    QList<QList<MIDITrackEvent>> tracks;
    QList<MIDITempoTrackEvent> tempoTrack;
    MIDITempoMap tempoMap;
};

namespace StandardMIDIFileParser {

// Why bytes are not a readable Standard MIDI File. The values are the error
// codes of a failed import.
enum class Status : int {
    notAMIDIFile = 2,          // no "MThd" header chunk at the start
    truncated = 3,             // a chunk or an event runs past the end of its data
    invalidHeader = 4,         // short header, unknown format, zero division
    invalidVariableLength = 5, // a variable-length quantity longer than four bytes
    invalidEvent = 6,          // a data byte with no status, or a bad status byte
    tooLarge = 7,              // past the file-size or event-count limit
    unreadable = 8,            // the file could not be opened or read
};

// Bounds on what one file may make the parser hold in memory. Every event our
// own writer writes takes at least four bytes (a delta time and a message
// without running status), so any file of it within the size bound stays
// within the event bound too.
constexpr qint64 maximumFileSize = 16 * 1024 * 1024;
constexpr qint64 smallestWrittenEventSize = 4;
constexpr qint64 maximumEventCount = maximumFileSize / smallestWrittenEventSize;

// Parses a whole file. Never reads outside `bytes`, and its time and memory are
// linear in the size of the input.
std::variant<MIDISequence, Status> parse(const QByteArray &bytes);

} // namespace StandardMIDIFileParser
