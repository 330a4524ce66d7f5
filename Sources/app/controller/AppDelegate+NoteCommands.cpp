// The controller's note commands: each checks the selection, runs a note edit
// of the roll's document and words its outcome in the status line.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditMerging.h"
#include "pianoroll/NoteEditSelection.h"
#include "pianoroll/NoteValueParsing.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QMessageBox>

namespace {

// Keeps a beat the notes already sit on from being found again because of rounding. With the
// anchor at 2.0000000004 and a beat at 2.0, a move to the previous beat skips that beat and goes
// to the one before it.
constexpr double beatSearchMargin = 1e-6;

// Zero takes the plural form as well; only a count of exactly one gives an empty suffix.
QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

// A modal alert with one text field: Apply or Cancel.
std::optional<QString> SCORELOOMAppDelegate::askForNoteValue(const NoteValuePrompt &prompt)
{
    // When this hook is set it replaces the dialog entirely, and an empty answer from it means the
    // same to the callers as Cancel.
    if (noteValuePrompt)
        return noteValuePrompt(prompt);
    QMessageBox alert(window.data());
    alert.setText(prompt.message);
    alert.setInformativeText(prompt.informativeText);
    // The alert is the field's parent and lives on the stack, so both go when this method returns;
    // the text is handed back as a copy.
    auto *field = new QLineEdit(prompt.initialText, &alert);
    field->setFixedSize(180, 24);
    alert.layout()->addWidget(field);
    QPushButton *apply = alert.addButton(QStringLiteral("Apply"), QMessageBox::AcceptRole);
    alert.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(apply);
    alert.exec();
    // Anything but Apply, such as Escape or closing the alert, counts as cancelling.
    if (alert.clickedButton() != static_cast<QAbstractButton *>(apply))
        return std::nullopt;
    return field->text();
}

// The common last step of the note commands: it puts an edit's selection and notes in place and
// then tells the roll's handlers. False means that nothing was touched, and callers use it to
// choose their status text. The change handler writes a status line of its own, so a command that
// wants its own wording must set it after this call.
bool SCORELOOMAppDelegate::commitNoteEdit(const NoteEditResult &result)
{
    if (!result.changed)
        return false;
    // A copy, because setNotes replaces the document's list and the change handler needs the notes
    // from before the edit to register it.
    const QList<MIDINotePreview> before = document().notes();
    pianoRoll->selectedAnnotationIDs = result.selection;
    // The command's result goes in exactly as it is: no tidying of a load.
    document().setNotes(result.notes);
    // By now the roll and the document both hold the new state, which projectNotesChanged relies
    // on.
    if (pianoRoll->onAnnotationChange)
        pianoRoll->onAnnotationChange(before, result.notes, result.actionName);
    // With the project's handlers installed, this moves the playhead to the given time unless
    // playback is active.
    if (result.selectionTime && pianoRoll->onAnnotationSelection)
        pianoRoll->onAnnotationSelection(*result.selectionTime);
    return true;
}

// The limits an edit has to respect. The duration stays empty until there is an analysis snapshot,
// so edits must cope without an end of audio.
RollEditingState SCORELOOMAppDelegate::rollEditingState() const
{
    return {pianoRoll->annotationMode, pianoRoll->interactionEnabled,
            waveform->snapshot() ? std::optional<double>(waveform->snapshot()->duration) : std::nullopt};
}

bool SCORELOOMAppDelegate::moveSelectedNotesToAdjacentBeat(int direction)
{
    const QList<MIDINotePreview> &notes = document().notes();
    const QSet<QString> &selection = pianoRoll->selectedAnnotationIDs;
    const std::optional<double> anchor = selectedNoteAnchorTime(notes, selection);
    if (!anchor)
        return false;
    const QList<double> &beats = waveform->beats();
    if (beats.isEmpty()) {
        status->setStringValue(QStringLiteral("No beat markers are available"));
        return true;
    }
    const bool previous = direction < 0;
    std::optional<double> target;
    if (previous) {
        // The scan runs backwards and stops at its first hit, so it finds the nearest earlier beat
        // as long as the beats are in ascending order. The forward scan below depends on the same
        // order.
        for (qsizetype i = beats.size() - 1; i >= 0 && !target; --i) {
            if (beats[i] < *anchor - beatSearchMargin)
                target = beats[i];
        }
    } else {
        for (qsizetype i = 0; i < beats.size() && !target; ++i) {
            if (beats[i] > *anchor + beatSearchMargin)
                target = beats[i];
        }
    }
    if (!target) {
        status->setStringValue(previous ? QStringLiteral("No previous beat marker")
                                        : QStringLiteral("No next beat marker"));
        return true;
    }
    const NoteMove move{*target - *anchor, 0,
                        previous ? QStringLiteral("Move Notes to Previous Beat")
                                 : QStringLiteral("Move Notes to Next Beat")};
    // Counted before the commit, because `selection` refers to the roll's own set, which
    // commitNoteEdit overwrites.
    const qsizetype selected = selection.size();
    if (!commitNoteEdit(moveSelectedAnnotations(notes, selection, move, rollEditingState())))
        return true;
    // The commit may have moved the playhead through the selection handler, so the view follows
    // only afterwards.
    waveform->centerEditCursorIfOffscreen();
    status->setStringValue(QStringLiteral("Moved selected note") + plural(selected)
                           + (previous ? QStringLiteral(" to previous beat") : QStringLiteral(" to next beat")));
    return true;
}

void SCORELOOMAppDelegate::splitSelectedNotesAtPlayhead()
{
    const QSet<QString> selection = pianoRoll->selectedAnnotationIDs;
    if (selection.isEmpty()) {
        status->setStringValue(QStringLiteral("Select one or more MIDI notes before splitting"));
        return;
    }
    const NoteEditResult result = divideSelectedNotes(document().notes(), selection, waveform->playhead());
    // The menu check wants 0.02 seconds of note on both sides of the playhead: for a note from
    // 1.00 to 1.50, a playhead at 1.01 does not qualify. This text answers a call that still
    // splits nothing.
    if (!commitNoteEdit(result) || result.count < 1) {
        status->setStringValue(QStringLiteral("Place the playhead inside a selected note, away from its edges"));
        return;
    }
    status->setStringValue(QStringLiteral("Split %1 selected MIDI note%2 at the playhead")
                               .arg(result.count)
                               .arg(plural(result.count)));
}

void SCORELOOMAppDelegate::unifySelectedNotes()
{
    const QSet<QString> selection = pianoRoll->selectedAnnotationIDs;
    if (selection.size() < 2) {
        status->setStringValue(QStringLiteral("Select at least two MIDI notes before unifying"));
        return;
    }
    const NoteEditResult result = unifySelectedNotesByPitch(document().notes(), selection);
    // The argument is evaluated first, so the commit and its handler's status line come before
    // this text, which therefore is the one that stays.
    status->setStringValue(commitNoteEdit(result) && result.count > 0
                               ? QStringLiteral("Unified selected same-pitch notes into consolidated notes")
                               : QStringLiteral("The selection has no same-pitch notes to unify"));
}

void SCORELOOMAppDelegate::removeSelectedNoteOverlaps()
{
    const QSet<QString> selection = pianoRoll->selectedAnnotationIDs;
    if (selection.size() < 2) {
        status->setStringValue(QStringLiteral("Select at least two MIDI notes before removing overlaps"));
        return;
    }
    // The leading :: is needed: inside this method the plain name finds the method itself, which
    // takes no arguments.
    const NoteEditResult result = ::removeSelectedNoteOverlaps(document().notes(), selection);
    if (!commitNoteEdit(result) || result.count < 1) {
        status->setStringValue(QStringLiteral("The selected MIDI notes do not overlap"));
        return;
    }
    status->setStringValue(
        QStringLiteral("Removed %1 selected MIDI-note overlap%2").arg(result.count).arg(plural(result.count)));
}

void SCORELOOMAppDelegate::setSelectedNoteDuration()
{
    if (pianoRoll->selectedAnnotationIDs.isEmpty()) {
        status->setStringValue(QStringLiteral("Select one or more MIDI notes first"));
        return;
    }
    const std::optional<QString> text = askForNoteValue(
        {QStringLiteral("Set Selected Note Duration"),
         QStringLiteral("Enter a duration in seconds. Notes stop before the next note of the same pitch."),
         QStringLiteral("0.250")});
    const std::optional<double> duration = text ? parsePositiveDecimal(*text) : std::nullopt;
    // Cancel and text that does not parse end here alike, with the notes and the status line left
    // as they were.
    if (!duration)
        return;
    // The notes and the selection are read after the prompt has closed, so the edit works on their
    // state at that moment and not on the one from before the dialog.
    const NoteEditResult result = setSelectedDuration(document().notes(), pianoRoll->selectedAnnotationIDs,
                                                      *duration, rollEditingState().audioDuration);
    status->setStringValue(commitNoteEdit(result)
                               ? QStringLiteral("Set selected note duration to ")
                                     + QString::asprintf("%.3f", *duration) + QStringLiteral(" seconds")
                               : QStringLiteral("Selected note durations were unchanged"));
}

void SCORELOOMAppDelegate::setSelectedNoteVelocity()
{
    if (pianoRoll->selectedAnnotationIDs.isEmpty()) {
        status->setStringValue(QStringLiteral("Select one or more MIDI notes first"));
        return;
    }
    const std::optional<QString> text =
        askForNoteValue({QStringLiteral("Set Selected Note Velocity"),
                         QStringLiteral("Enter a MIDI velocity from 1 to 127."), QStringLiteral("96")});
    // The lower bound is 1 because MIDI reads a note-on with velocity 0 as a note-off.
    const std::optional<int> velocity = text ? parseWholeNumber(*text, 1, 127) : std::nullopt;
    if (!velocity)
        return;
    const NoteEditResult result =
        setSelectedVelocity(document().notes(), pianoRoll->selectedAnnotationIDs, *velocity);
    status->setStringValue(commitNoteEdit(result)
                               ? QStringLiteral("Set selected note velocity to ") + QString::number(*velocity)
                               : QStringLiteral("Selected note velocities were unchanged"));
}
