// The small note edits that the keys and the note menu share: velocity steps,
// note-on and note-off nudges, block nudges and deletion of the selection.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/PianoRollView.h"

namespace {

// Only the sign comes from delta; the amount is fixed text, so it fits steps of 0.01 seconds. A
// delta of -0.01 gives the typographic minus and "10 ms", and zero counts as plus.
QString signedMilliseconds(double delta)
{
    return (delta < 0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + QStringLiteral("10 ms");
}

} // namespace

// True means that at least one change was committed; an empty selection and an edit without effect
// both give false, each with its own message.
bool SCORELOOMAppDelegate::adjustSelectedVelocities(int step)
{
    const QSet<QString> &selection = pianoRoll->selectedAnnotationIDs;
    if (selection.isEmpty()) {
        status->setStringValue(QStringLiteral("Select one or more MIDI notes before adjusting velocity"));
        return false;
    }
    // Has to be taken before the commit, which replaces the set that `selection` refers to.
    const qsizetype selected = selection.size();
    // The :: picks the free function that computes the edit; without it the name would mean this
    // method.
    if (!commitNoteEdit(::adjustSelectedVelocities(document().notes(), selection, step))) {
        status->setStringValue(QStringLiteral("Selected note velocity is already at its limit"));
        return false;
    }
    status->setStringValue(QStringLiteral("Adjusted selected note velocit%1 by %2")
                               .arg(selected == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                               .arg(step));
    return true;
}

bool SCORELOOMAppDelegate::adjustSelectedNoteStarts(double delta)
{
    return adjustSelectedNoteEdge(true, delta);
}

bool SCORELOOMAppDelegate::adjustSelectedNoteEnds(double delta)
{
    return adjustSelectedNoteEdge(false, delta);
}

// Shared body of the note-on and note-off nudges, which differ in the edit they run and in the
// word shown in the status line.
bool SCORELOOMAppDelegate::adjustSelectedNoteEdge(bool start, double delta)
{
    const QSet<QString> &selection = pianoRoll->selectedAnnotationIDs;
    if (selection.isEmpty()) {
        status->setStringValue(QStringLiteral("Select one or more MIDI notes first"));
        return false;
    }
    const QString edge = start ? QStringLiteral("note-on") : QStringLiteral("note-off");
    // Used by the note-off edit only, where the end of the audio matters; it is empty while there
    // is no analysis snapshot.
    const std::optional<double> duration =
        waveform->snapshot() ? std::optional<double>(waveform->snapshot()->duration) : std::nullopt;
    const QList<MIDINotePreview> &notes = document().notes();
    if (!commitNoteEdit(start ? ::adjustSelectedNoteStarts(notes, selection, delta)
                              : ::adjustSelectedNoteEnds(notes, selection, delta, duration))) {
        status->setStringValue(QStringLiteral("Selected %1 cannot move farther in that direction").arg(edge));
        return false;
    }
    status->setStringValue(QStringLiteral("Adjusted selected %1 position by ").arg(edge) + signedMilliseconds(delta));
    return true;
}

// An empty selection has no check of its own here: if the edit reports no change, the same "cannot
// move farther" text appears. On success the change handler's status line, built from actionName,
// is left standing.
bool SCORELOOMAppDelegate::nudgeSelectedNotes(double timeDelta, int pitchDelta, const QString &actionName)
{
    const NoteMove move{timeDelta, pitchDelta, actionName};
    if (commitNoteEdit(
            moveSelectedAnnotations(document().notes(), pianoRoll->selectedAnnotationIDs, move, rollEditingState())))
        return true;
    status->setStringValue(QStringLiteral("Selected MIDI note cannot move farther in that direction"));
    return false;
}

// Sets no status text itself, so after a deletion the change handler's line remains, and when
// nothing was deleted the old text does.
bool SCORELOOMAppDelegate::deleteSelectedNotes()
{
    return commitNoteEdit(
        deleteSelectedAnnotation(document().notes(), pianoRoll->selectedAnnotationIDs, rollEditingState()));
}
