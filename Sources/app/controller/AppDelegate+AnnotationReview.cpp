// Annotation review: a manifest of clips opened, each clip loaded into the
// ordinary editors, stepped through, nudged and saved back into the manifest.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/AnnotationManifestPanel.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SidebarToggleButton.h"
#include "app/controller/ControllerWidgets.h"
#include "documents/AnnotationClip.h"
#include "documents/AnnotationManifest.h"
#include "documents/AnnotationPaths.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QAction>
#include <QFileInfo>
#include <QMainWindow>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>

namespace {

const QString busyText = QStringLiteral("Wait for the current process to finish");

// Decides both the pitch set that openAnnotationReview gives the piano roll and the colour legend
// in the status line of presentAnnotationNotes.
bool reviewsPianoModel(const SourceProfile &profile)
{
    const QString model = profile.rawValue();
    return model == QLatin1String("piano_ai") || model == QLatin1String("piano_ai_132");
}

} // namespace

// Reads the new manifest in full before any review state is replaced. A cancelled panel, a
// cancelled prompt or an unreadable manifest therefore leaves the current review in place.
void SCORELOOMAppDelegate::openAnnotationReview()
{
    // The first clip could not be loaded, and the running job's result would
    // be taken for the clip's.
    if (engine->isBusy()) {
        status->setStringValue(busyText);
        return;
    }
    const QString chosen = chooseAnnotationManifest ? chooseAnnotationManifest() : chooseAnnotationManifestInPanel();
    if (chosen.isEmpty())
        return;
    // Asked after the choice of file, so that cancelling the panel raises no prompt. The review is
    // settled first and the ordinary edits second, and a refusal of either stops the opening.
    if (!resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before opening another review?"))
        || !resolveUnsavedEdits(QStringLiteral("Save changes before opening an annotation review?")))
        return;
    const QString path = AnnotationManifest::manifestPath(chosen);
    auto read = AnnotationManifest::read(path);
    if (const auto *error = std::get_if<ScoreloomError>(&read)) {
        status->setStringValue(QStringLiteral("Could not open annotation review · ") + error->message);
        return;
    }

    // Kept as an absolute path because annotationManifestFolder derives the base folder for the
    // clips' paths from it.
    annotationManifestURL = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    annotationClips = std::get<QList<QJsonObject>>(std::move(read));
    annotationClipIndex = 0;
    annotationClipPresented_ = false;
    // Reset here and not in loadAnnotationClip, which stepping also uses: unsaved work on one clip
    // has to stay flagged while another is loaded.
    annotationReviewUnsaved_ = false;
    clearUndoHistory();
    // The first clip sets the source profile and the pitch set for the whole review; stepping to
    // another clip does not choose them again.
    selectedSourceProfileValue = AnnotationManifest::reviewProfile(annotationClips.first());
    pianoRoll->annotationPitches = reviewsPianoModel(selectedSourceProfileValue)
                                       ? PianoRollView::melodicAnnotationPitches()
                                       : PianoRollView::defaultAnnotationPitches();
    updateInstrumentMenuState();
    loadAnnotationClip(0);
}

QString SCORELOOMAppDelegate::chooseAnnotationManifestInPanel()
{
    return chooseAnnotationManifestPath(window);
}

// Base folder for the audio, beats and MIDI paths of the clips. It needs annotationManifestURL to
// be set, so it is meaningful only during a review.
QString SCORELOOMAppDelegate::annotationManifestFolder() const
{
    return QFileInfo(annotationManifestURL.toLocalFile()).absolutePath();
}

// Starts a clip but does not show it: the index moves, the editing callbacks are connected and the
// audio goes to analyze. The notes appear when presentAnnotationNotes runs. An index out of range,
// a busy engine or a clip without audio returns with nothing changed. The clip left behind is not
// stored here, so callers persist it first.
void SCORELOOMAppDelegate::loadAnnotationClip(int index)
{
    if (index < 0 || index >= annotationClips.size() || engine->isBusy())
        return;
    const std::optional<QString> audio = AnnotationPaths::audio(annotationClips.at(index));
    if (!audio)
        return;

    annotationClipIndex = index;
    // From here until presentAnnotationNotes the editors do not belong to this clip. With the flag
    // down, persistCurrentAnnotationInMemory cannot write the previous clip's notes into the new
    // one.
    annotationClipPresented_ = false;
    // The undo steps belong to the previous clip's notes. Clearing them also loses the stack's
    // unsaved state, which is why stepAnnotationClip copies that into annotationReviewUnsaved_
    // beforehand.
    clearUndoHistory();
    // Every note gets its id now, so that keys the editors do not know stay
    // with it when it is written back.
    QJsonObject &clip = annotationClips[index];
    // A clip without this key is left without it, so that loading alone adds nothing to the
    // manifest data.
    const QString annotationsKey = QStringLiteral("annotations");
    if (clip.contains(annotationsKey))
        clip.insert(annotationsKey, AnnotationClip::identified(clip.value(annotationsKey)));

    pianoRoll->annotationMode = true;
    // The piano roll keeps these callbacks, so they hold a guarded pointer that turns null if the
    // delegate is destroyed first.
    const QPointer<SCORELOOMAppDelegate> weak(this);
    pianoRoll->onAnnotationChange = [weak](const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                                           const QString &name) {
        if (weak)
            weak->annotationNotesChanged(before, after, name);
    };
    pianoRoll->onAnnotationSelection = [weak](double seconds) {
        if (weak)
            weak->noteSelectionMoved(seconds);
    };
    analyze(QUrl::fromLocalFile(AnnotationPaths::resolved(*audio, annotationManifestFolder())), true, true, true,
            false);
}

// Second half of loading: fills the waveform and the piano roll from the clip and then raises
// annotationClipPresented_, which lets the persist, edit and nudge methods act on the clip.
void SCORELOOMAppDelegate::presentAnnotationNotes()
{
    if (!annotationClipIndex || *annotationClipIndex < 0 || *annotationClipIndex >= annotationClips.size())
        return;
    const int index = *annotationClipIndex;
    const QJsonObject &clip = annotationClips.at(index);
    // A clip without a usable rhythm leaves the waveform's present beat map standing. The meter
    // text is read after the map is applied, so that it shows the clip's meter.
    if (const std::optional<BeatMapState> rhythm = AnnotationClip::rhythm(clip)) {
        waveform->apply(*rhythm);
        meter->setText(meterText());
    }
    // The clip's notes are shown in time order, as the review steps through them.
    pianoRoll->setNotes(loadedAnnotationNotes(AnnotationClip::notes(clip.value(QLatin1String("annotations")))));
    // The document takes the notes back from the piano roll, so both hold the same order. They are
    // marked as loaded, not as an edit.
    document().setNotes(pianoRoll->orderedNotes(), EditDocument::Change::loaded);
    // Raised only after the document holds this clip's notes, since persisting any earlier would
    // overwrite the clip with old ones.
    annotationClipPresented_ = true;

    setPlacedViewVisible(pianoRoll, showsMIDIRoll);
    setPlacedViewVisible(editorDivider, showsMIDIRoll);
    updateControllerLaneVisibility();
    if (midiRollButton)
        midiRollButton->setActiveAppearance(showsMIDIRoll);
    applyMIDIKeyboardLegendVisibility();
    waveform->setAnalyzing(false);
    waveform->update();

    QString text = QStringLiteral("Annotation %1/%2").arg(index + 1).arg(annotationClips.size());
    // Only a JSON true counts; a missing key or a value of another type shows the clip as not
    // approved.
    if (clip.value(QLatin1String("approved")) == QJsonValue(true))
        text += QStringLiteral(" · APPROVED");
    text += reviewsPianoModel(selectedSourceProfileValue)
                ? QStringLiteral(" · purple prediction · blue edited")
                : QStringLiteral(" · green agreement · orange v8 · purple v9 · blue edited");
    status->setStringValue(text);
}

// Copies the document's notes and beat map into the current clip, in memory only. Saving,
// approving and stepping call it first because annotationClips, not the document, is what gets
// written to the manifest.
void SCORELOOMAppDelegate::persistCurrentAnnotationInMemory()
{
    // Until a clip is shown the editors still hold the previous clip.
    if (!annotationClipIndex || !annotationClipPresented_ || *annotationClipIndex < 0
        || *annotationClipIndex >= annotationClips.size())
        return;
    QJsonObject &clip = annotationClips[*annotationClipIndex];
    const QString annotationsKey = QStringLiteral("annotations");
    const QString rhythmKey = QStringLiteral("rhythm_annotation");
    // The clip's earlier value is passed along with the edited notes, so that what the editors do
    // not know can be carried over. The rhythm below is handled in the same way.
    clip.insert(annotationsKey, AnnotationClip::annotations(document().notes(), clip.value(annotationsKey)));
    clip.insert(rhythmKey, AnnotationClip::rhythmAnnotation(document().beatMap(), clip.value(rhythmKey)));
}

// The order matters: persisting does nothing once the flag is down. Lowering it afterwards keeps
// whatever the editors hold during the analysis out of the clip until it is presented again.
void SCORELOOMAppDelegate::keepAnnotationClipThroughAnalysis()
{
    persistCurrentAnnotationInMemory();
    annotationClipPresented_ = false;
}

void SCORELOOMAppDelegate::previousAnnotationClip()
{
    stepAnnotationClip(-1);
}

void SCORELOOMAppDelegate::nextAnnotationClip()
{
    stepAnnotationClip(1);
}

// At either end the same clip is loaded again.
void SCORELOOMAppDelegate::stepAnnotationClip(int direction)
{
    // With no review open there is no index to step from, and the command does nothing.
    if (!annotationClipIndex)
        return;
    // With five clips, a step forward from index 4 gives 5 and is clamped back to 4; a step back
    // from 0 stays at 0.
    const int index = std::clamp(*annotationClipIndex + direction, 0, int(annotationClips.size()) - 1);
    // Taken before loadAnnotationClip clears the undo stack. Edits known only to the stack would
    // otherwise stop counting as unsaved after the step.
    annotationReviewUnsaved_ = hasUnsavedAnnotationReview();
    // Done before the busy check, so the edits reach the clip in memory even when the step itself
    // is refused.
    persistCurrentAnnotationInMemory();
    if (engine->isBusy()) {
        status->setStringValue(busyText);
        return;
    }
    loadAnnotationClip(index);
}

// Called by the piano roll after an edit, with the notes on both sides of it so that the edit can
// be registered for undo. A changed clip loses its approval and must be approved again.
void SCORELOOMAppDelegate::annotationNotesChanged(const QList<MIDINotePreview> &before,
                                                  const QList<MIDINotePreview> &after, const QString &name)
{
    if (annotationClipIndex && annotationClipPresented_ && *annotationClipIndex < annotationClips.size()) {
        annotationClips[*annotationClipIndex].insert(QStringLiteral("approved"), false);
        annotationReviewUnsaved_ = true;
    }
    registerAnnotationEdit(before, after, name);
    status->setStringValue(QStringLiteral("Annotation edited · save progress or approve when correct"));
    refreshAUPreviewAfterEdit();
}

// Counterpart of annotationNotesChanged for the beat map. It withdraws the approval and flags the
// review, but registers no undo step of its own.
void SCORELOOMAppDelegate::annotationRhythmEdited()
{
    if (!annotationClipIndex || !annotationClipPresented_ || *annotationClipIndex < 0
        || *annotationClipIndex >= annotationClips.size())
        return;
    annotationClips[*annotationClipIndex].insert(QStringLiteral("approved"), false);
    annotationReviewUnsaved_ = true;
    status->setStringValue(QStringLiteral("Rhythm annotation edited · save progress or approve when correct"));
}

// Shifts all notes of the clip by the action's data, a signed number of milliseconds. A negative
// value moves them earlier.
void SCORELOOMAppDelegate::nudgeAnnotationAlignment(const QAction *item)
{
    if (!item || !annotationClipIndex || !annotationClipPresented_ || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Open an annotation review before adjusting alignment"));
        return;
    }
    const int tag = item->data().toInt();
    // Note times are in seconds, so a tag of -30 becomes an offset of -0.03.
    const double offset = tag / 1000.0;
    const double duration = waveform->snapshot()->duration;

    // The untouched copy is what the undo step goes back to.
    const QList<MIDINotePreview> before = document().notes();
    QList<MIDINotePreview> shifted = before;
    for (MIDINotePreview &note : shifted) {
        const double length = note.end - note.start;
        // The length is kept and the note held inside the audio. In 10 s of audio, a note from 9.9
        // to 10.0 moved by 0.03 stays at 9.9, and one starting at 0.01 moved by -0.03 starts at 0.
        // The outer limit of zero also decides for a note longer than the audio. Notes stopped at
        // an edge move less than the rest, so a nudge back does not always restore them; Undo
        // does.
        note.start = std::max(std::min(note.start + offset, duration - length), 0.0);
        note.end = note.start + length;
        note.annotationStatus = QStringLiteral("edited");
    }
    pianoRoll->setNotes(shifted);
    registerAnnotationEdit(before, shifted, QStringLiteral("Align MIDI Notes"));
    if (*annotationClipIndex < annotationClips.size())
        annotationClips[*annotationClipIndex].insert(QStringLiteral("approved"), false);
    annotationReviewUnsaved_ = true;
    status->setStringValue(QStringLiteral("MIDI alignment ") + (tag < 0 ? QStringLiteral("earlier") : QStringLiteral("later"))
                           + QStringLiteral(" by ") + QString::number(std::abs(tag))
                           + QStringLiteral(" ms · save when confirmed"));
}

// Writes the whole list of clips, not just the current one, so edits made to clips stepped past
// earlier are saved too.
void SCORELOOMAppDelegate::saveAnnotationProgress()
{
    if (!annotationClipIndex || annotationManifestURL.isEmpty()) {
        status->setStringValue(QStringLiteral("Open an annotation review before saving annotation progress"));
        return;
    }
    persistCurrentAnnotationInMemory();
    // A failed write returns before the flag and the stack are reset, so the review still counts
    // as unsaved and can be saved again.
    if (const auto error = AnnotationManifest::write(annotationManifestURL.toLocalFile(), annotationClips)) {
        status->setStringValue(QStringLiteral("Could not save annotation progress · ") + error->message);
        return;
    }
    annotationReviewUnsaved_ = false;
    if (QUndoStack *stack = undoManager())
        stack->setClean();
    status->setStringValue(QStringLiteral("Annotation progress saved · clip remains unapproved"));
}

// Drops the review without asking or saving, so unsaved work has to be settled before this is
// called. The callbacks are removed as well, so that later edits in the piano roll are no longer
// reported as annotation edits.
void SCORELOOMAppDelegate::leaveAnnotationMode()
{
    annotationManifestURL.clear();
    annotationClips.clear();
    annotationClipIndex.reset();
    annotationClipPresented_ = false;
    annotationReviewUnsaved_ = false;
    pianoRoll->annotationMode = false;
    pianoRoll->onAnnotationChange = nullptr;
    pianoRoll->onAnnotationSelection = nullptr;
}

// Two sources are joined: the flag, which survives a change of clip, and the undo stack, which
// knows only the edits since it was last cleared or marked clean.
bool SCORELOOMAppDelegate::hasUnsavedAnnotationReview() const
{
    if (!annotationClipIndex)
        return false;
    if (annotationReviewUnsaved_)
        return true;
    // This const method only looks for a stack that is a direct child of the window; finding none
    // means there are no edits to report.
    const QUndoStack *stack = window ? window->findChild<QUndoStack *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return stack && !stack->isClean();
}

// Returns true when the caller may go on and replace the review, false when it must stop.
bool SCORELOOMAppDelegate::resolveUnsavedAnnotationReview(const QString &message)
{
    if (!hasUnsavedAnnotationReview())
        return true;
    switch (projectPrompts.askToSaveChanges(message)) {
    case ProjectPrompts::UnsavedChangesAnswer::save:
        saveAnnotationProgress();
        // saveAnnotationProgress returns nothing, so its success is read from the state it leaves:
        // a failed write keeps the review unsaved and the caller stops.
        return !hasUnsavedAnnotationReview();
    case ProjectPrompts::UnsavedChangesAnswer::discard:
        // Nothing is reset on discard; the caller that goes on replaces the review state itself.
        return true;
    case ProjectPrompts::UnsavedChangesAnswer::cancel:
        break;
    }
    return false;
}

QList<MenuRow> SCORELOOMAppDelegate::annotationReviewMenuRows()
{
    // Wraps a method without arguments as a menu handler that ignores the action it is given. The
    // nudge rows do not use it because their method needs the action.
    const auto command = [this](void (SCORELOOMAppDelegate::*method)()) {
        return [this, method](QAction &) { (this->*method)(); };
    };
    QList<MenuRow> rows{
        menuItem("Open Annotation Review…", "openAnnotationReview", {}, command(&SCORELOOMAppDelegate::openAnnotationReview)),
        menuItem("Previous Clip", "previousAnnotationClip", {}, command(&SCORELOOMAppDelegate::previousAnnotationClip)),
        menuItem("Next Clip", "nextAnnotationClip", {}, command(&SCORELOOMAppDelegate::nextAnnotationClip)),
    };
    MenuRow separator;
    separator.kind = MenuRow::Kind::separator;
    rows.append(separator);
    for (const int shift : {-30, -10, -5, 5, 10, 30}) {
        MenuRow row = menuItem("", "nudgeAnnotationAlignment:", {},
                               [this](QAction &item) { nudgeAnnotationAlignment(&item); });
        // The sign picks the wording and the number is shown without it: -30 gives "Move MIDI
        // Earlier by 30 ms".
        row.title = (shift < 0 ? QStringLiteral("Move MIDI Earlier by %1 ms") : QStringLiteral("Move MIDI Later by %1 ms"))
                        .arg(std::abs(shift));
        // The signed shift in milliseconds, the form nudgeAnnotationAlignment expects to find in
        // the action's data.
        row.tag = shift;
        rows.append(row);
    }
    rows.append(separator);
    rows.append(menuItem("Save Annotation Progress", "saveAnnotationProgress", {},
                         command(&SCORELOOMAppDelegate::saveAnnotationProgress)));
    rows.append(menuItem("Approve Clip", "approveAnnotationClip", {}, command(&SCORELOOMAppDelegate::approveAnnotationClip)));
    return rows;
}
