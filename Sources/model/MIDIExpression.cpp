/*
 * Converts notes, bend curves and pedal state into one time-ordered list of channel messages.
 * noteEvents does the work: it sorts the notes by start, records when the plain ones sound, then
 * goes through them once, giving each bent note a free channel and emitting its messages.
 * PedalTimeline supplies the sounding ends that decide how long a channel stays occupied, and
 * PlainNoteSpans tells whether channel 0 may carry a bend. A final sort by time and priority
 * interleaves the notes, and events strips the note indices.
 */
#include "model/MIDIExpression.h"

#include "model/FloatOrdering.h"
#include "model/NumericConversion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace MIDIExpression {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr int percussionChannel = 9;
constexpr int plainChannel = 0;
constexpr std::array<int, 15> bendChannelCandidates{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
constexpr double largestBendRange = 127.99;

ScoreloomError expressionError(ErrorCode code)
{
    QString message;
    switch (code) {
    case InvalidNoteOrCurve:
        message = QStringLiteral("Invalid MIDI note or pitch-bend curve.");
        break;
    case BendsRequireMelodicExport:
        message = QStringLiteral("Pitch bends require melodic MIDI export.");
        break;
    case TooManyBendVoices:
        message = QStringLiteral("Too many overlapping pitch-bend voices for MIDI 1.0 channels.");
        break;
    }
    return {QString::fromLatin1(errorDomain), code, message};
}

// The length is checked as well because two finite times far enough apart can overflow to infinity
// when subtracted. Pitch and velocity are not checked here, as they are clamped when the note is
// emitted.
bool isValid(const MIDINotePreview &note)
{
    if (!std::isfinite(note.start) || !std::isfinite(note.end) || !(note.end > note.start)
        || !std::isfinite(note.end - note.start))
        return false;
    return std::all_of(note.pitchBends.begin(), note.pitchBends.end(), [](const PitchBendPoint &point) {
        return std::isfinite(point.position) && std::isfinite(point.semitones) && point.position >= 0
            && point.position <= 1 && std::abs(point.semitones) <= largestBendRange;
    });
}

quint8 dataByte(int value)
{
    return static_cast<quint8>(std::clamp(value, 0, 127));
}

// The sustain pedal, sorted by time, answering how long a note really sounds.
class PedalTimeline {
public:
    explicit PedalTimeline(const QList<PedalEvent> &events)
    {
        std::vector<std::pair<double, int>> sorted;
        sorted.reserve(events.size());
        for (const PedalEvent &event : events)
            sorted.emplace_back(event.time, event.value);
        // Stable, so of several pedal events at one time the last one given decides the state
        // after it.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto &l, const auto &r) { return numeric::lessWithNaNLast(l.first, r.first); });
        for (const auto &[time, value] : sorted) {
            if (std::isnan(time))
                break; // a NaN time is neither before nor after any note end
            times_.push_back(time);
            isDown_.push_back(value >= 64);
        }
        // Filled from the back, with one extra entry equal to the size meaning "no later release".
        // Down, down, up gives 2, 2, 2, 3.
        nextRelease_.assign(times_.size() + 1, times_.size());
        for (std::size_t i = times_.size(); i-- > 0;)
            nextRelease_[i] = isDown_[i] ? nextRelease_[i + 1] : i;
    }

    // The note's end, or, when the pedal is down at that end, the time of the
    // next release (plus infinity when it is never released).
    double soundingEnd(double end) const
    {
        if (std::isnan(end))
            return end;
        // An event exactly at the note's end counts as already in force. With the pedal down at 1
        // s and up at 4 s, a note ending at 2 s sounds until 4 s, while one ending at 4 s stops
        // there.
        const auto after = static_cast<std::size_t>(std::upper_bound(times_.begin(), times_.end(), end) - times_.begin());
        if (after == 0 || !isDown_[after - 1])
            return end;
        const std::size_t release = nextRelease_[after];
        return release < times_.size() ? times_[release] : infinity;
    }

private:
    std::vector<double> times_;
    std::vector<bool> isDown_;
    std::vector<std::size_t> nextRelease_; // first index at or after i whose value is below 64
};

// The plain notes in start order, answering whether one of them sounds
// during a given span.
class PlainNoteSpans {
public:
    void append(double start, double soundingEnd)
    {
        // Calls must come in start order. The running maximum lets overlaps find a long early note
        // behind shorter later ones: after notes sounding 0 to 10 and 2 to 3, a span from 5 to 6
        // still overlaps.
        const double latest = latestEnds_.empty() ? -infinity : latestEnds_.back();
        starts_.push_back(start);
        latestEnds_.push_back(soundingEnd > latest ? soundingEnd : latest);
    }

    // True when some plain note P has P.start < spanEnd and spanStart < P's sounding end.
    bool overlaps(double spanStart, double spanEnd) const
    {
        const auto begun = std::partition_point(starts_.begin(), starts_.end(),
                                                [spanEnd](double start) { return start < spanEnd; });
        const auto count = begun - starts_.begin();
        return count > 0 && spanStart < latestEnds_[static_cast<std::size_t>(count - 1)];
    }

private:
    std::vector<double> starts_;     // ascending, NaN last
    std::vector<double> latestEnds_; // latest sounding end among the first i + 1 plain notes
};

// Appends to a list owned by the caller, which must outlive this object. Data bytes are clamped to
// 0...127 here, so no message can carry a data byte with the high bit set.
class NoteEventList {
public:
    explicit NoteEventList(QList<NoteEvent> &out) : out_(out) {}

    void add(qsizetype note, double time, int priority, int status, int data1, int data2)
    {
        out_.append({{time, priority, {static_cast<quint8>(status), dataByte(data1), dataByte(data2)}}, note});
    }

private:
    QList<NoteEvent> &out_;
};

// Maps -range...range onto the 14-bit wheel with 8192 as centre. For a range of 2, one semitone up
// gives 12288; the full range up would give 16384 and is clamped to 16383.
int bendValue(double semitones, double range)
{
    return static_cast<int>(numeric::roundClamped(semitones / range * 8192.0 + 8192.0, 0, 16383));
}

void addBendMessages(NoteEventList &list, qsizetype index, const MIDINotePreview &note,
                     const QList<PitchBendPoint> &bends, double noteStart, double soundingEnd, int channel)
{
    double largest = 0;
    for (const PitchBendPoint &point : bends)
        largest = std::max(largest, std::abs(point.semitones));
    // Rounded up to whole semitones and at least 2: a largest bend of 2.5 gives 3. A bend of 127.5
    // would round to 128, so it is capped at 127.99 and sent as 127 semitones and 99 hundredths.
    const double range = std::min(std::max(std::ceil(largest), 2.0), largestBendRange);
    const int whole = static_cast<int>(range);
    const int hundredths = static_cast<int>(numeric::roundClamped((range - whole) * 100.0, 0, 127));

    const int controller = 0xB0 | channel;
    const int bend = 0xE0 | channel;
    using P = ExpressionMIDIEvent::Priority;
    // These six messages share one time and priority, so only their order here, kept by the stable
    // sort, makes them work: select parameter 0, set the range, then deselect it so that later
    // data entry cannot alter the range.
    list.add(index, noteStart, P::BendRangeSetup, controller, 101, 0);
    list.add(index, noteStart, P::BendRangeSetup, controller, 100, 0);
    list.add(index, noteStart, P::BendRangeSetup, controller, 6, whole);
    list.add(index, noteStart, P::BendRangeSetup, controller, 38, hundredths);
    list.add(index, noteStart, P::BendRangeSetup, controller, 101, 127);
    list.add(index, noteStart, P::BendRangeSetup, controller, 100, 127);

    const double length = note.end - note.start;
    // A note from 0 to 4 s picked up at 1 s starts at position 0.25, and the last point at or
    // before that sets its first bend. This relies on `bends` being sorted; with no such point the
    // bend starts at 0.
    const double startPosition = (noteStart - note.start) / length;
    double initial = 0;
    for (const PitchBendPoint &point : bends) {
        if (point.position <= startPosition)
            initial = point.semitones;
    }
    auto addBend = [&](double time, double semitones) {
        const int value = bendValue(semitones, range);
        list.add(index, time, P::PitchBend, bend, value & 0x7F, value >> 7);
    };
    addBend(noteStart, initial);
    for (const PitchBendPoint &point : bends) {
        const double time = note.start + point.position * length;
        // A point at the start is already covered by the initial bend, and points at the note's
        // end are left out, so the wheel keeps its last value while the pedal holds the note.
        if (noteStart < time && time < note.end)
            addBend(time, point.semitones);
    }
    // Returns the wheel to its centre, 8192, once the note has died away. A note held by a pedal
    // that is never released has no finite time for this message.
    if (std::isfinite(soundingEnd))
        list.add(index, soundingEnd, P::BendReset, bend, 0x00, 0x40);
}

} // namespace

NoteEventsResult noteEvents(const QList<MIDINotePreview> &notes, double startingAt, bool percussion,
                            const QList<PedalEvent> &pedalEvents)
{
    const PedalTimeline pedal(pedalEvents);

    // A note whose end is not a number is kept, so that it is refused below
    // rather than dropped without a word.
    std::vector<qsizetype> kept;
    kept.reserve(static_cast<std::size_t>(notes.size()));
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!(notes[i].end <= startingAt))
            kept.push_back(i);
    }
    std::stable_sort(kept.begin(), kept.end(), [&notes](qsizetype l, qsizetype r) {
        return numeric::lessWithNaNLast(notes[l].start, notes[r].start);
    });

    PlainNoteSpans plainNotes;
    // Collected before channels are assigned, because a bent note must also avoid channel 0 when a
    // plain note starts later but while it still sounds.
    for (const qsizetype index : kept) {
        const MIDINotePreview &note = notes[index];
        if (note.pitchBends.isEmpty())
            plainNotes.append(note.start, pedal.soundingEnd(note.end));
    }

    std::array<double, 16> busyUntil;
    busyUntil.fill(-infinity);
    QList<NoteEvent> out;
    out.reserve(static_cast<qsizetype>(kept.size()) * 2);
    NoteEventList list(out);

    for (const qsizetype index : kept) {
        const MIDINotePreview &note = notes[index];
        if (!isValid(note))
            return expressionError(InvalidNoteOrCurve);
        const QList<PitchBendPoint> bends = PitchBendPoint::sortedByPosition(note.pitchBends);
        const double noteStart = startingAt <= note.start ? note.start : startingAt;

        int channel = plainChannel;
        if (percussion) {
            if (!bends.isEmpty())
                return expressionError(BendsRequireMelodicExport);
            channel = percussionChannel;
        } else if (!bends.isEmpty()) {
            const double soundingEnd = pedal.soundingEnd(note.end);
            const auto free = std::find_if(bendChannelCandidates.begin(), bendChannelCandidates.end(), [&](int candidate) {
                // A channel whose last note stops exactly at this start is free: at equal times
                // the old note's bend reset sorts before the new note's range setup and first
                // bend.
                if (busyUntil[static_cast<std::size_t>(candidate)] > noteStart)
                    return false;
                return candidate != plainChannel || !plainNotes.overlaps(noteStart, soundingEnd);
            });
            if (free == bendChannelCandidates.end())
                return expressionError(TooManyBendVoices);
            channel = *free;
            busyUntil[static_cast<std::size_t>(channel)] = soundingEnd;
            addBendMessages(list, index, note, bends, noteStart, soundingEnd, channel);
        }

        const int pitch = std::clamp(note.pitch, 0, 127);
        // At least 1, since a note-on with velocity 0 means note-off in MIDI.
        const int velocity = std::clamp(note.velocity, 1, 127);
        list.add(index, noteStart, ExpressionMIDIEvent::NoteOn, 0x90 | channel, pitch, velocity);
        // Sent at the written end even when the pedal prolongs the sound, as the pedal messages
        // come from the caller.
        list.add(index, note.end, ExpressionMIDIEvent::NoteOff, 0x80 | channel, pitch, 0);
    }

    // Priority lets a repeated pitch end before it starts again at the same instant, and puts the
    // bend in place before the note-on.
    std::stable_sort(out.begin(), out.end(), [](const NoteEvent &l, const NoteEvent &r) {
        if (l.event.time != r.event.time)
            return l.event.time < r.event.time;
        return l.event.priority < r.event.priority;
    });
    return out;
}

EventsResult events(const QList<MIDINotePreview> &notes, double startingAt, bool percussion,
                    const QList<PedalEvent> &pedalEvents)
{
    NoteEventsResult tagged = noteEvents(notes, startingAt, percussion, pedalEvents);
    if (auto *error = std::get_if<ScoreloomError>(&tagged))
        return *error;
    const auto &list = std::get<QList<NoteEvent>>(tagged);
    QList<ExpressionMIDIEvent> plain;
    plain.reserve(list.size());
    for (const NoteEvent &event : list)
        plain.append(event.event);
    return plain;
}

} // namespace MIDIExpression
