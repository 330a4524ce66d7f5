/*
 * Applies resize, move and add gestures to notes. The resize and group functions compute each
 * position from saved copies plus the whole delta, so repeated calls with the same saved notes do
 * not accumulate. NoteIndex finds the note in the array that belongs to each saved id, while the
 * same-pitch neighbours, the listed pitches and the duration supply the limits. The single-note
 * functions check for room first and report failure without changing anything.
 */
#include "pianoroll/NoteGestureEdits.h"

#include "model/UUIDText.h"
#include "pianoroll/NoteEditBounds.h"
#include "pianoroll/NoteEditSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace noteGestureEdits {

namespace {

using noteEditSupport::markEdited;
using noteEditSupport::minimumDuration;

constexpr int drumRowLimit = 30;
constexpr double drumNoteLength = 0.1;
constexpr double melodicNoteLength = 0.35;
constexpr int addedNoteVelocity = 96;

// Just below `time`, so that a strictly-after query also finds `time` itself.
double justBefore(double time)
{
    return std::nextafter(time, -std::numeric_limits<double>::infinity());
}

template <typename Edit>
void editEachSaved(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
                   Edit edit)
{
    for (const MIDINotePreview &original : saved) {
        // A saved note whose id is no longer in the array is skipped, and the others are still
        // edited.
        const std::optional<qsizetype> i = index.find(notes, original.id);
        if (!i)
            continue;
        MIDINotePreview &note = notes[*i];
        edit(note, original);
        markEdited(note);
    }
}

} // namespace

std::optional<qsizetype> NoteIndex::find(const QList<MIDINotePreview> &notes, const QString &id)
{
    // A remembered index counts only if the note at that place still has the id. The table may
    // therefore go stale when the array changes; a failed check rebuilds it once before the id is
    // reported missing.
    const auto valid = [&](qsizetype i) { return i >= 0 && i < notes.size() && notes[i].id == id; };
    qsizetype i = indexByID_.value(id, -1);
    if (valid(i))
        return i;
    indexByID_ = noteEditOrdering::firstIndexByID(notes);
    i = indexByID_.value(id, -1);
    if (valid(i))
        return i;
    return std::nullopt;
}

std::optional<int> nearestPitch(const QList<int> &pitches, int row)
{
    std::optional<int> best;
    for (const int pitch : pitches) {
        // The strict comparison keeps the first of two equally near pitches: row 62 with pitches
        // 60, 64 gives 60. The 64-bit difference cannot overflow for extreme rows.
        if (!best || std::abs(qint64(pitch) - row) < std::abs(qint64(*best) - row))
            best = pitch;
    }
    return best;
}

void resizeEnds(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
                double delta, const SamePitchNeighbours &neighbours, double duration)
{
    editEachSaved(notes, index, saved, [&](MIDINotePreview &note, const MIDINotePreview &original) {
        // Searching from just before the note's own start makes another note with the same start
        // count as the next one, which leaves no room to resize.
        const double next = neighbours.earliestStartAfter(original.pitch, justBefore(original.start), original.id)
                                .value_or(duration);
        if (next < original.start + minimumDuration) {
            note.end = original.end; // no room: lengthening to the minimum would overlap
            return;
        }
        // A saved note from 1.0 to 2.0 with delta 0.8 and the next start at 2.5 ends at 2.5, not
        // 2.8. The minimum duration is applied last, and the check above ensures that it does not
        // reach past the next start.
        note.end = std::max(original.start + minimumDuration, std::min({duration, next, original.end + delta}));
    });
}

void resizeStarts(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
                  double delta, const SamePitchNeighbours &neighbours)
{
    editEachSaved(notes, index, saved, [&](MIDINotePreview &note, const MIDINotePreview &original) {
        note.start = noteEditBounds::boundedStart(original, original.start + delta, neighbours);
    });
}

void moveGroup(QList<MIDINotePreview> &notes, NoteIndex &index, const QList<MIDINotePreview> &saved,
               const MIDINotePreview &pressed, const GroupMove &move, const QList<int> &pitches,
               double duration)
{
    if (saved.isEmpty())
        return;
    double minStart = saved.first().start, maxEnd = saved.first().end;
    int minPitch = saved.first().pitch, maxPitch = saved.first().pitch;
    for (const MIDINotePreview &note : saved) {
        minStart = std::min(minStart, note.start);
        maxEnd = std::max(maxEnd, note.end);
        minPitch = std::min(minPitch, note.pitch);
        maxPitch = std::max(maxPitch, note.pitch);
    }
    // One shift for the whole block keeps the spacing between its notes. A block from 2.0 to 5.0
    // in 8.0 seconds of audio passes the limits -2.0 and 3.0.
    const double timeDelta = noteEditBounds::boundedBlockShift(move.timeDelta, -minStart, duration - maxEnd);

    const int target = nearestPitch(pitches, move.pitchRow).value_or(pressed.pitch);
    const int lowestRow = pitches.isEmpty() ? 0 : *std::min_element(pitches.cbegin(), pitches.cend());
    const int highestRow = pitches.isEmpty() ? 127 : *std::max_element(pitches.cbegin(), pitches.cend());
    // The wanted shift is measured from the pressed note, the limits from the whole block. Pressed
    // pitch 60 and target 64 ask for 4, but a highest note of 67 under a highest row of 69 sets
    // the upper limit to 2.
    const int pitchDelta = int(noteEditBounds::boundedBlockShift(target - pressed.pitch, lowestRow - minPitch,
                                                                 highestRow - maxPitch));

    editEachSaved(notes, index, saved, [&](MIDINotePreview &note, const MIDINotePreview &original) {
        note.start = original.start + timeDelta;
        note.end = original.end + timeDelta;
        note.pitch = original.pitch + pitchDelta;
    });
}

bool moveSingle(MIDINotePreview &note, double wantedStart, int row, const QList<int> &pitches,
                const SamePitchNeighbours &neighbours, double duration)
{
    const int target = nearestPitch(pitches, row).value_or(note.pitch);
    const double length = note.end - note.start;
    // The lower bound is applied last, so a note longer than the audio gets start 0 and not a
    // negative one.
    const double s = std::max(std::min(wantedStart, duration - length), 0.0);
    const double previousEnd = neighbours.latestEndOfNoteStartingBefore(target, s, note.id).value_or(0);
    // The previous query takes starts strictly before s and this one takes starts from s on, so a
    // neighbour starting exactly at s counts once, as the next note.
    const double nextStart = neighbours.earliestStartAfter(target, justBefore(s), note.id).value_or(duration);
    if (nextStart - length < previousEnd)
        return false;
    // In a gap from 2.0 to 4.0, a note of length 1.0 wanted at 3.5 is moved back to 3.0 and ends
    // at 4.0.
    note.start = std::max(previousEnd, std::min(s, nextStart - length));
    note.end = note.start + length;
    note.pitch = target;
    markEdited(note);
    return true;
}

std::optional<MIDINotePreview> addedNote(const QList<MIDINotePreview> &notes, double start, int row,
                                         const QList<int> &pitches, double duration)
{
    const std::optional<int> pitch = nearestPitch(pitches, row);
    if (!pitch)
        return std::nullopt;
    double nextStart = duration;
    for (const MIDINotePreview &note : notes) {
        if (note.pitch != *pitch)
            continue;
        // Later notes limit the new note's end, while an earlier one blocks it only if it ends
        // after the start; one ending exactly there leaves room.
        if (note.start >= start)
            nextStart = std::min(nextStart, note.start);
        else if (note.end > start)
            return std::nullopt; // still sounding: the new note would overlap it
    }
    // The number of listed pitches picks the length: 30 give 0.1 seconds, 31 give 0.35. With the
    // longer length, a start at 1.0 and the next note at 1.2, the new note ends at 1.2.
    const double length = pitches.size() <= drumRowLimit ? drumNoteLength : melodicNoteLength;
    const double end = std::min({duration, nextStart, start + length});
    if (end - start < minimumDuration)
        return std::nullopt;
    MIDINotePreview note;
    // The note is only returned, not inserted; adding it to the array is left to the caller.
    note.id = newUUIDString();
    note.start = start;
    note.end = end;
    note.pitch = *pitch;
    note.velocity = addedNoteVelocity;
    markEdited(note);
    return note;
}

} // namespace noteGestureEdits
