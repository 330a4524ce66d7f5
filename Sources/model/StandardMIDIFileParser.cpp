/*
 * Parses the bytes of a MIDI file into tracks of events placed in quarter-note beats, and builds
 * the tempo map that turns beats into seconds. parse checks the header, derives the timing and
 * passes each track chunk to one TrackParser, whose event budget, open-note table and tempo
 * entries are shared by the whole file. Tempo and time signature events are taken out of their
 * tracks, merged by tick and used to build the map. The first failure ends the parse with its
 * Status, and what was read so far is dropped.
 */
#include "model/StandardMIDIFileParser.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

// Starts with 0.5 seconds per beat, or 120 beats per minute, from beat 0. The list therefore has a
// first and a last segment from the outset, which the other members rely on.
MIDITempoMap::MIDITempoMap() : segments{{0, 0, 0.5}} {}

// Each segment stores the seconds at its start, so a lookup needs one segment alone. With 120
// beats per minute from 0 and 60 from beat 4, the second segment starts at 2 s and beat 6 falls at
// 4 s. The events must come in time order.
MIDITempoMap::MIDITempoMap(const QList<MIDITempoTrackEvent> &tempoTrackInTimeOrder) : MIDITempoMap()
{
    for (const MIDITempoTrackEvent &event : tempoTrackInTimeOrder) {
        if (event.kind != MIDITempoTrackEvent::Kind::tempo || !std::isfinite(event.bpm) || event.bpm <= 0)
            continue;
        const double secondsPerBeat = 60.0 / event.bpm;
        Segment &last = segments.last();
        // A tempo at the last segment's beat overwrites it, so a tempo at beat 0 replaces the
        // default and the last of several at one beat wins. This also keeps the segment beats
        // strictly ascending for the binary search.
        if (event.beat <= last.beat) {
            last.secondsPerBeat = secondsPerBeat;
            continue;
        }
        const double seconds = last.seconds + (event.beat - last.beat) * last.secondsPerBeat;
        segments.append({event.beat, seconds, secondsPerBeat});
    }
}

MIDITempoMap MIDITempoMap::steady(double secondsPerBeat)
{
    MIDITempoMap map;
    map.segments.first().secondsPerBeat = secondsPerBeat;
    return map;
}

double MIDITempoMap::secondsForBeats(double beat) const
{
    // Finds the first segment that starts after the beat; the one before it applies, so a beat
    // exactly on a change uses the new segment. A beat below 0 is extrapolated from the first.
    auto after = std::upper_bound(segments.cbegin(), segments.cend(), beat,
                                  [](double b, const Segment &segment) { return b < segment.beat; });
    const Segment &segment = after == segments.cbegin() ? segments.first() : *(after - 1);
    return segment.seconds + (beat - segment.beat) * segment.secondsPerBeat;
}

namespace StandardMIDIFileParser {
namespace {

constexpr quint8 metaEndOfTrack = 0x2F;
constexpr quint8 metaTempo = 0x51;
constexpr quint8 metaTimeSignature = 0x58;

using Failure = std::optional<Status>;

// Bounds-checked big-endian reading over one span of bytes.
class ByteReader {
public:
    // Keeps a pointer to bytes it does not own, so they must outlive the reader. A copy advances
    // independently of its source.
    ByteReader(const uchar *data, qint64 size) : data(data), size(size) {}

    bool atEnd() const { return position >= size; }
    qint64 remaining() const { return size - position; }
    const uchar *current() const { return data + position; }

    bool readByte(quint8 &value)
    {
        if (position >= size)
            return false;
        value = data[position++];
        return true;
    }

    bool readBigEndian(int byteCount, quint32 &value)
    {
        // Tested before anything is consumed, so a failed read leaves both the position and the
        // value as they were.
        if (remaining() < byteCount)
            return false;
        value = 0;
        for (int i = 0; i < byteCount; ++i)
            value = (value << 8) | data[position++];
        return true;
    }

    bool skip(qint64 count)
    {
        if (count < 0 || remaining() < count)
            return false;
        position += count;
        return true;
    }

    // A variable-length quantity: seven bits per byte, at most four bytes.
    Failure readVariableLength(quint32 &value)
    {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            quint8 byte;
            if (!readByte(byte))
                return Status::truncated;
            // The bytes 0x81 0x48 give 1 * 128 + 72 = 200. Four bytes hold 28 bits, so the value
            // cannot overflow; a fourth byte that still has its high bit set is the failure below.
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80))
                return std::nullopt;
        }
        return Status::invalidVariableLength;
    }

private:
    const uchar *data;
    qint64 size;
    qint64 position = 0;
};

// How ticks become quarter notes: ticks per quarter note, or, for SMPTE
// division, ticks per second on a fixed grid of 120 quarter notes per minute.
struct Timing {
    double ticksPerBeat = 0;
    bool absolute = false; // SMPTE: tempo changes do not move events in time
};

// The whole-number tick is kept beside the event so that entries of different tracks can be merged
// by exact comparison.
struct TempoTrackEntry {
    quint64 tick;
    MIDITempoTrackEvent event;
};

// The notes still sounding on each channel and key, oldest first. One table
// serves every track of a file, so it is allocated once.
class OpenNotes {
public:
    struct Note {
        qsizetype eventIndex;
        quint64 onTick;
    };

    // One queue for each of 16 channels and 128 keys. The indices stay in range because the
    // channel is masked to four bits and data bytes of 0x80 or more are refused during parsing.
    OpenNotes() : queues(16 * 128) {}

    void open(int channel, int key, Note note)
    {
        Queue &queue = queues[slot(channel, key)];
        // A slot that empties and fills again is listed twice, which does no harm: closeAll clears
        // its queue at the first visit.
        if (queue.notes.empty())
            touched.push_back(slot(channel, key));
        queue.notes.push_back(note);
    }

    // The oldest sounding note of the key, removed from the table.
    std::optional<Note> closeOldest(int channel, int key)
    {
        Queue &queue = queues[slot(channel, key)];
        if (queue.head >= queue.notes.size())
            return std::nullopt;
        // Advancing the head avoids shifting the remaining notes; the queue is reset once its last
        // note is taken.
        const Note note = queue.notes[queue.head++];
        if (queue.head == queue.notes.size())
            queue = {};
        return note;
    }

    // Calls `close` with every note still sounding, and empties the table.
    template <typename Close>
    void closeAll(Close close)
    {
        // Visits just the slots used by this track. The table must be empty before the next track,
        // since the stored event indices refer to one track's list.
        for (const int s : touched) {
            Queue &queue = queues[s];
            for (size_t i = queue.head; i < queue.notes.size(); ++i)
                close(queue.notes[i]);
            queue = {};
        }
        touched.clear();
    }

private:
    struct Queue {
        std::vector<Note> notes;
        size_t head = 0;
    };
    static int slot(int channel, int key) { return channel * 128 + key; }

    std::vector<Queue> queues;
    std::vector<int> touched;
};

// Reads the events of one "MTrk" chunk.
class TrackParser {
public:
    TrackParser(const Timing &timing, qint64 &eventBudget, OpenNotes &openNotes,
                std::vector<TempoTrackEntry> &tempoEntries)
        : timing(timing), eventBudget(eventBudget), openNotes(openNotes), tempoEntries(tempoEntries)
    {
    }

    Failure parse(ByteReader reader, QList<MIDITrackEvent> &events)
    {
        quint64 tick = 0;
        // Zero means no channel status has been seen yet. Meta and system exclusive events leave
        // it unchanged, so a channel message after them may still omit its status byte.
        quint8 runningStatus = 0;
        while (!reader.atEnd()) {
            quint32 delta;
            if (Failure failure = reader.readVariableLength(delta))
                return failure;
            tick += delta;
            // Every event counts, end of track included, and the budget runs on from track to
            // track.
            if (--eventBudget < 0)
                return Status::tooLarge;

            quint8 first;
            if (!reader.readByte(first))
                return Status::truncated;
            if (first == 0xFF) {
                quint8 type;
                quint32 length;
                if (!reader.readByte(type))
                    return Status::truncated;
                if (Failure failure = reader.readVariableLength(length))
                    return failure;
                // Checked before the copy, so a large announced length cannot cause an allocation
                // beyond the bytes left in the chunk.
                if (reader.remaining() < length)
                    return Status::truncated;
                const QByteArray data(reinterpret_cast<const char *>(reader.current()), length);
                reader.skip(length);
                // Leaves the loop instead of returning, so that notes still sounding are closed at
                // this event's tick.
                if (type == metaEndOfTrack)
                    break;
                addMeta(type, data, tick, events);
            } else if (first == 0xF0 || first == 0xF7) {
                quint32 length;
                if (Failure failure = reader.readVariableLength(length))
                    return failure;
                if (!reader.skip(length))
                    return Status::truncated;
                events.append({beatForTick(tick), MIDITrackEvent::Kind::other});
            } else if (first > 0xF0) {
                return Status::invalidEvent;
            } else {
                // A channel message; a first byte below 0x80 is its first data
                // byte under the running status.
                quint8 message[3] = {runningStatus, first, 0};
                // Counts the data bytes already taken. After 0x90 60 100, a message that starts
                // with 62 is read as 0x90 62 and needs one more byte.
                int dataRead = 1;
                if (first & 0x80) {
                    message[0] = runningStatus = first;
                    dataRead = 0;
                } else if (runningStatus == 0) {
                    return Status::invalidEvent;
                }
                const quint8 kind = message[0] & 0xF0;
                // Program changes and channel pressure carry one data byte; the third byte of the
                // message then stays 0.
                const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                for (int i = dataRead; i < dataBytes; ++i) {
                    if (!reader.readByte(message[1 + i]))
                        return Status::truncated;
                    if (message[1 + i] & 0x80)
                        return Status::invalidEvent;
                }
                addChannelMessage(message, tick, events);
            }
        }
        // Notes with no note-off end with their track.
        openNotes.closeAll([&](OpenNotes::Note note) { endNote(events, note, tick); });
        return std::nullopt;
    }

private:
    double beatForTick(quint64 tick) const { return double(tick) / timing.ticksPerBeat; }

    void addMeta(quint8 type, const QByteArray &data, quint64 tick, QList<MIDITrackEvent> &events)
    {
        MIDITempoTrackEvent event;
        event.beat = beatForTick(tick);
        // Under SMPTE timing, or with fewer than three data bytes, a tempo event becomes a plain
        // event of kind other. The bytes 07 A1 20 stand for 500000 microseconds, or 120 beats per
        // minute.
        if (type == metaTempo && data.size() >= 3 && !timing.absolute) {
            const quint32 microsecondsPerBeat =
                (quint32(quint8(data[0])) << 16) | (quint32(quint8(data[1])) << 8) | quint32(quint8(data[2]));
            event.kind = MIDITempoTrackEvent::Kind::tempo;
            // The infinite value marks a tempo of zero microseconds, which MIDITempoMap skips, so
            // the tempo before it stays in force.
            event.bpm = microsecondsPerBeat == 0 ? INFINITY : 60'000'000.0 / microsecondsPerBeat;
            tempoEntries.push_back({tick, event});
        } else if (type == metaTimeSignature) {
            event.kind = MIDITempoTrackEvent::Kind::meta;
            event.metaType = type;
            // Stored without a length check, so code that reads the time signature must test the
            // size itself.
            event.data = data;
            tempoEntries.push_back({tick, event});
        } else {
            events.append({beatForTick(tick), MIDITrackEvent::Kind::other});
        }
    }

    void addChannelMessage(const quint8 message[3], quint64 tick, QList<MIDITrackEvent> &events)
    {
        const quint8 kind = message[0] & 0xF0;
        const int channel = message[0] & 0x0F;
        const int key = message[1];
        // A note on with velocity 0 counts as a note off. A note off that matches no sounding note
        // is dropped without an event.
        if (kind == 0x90 && message[2] > 0) {
            // The size is the index the note is about to get, so this must come before the append.
            // An index stays valid when the list reallocates.
            openNotes.open(channel, key, {events.size(), tick});
            events.append({beatForTick(tick), MIDITrackEvent::Kind::note, message[0], message[1], message[2]});
        } else if (kind == 0x80 || kind == 0x90) {
            // Of several sounding notes of one key, the oldest ends first.
            if (const std::optional<OpenNotes::Note> note = openNotes.closeOldest(channel, key))
                endNote(events, *note, tick);
        } else {
            events.append({beatForTick(tick), MIDITrackEvent::Kind::channelMessage, message[0], message[1],
                           message[2]});
        }
    }

    void endNote(QList<MIDITrackEvent> &events, OpenNotes::Note note, quint64 offTick) const
    {
        // With 480 ticks per beat, a note from tick 960 to 1200 lasts 0.5 beats. Ticks never
        // decrease within a track, so the unsigned subtraction does not wrap.
        events[note.eventIndex].duration = double(offTick - note.onTick) / timing.ticksPerBeat;
    }

    const Timing &timing;
    qint64 &eventBudget;
    OpenNotes &openNotes;
    std::vector<TempoTrackEntry> &tempoEntries;
};

std::variant<Timing, Status> timingForDivision(quint16 division)
{
    if (!(division & 0x8000)) {
        if (division == 0)
            return Status::invalidHeader;
        return Timing{double(division), false};
    }
    // SMPTE: the upper byte is minus the frames per second, the lower byte the
    // ticks per frame. -29 stands for 29.97 drop-frame.
    const int frames = -int(qint8(quint8(division >> 8)));
    const int ticksPerFrame = division & 0xFF;
    if (frames <= 0 || ticksPerFrame == 0)
        return Status::invalidHeader;
    const double framesPerSecond = frames == 29 ? 29.97 : double(frames);
    constexpr double secondsPerBeat = 0.5;
    // At 25 frames per second and 40 ticks per frame there are 1000 ticks per second, hence 500
    // per beat of half a second.
    return Timing{framesPerSecond * ticksPerFrame * secondsPerBeat, true};
}

} // namespace

std::variant<MIDISequence, Status> parse(const QByteArray &bytes)
{
    if (bytes.size() > maximumFileSize)
        return Status::tooLarge;
    ByteReader file(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());

    quint32 chunkID = 0;
    quint32 headerLength = 0;
    if (!file.readBigEndian(4, chunkID) || chunkID != 0x4D546864) // "MThd"
        return Status::notAMIDIFile;
    if (!file.readBigEndian(4, headerLength))
        return Status::truncated;
    if (headerLength < 6)
        return Status::invalidHeader;
    if (file.remaining() < headerLength)
        return Status::truncated;
    quint32 format = 0, trackCount = 0, division = 0;
    // These reads need no check, as at least six bytes are known to remain.
    file.readBigEndian(2, format);
    file.readBigEndian(2, trackCount);
    file.readBigEndian(2, division);
    // A header may be longer than six bytes; the rest is passed over to reach the first chunk.
    file.skip(headerLength - 6);
    if (format > 2)
        return Status::invalidHeader;
    const std::variant<Timing, Status> timingOrFailure = timingForDivision(quint16(division));
    if (const Status *failure = std::get_if<Status>(&timingOrFailure))
        return *failure;
    const Timing timing = std::get<Timing>(timingOrFailure);

    MIDISequence sequence;
    sequence.format = int(format);
    qint64 eventBudget = maximumEventCount;
    OpenNotes openNotes;
    std::vector<TempoTrackEntry> tempoEntries;
    TrackParser trackParser(timing, eventBudget, openNotes, tempoEntries);
    // Counts track chunks, not chunks of other types, so running out of data before the announced
    // number is reached is a failure. Bytes after the last announced track are not looked at.
    while (sequence.tracks.size() < qsizetype(trackCount)) {
        quint32 length = 0;
        if (!file.readBigEndian(4, chunkID) || !file.readBigEndian(4, length))
            return Status::truncated;
        if (file.remaining() < length)
            return Status::truncated;
        // Taken before the skip moves on. The reader ends with the chunk, so a wrong length inside
        // one track cannot run into the next.
        const ByteReader chunk(file.current(), length);
        file.skip(length);
        if (chunkID != 0x4D54726B) // "MTrk"; other chunks are skipped
            continue;
        QList<MIDITrackEvent> events;
        if (Failure failure = trackParser.parse(chunk, events))
            return *failure;
        sequence.tracks.append(std::move(events));
    }

    // Stable, so entries at one tick keep the order of their tracks; of several tempos there, the
    // one from the last track takes effect.
    std::stable_sort(tempoEntries.begin(), tempoEntries.end(),
                     [](const TempoTrackEntry &a, const TempoTrackEntry &b) { return a.tick < b.tick; });
    sequence.tempoTrack.reserve(qsizetype(tempoEntries.size()));
    for (TempoTrackEntry &entry : tempoEntries)
        sequence.tempoTrack.append(std::move(entry.event));
    // The 0.5 must equal secondsPerBeat in timingForDivision, or SMPTE times would be scaled
    // wrongly.
    sequence.tempoMap = timing.absolute ? MIDITempoMap::steady(0.5) : MIDITempoMap(sequence.tempoTrack);
    return sequence;
}

} // namespace StandardMIDIFileParser
