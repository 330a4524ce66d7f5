/*
 * Turns edits of the selected notes into NoteEditResult values, leaving the input list untouched.
 * The velocity, start, end and duration commands hand editEachSelected a change to make and the
 * field that decides whether anything happened; moving and deleting build their own lists. Start
 * and end limits are measured on the notes as they were before the command, so the order in which
 * notes are edited does not matter. A command with nothing to do returns NoteEditResult::unchanged
 * with the original notes and selection.
 */
#include "pianoroll/NoteEditCommands.h"

#include "pianoroll/NoteEditBounds.h"
#include "pianoroll/NoteEditOrdering.h"
#include "pianoroll/NoteEditSelection.h"
#include "pianoroll/NoteEditSupport.h"

#include <algorithm>
#include <cmath>

namespace {

using noteEditSupport::markEdited;
using noteEditSupport::minimumDuration;
using noteEditSupport::onsetTolerance;

bool differs(int a, int b)
{
    return a != b;
}

// NaN compares unequal even to itself, so without the second test a field that is NaN before and
// after would be reported as a change.
bool differs(double a, double b)
{
    return a != b && !(std::isnan(a) && std::isnan(b));
}

// Applies `edit` to a copy of every selected note, marks it edited, and
// reports the change only when `field` differs somewhere from the notes the
// command started with.
template <typename Edit, typename Field>
NoteEditResult editEachSelected(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                const QString &actionName, Edit edit, Field field)
{
    // The copy keeps the order of `notes`, so one index finds a note both before and after the
    // edit.
    QList<MIDINotePreview> after = notes;
    bool changed = false;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const MIDINotePreview &before = notes[i];
        if (!selection.contains(before.id))
            continue;
        MIDINotePreview &note = after[i];
        edit(note, before);
        // Marks every selected note, even one whose field stayed the same, so `changed` must
        // compare the field alone. If no field differs, the copy is dropped together with its
        // marks.
        markEdited(note);
        changed = changed || differs(field(note), field(before));
    }
    if (!changed)
        return NoteEditResult::unchanged(notes, selection);
    return {true, std::move(after), selection, actionName, 0, std::nullopt};
}

// Takes 64 bits so that a velocity plus a large step cannot overflow before it is clamped: 120 +
// 20 gives 127, and 5 - 20 gives 1. The floor is 1 because MIDI reads a note-on with velocity 0 as
// a note-off.
int clampedVelocity(qint64 velocity)
{
    return static_cast<int>(std::clamp<qint64>(velocity, 1, 127));
}

// The end a note may take when it asks for `wanted`: not past the next onset
// of its pitch nor the end of the audio, and never closer than the minimum
// duration to its own start.
double boundedEnd(const MIDINotePreview &note, double wanted, const SamePitchNeighbours &neighbours,
                  double audioDuration)
{
    // Searching from beyond the onset tolerance keeps a note that starts practically together with
    // this one from counting as the next onset. With no later note, the audio's end is the limit.
    const double next = neighbours.earliestStartAfter(note.pitch, note.start + onsetTolerance, note.id)
                            .value_or(audioDuration);
    // The minimum duration is applied last, so it wins over the other limits. A note starting at
    // 2.0 with the next onset at 3.0 that asks for 3.5 ends at 3.0.
    return std::max(note.start + minimumDuration, std::min({audioDuration, next, wanted}));
}

// The anchor time is taken from the edited notes, so this must wrap a finished result. Only the
// commands that move onsets use it.
NoteEditResult withSelectionTime(NoteEditResult result)
{
    if (result.changed)
        result.selectionTime = selectedNoteAnchorTime(result.notes, result.selection);
    return result;
}

} // namespace

NoteEditResult adjustSelectedVelocities(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        int step)
{
    if (step == 0 || selection.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    return editEachSelected(
        notes, selection, QStringLiteral("Adjust Note Velocity"),
        [step](MIDINotePreview &note, const MIDINotePreview &) {
            note.velocity = clampedVelocity(qint64(note.velocity) + step);
        },
        [](const MIDINotePreview &note) { return note.velocity; });
}

NoteEditResult setSelectedVelocity(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   int velocity)
{
    if (selection.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    const int value = clampedVelocity(velocity);
    return editEachSelected(
        notes, selection, QStringLiteral("Set Selected Note Velocity"),
        [value](MIDINotePreview &note, const MIDINotePreview &) { note.velocity = value; },
        [](const MIDINotePreview &note) { return note.velocity; });
}

NoteEditResult adjustSelectedNoteStarts(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        double delta)
{
    if (delta == 0 || selection.isEmpty() || notes.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    // Built once from the unedited notes and captured by reference; editEachSelected runs the edit
    // before it returns, so the reference stays valid.
    const SamePitchNeighbours neighbours(notes);
    return withSelectionTime(editEachSelected(
        notes, selection, QStringLiteral("Adjust Note On"),
        [&](MIDINotePreview &note, const MIDINotePreview &before) {
            // If an earlier note of the pitch ends at 1.8, a start at 2.0 moved by -0.5 stops at
            // 1.8 instead of 1.5.
            note.start = noteEditBounds::boundedStart(before, before.start + delta, neighbours);
        },
        [](const MIDINotePreview &note) { return note.start; }));
}

NoteEditResult adjustSelectedNoteEnds(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                      double delta, std::optional<double> audioDuration)
{
    // Without an audio duration there is no upper limit for an end, so the command does nothing.
    if (delta == 0 || selection.isEmpty() || !audioDuration)
        return NoteEditResult::unchanged(notes, selection);
    const SamePitchNeighbours neighbours(notes);
    return editEachSelected(
        notes, selection, QStringLiteral("Adjust Note Off"),
        [&](MIDINotePreview &note, const MIDINotePreview &before) {
            note.end = boundedEnd(before, before.end + delta, neighbours, *audioDuration);
        },
        [](const MIDINotePreview &note) { return note.end; });
}

NoteEditResult setSelectedDuration(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double duration, std::optional<double> audioDuration)
{
    if (selection.isEmpty() || !audioDuration)
        return NoteEditResult::unchanged(notes, selection);
    // Zero and negative requests become the minimum duration. The next onset or the audio's end
    // can still make a note shorter than `length`, so selected notes may end up with different
    // durations.
    const double length = std::max(duration, minimumDuration);
    const SamePitchNeighbours neighbours(notes);
    return editEachSelected(
        notes, selection, QStringLiteral("Set Selected Note Duration"),
        [&](MIDINotePreview &note, const MIDINotePreview &before) {
            note.end = boundedEnd(before, before.start + length, neighbours, *audioDuration);
        },
        [](const MIDINotePreview &note) { return note.end; });
}

// Moves the selection as one block, keeping its intervals and rhythm: a pitch out of range refuses
// the whole move, while a time shift that is too large is shortened for all notes alike.
NoteEditResult moveSelectedAnnotations(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                       const NoteMove &move, const RollEditingState &roll)
{
    const NoteEditResult refused = NoteEditResult::unchanged(notes, selection);
    if (!roll.annotationMode || selection.isEmpty() || !roll.audioDuration)
        return refused;
    const std::optional<NoteTimeRange> span = selectedNoteTimeRange(notes, selection);
    if (!span)
        return refused;
    // Checked for the whole selection before anything is copied. One selected note at pitch 127 is
    // enough to refuse a move up by 1.
    for (const MIDINotePreview &note : notes) {
        const qint64 pitch = qint64(note.pitch) + move.pitchDelta;
        if (selection.contains(note.id) && (pitch < 0 || pitch > 127))
            return refused;
    }
    // The block may move back to 0 and on to the end of the audio, but a block
    // that already reaches outside that span is not pushed further out.
    const double timeDelta =
        noteEditBounds::boundedBlockShift(move.timeDelta, -span->lower, *roll.audioDuration - span->upper);
    // Tested after clamping, so dragging a block that already starts at 0 further left, with no
    // pitch change, is no edit. When the pitch does change, even a tiny time shift is still
    // applied.
    if (std::abs(timeDelta) <= onsetTolerance && move.pitchDelta == 0)
        return refused;

    QList<MIDINotePreview> after = notes;
    // Start and end shift by the same amount, so durations are kept. Neighbours of the same pitch
    // are not consulted here.
    for (MIDINotePreview &note : after) {
        if (!selection.contains(note.id))
            continue;
        note.start += timeDelta;
        note.end += timeDelta;
        note.pitch += move.pitchDelta;
        markEdited(note);
    }
    return withSelectionTime({true, std::move(after), selection, move.actionName, 0, std::nullopt});
}

NoteEditResult deleteSelectedAnnotation(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        const RollEditingState &roll)
{
    if (!roll.interactionEnabled || !roll.annotationMode || selection.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    QList<MIDINotePreview> after;
    after.reserve(notes.size());
    for (const MIDINotePreview &note : notes) {
        if (!selection.contains(note.id))
            after.append(note);
    }
    // Equal sizes mean that the selected ids matched no note.
    if (after.size() == notes.size())
        return NoteEditResult::unchanged(notes, selection);
    // The returned selection is empty, because the notes it named are gone.
    return {true, std::move(after), {}, QStringLiteral("Delete Note Annotation"), 0, std::nullopt};
}
