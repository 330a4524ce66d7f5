// The project as a whole: new, open, open recent, save, save as, start from
// scratch, the recent list, and files handed over by the desktop.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/RecentProjectsMenu.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/ToolButton.h"
#include "app/controller/ControllerWidgets.h"
#include "documents/OpenedFileRouting.h"
#include "documents/ProjectNaming.h"
#include "documents/ProjectProfiles.h"
#include "documents/ProjectWriter.h"
#include "documents/RecentProjects.h"
#include "documents/SourceImportPreparation.h"
#include "model/EditDocument.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "services/EngineClient.h"

#include <QComboBox>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>

namespace {

const QString busyText = QStringLiteral("Wait for the current process to finish");

} // namespace

// True means the caller may go on and replace the workspace. Without a window or a modified mark
// nothing is asked.
bool SCORELOOMAppDelegate::resolveUnsavedEdits(const QString &message)
{
    if (!window || !window->isWindowModified())
        return true;
    switch (projectPrompts.askToSaveChanges(message)) {
    case ProjectPrompts::UnsavedChangesAnswer::save:
        // The save returns no result, so the mark serves as one: writeTranscriptionProject clears
        // it, through showProjectInWindow, only after a successful write.
        saveTranscriptionProject();
        // A cancelled panel or a failed write keeps the mark: the edits stay.
        return !window->isWindowModified();
    // Nothing is thrown away yet, and the mark stays. If the user discards and then cancels the
    // panel in newProject, the edits are still there and still marked.
    case ProjectPrompts::UnsavedChangesAnswer::discard:
        return true;
    case ProjectPrompts::UnsavedChangesAnswer::cancel:
        break;
    }
    return false;
}

// True when nothing exists at the path or the user agrees to replace it. Callers add the package
// extension first, so the question concerns the name that will really be written.
bool SCORELOOMAppDelegate::confirmReplacingPackage(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    const QString name = QFileInfo(path).fileName();
    return projectPrompts.confirm({QStringLiteral("“") + name + QStringLiteral("” already exists. Replace it?"),
                                   QStringLiteral("The project saved there will be replaced."),
                                   QStringLiteral("Replace")});
}

// An empty address stands for a workspace without a project and gives the untitled window title.
void SCORELOOMAppDelegate::showProjectInWindow(const QUrl &project)
{
    if (!window)
        return;
    const QString path = project.toLocalFile();
    window->setWindowFilePath(path);
    // Qt shows its modified mark in place of "[*]"; without this placeholder the title could not
    // show unsaved edits.
    window->setWindowTitle((project.isEmpty() ? ProjectNaming::untitledWindowTitle : ProjectNaming::windowTitle(path))
                           + QStringLiteral("[*]"));
    // Since this drops the mark, call it only once the workspace has been saved, loaded or reset,
    // or its edits have been dealt with.
    window->setWindowModified(false);
}

// All questions come first, then the package is written, and only then is the workspace reset.
// Cancelling or a failed write therefore leaves the current work in place.
void SCORELOOMAppDelegate::newProject()
{
    // The second question is asked only if the first was not cancelled.
    if (!resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before creating a new project?"))
        || !resolveUnsavedEdits(QStringLiteral("Save changes before creating a new project?")))
        return;
    const auto choice = projectPrompts.chooseNewProject(projectPrimaryInstrument);
    if (!choice || choice->path.isEmpty())
        return;
    const QString path = ProjectNaming::withPackageExtension(choice->path);
    const QString instrument = choice->instrument.isEmpty() ? QStringLiteral("Other") : choice->instrument;
    if (!confirmReplacingPackage(path))
        return;

    TranscriptionProject empty;
    empty.sourceProfile = selectedSourceProfileValue.rawValue();
    empty.primaryInstrument = instrument;
    empty.instrumentModel = ProjectProfiles::instrumentModelIdentifier(selectedSourceProfileValue);
    empty.midiPreviewMode = QStringLiteral("original");
    // No beats, no bar starts and a 4/4 meter, which agrees with the texts resetWorkspace puts in
    // the fields.
    empty.rhythm = ProjectRhythm{{}, 0, 0.0, {}, 4, 4};
    // Grid and strength stay absent, so opening this project later keeps the values then in use;
    // see applyEditorSettings in restoreTarget.
    empty.editor = ProjectEditorSettings{std::nullopt, std::nullopt, true, true, selectedControllerLaneCC};
    if (const auto error = ProjectWriter::createEmptyPackage(path, empty, std::nullopt)) {
        status->setStringValue(QStringLiteral("Could not create project · ") + error->message);
        projectPrompts.showError(QStringLiteral("Could Not Create Project"), error->message);
        return;
    }

    const QUrl package = QUrl::fromLocalFile(path);
    // Makes the package the target of Save, so the next Save writes there without a panel. It
    // leaves the window title and mark alone, hence showProjectInWindow below.
    resetWorkspace(package);
    projectPrimaryInstrument = instrument;
    rememberRecentProject(package);
    showProjectInWindow(package);
    status->setStringValue(QStringLiteral("New ") + instrument
                           + QStringLiteral(" project · choose a converter model when transcribing"));
    waveform->setFocus(Qt::OtherFocusReason);
}

// The confirmation takes the place of the question about unsaved changes; only annotation progress
// is offered for saving.
void SCORELOOMAppDelegate::startFromScratch()
{
    if (!projectPrompts.confirm({QStringLiteral("Start From Scratch?"),
                                 QStringLiteral("This clears all source audio, MIDI notes, controller events, and beat "
                                                "edits from the current workspace. Your original files will not be "
                                                "deleted."),
                                 QStringLiteral("Clear Audio and MIDI")})
        || !resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before starting from scratch?")))
        return;
    // Done before the reset, so that a download still under way does not bring its audio into the
    // emptied workspace.
    importPreparation_->abandonPendingDownload();
    // With an empty address the workspace has no project, and the next Save asks for a place.
    resetWorkspace({});
    showProjectInWindow({});
    waveform->setFocus(Qt::OtherFocusReason);
    status->setStringValue(QStringLiteral("Started from scratch · drop audio or record when ready"));
}

// Empties the workspace without asking anything, so callers must have settled unsaved work before.
// The address given becomes the target of Save; the window title and modified mark are left to the
// caller.
void SCORELOOMAppDelegate::resetWorkspace(const QUrl &project)
{
    stopRecording(false);
    // A running job ends before its source is forgotten, as its result would belong to the old
    // audio.
    if (engine->isBusy())
        cancelAnalysis();
    leaveAnnotationMode();
    removeNormalizedSource();
    removeEditedSource();
    // Clearing these addresses only makes the workspace forget the files; it deletes nothing on
    // disk.
    sourceURL.clear();
    audioSaveURL.clear();
    exportedMIDIURL.clear();
    importedMIDIURL.clear();
    importedTempoMapURL.clear();
    importedMIDITempoEvents.clear();
    importedMIDIMeterEvents.clear();
    transcriptionProjectURL = project;
    // Otherwise the rest of an opened project would be applied to the next audio analysed.
    pendingTranscriptionProject.reset();
    generatedDiagnosticNotes.clear();
    generatedDiagnosticPedals.clear();
    generatedDiagnosticDate.reset();

    // Without a snapshot, saving is refused until audio has been loaded again.
    waveform->setSnapshot(std::nullopt);
    document().setBeatMap(BeatMapState{}, EditDocument::Change::loaded);
    waveform->setAnalyzing(false);
    waveform->setEmptyPrompt(SourceImportPreparation::emptyPrompt);
    waveform->update();

    pianoRoll->selectedAnnotationIDs.clear();
    pianoRoll->setNotes({});
    // The roll and its divider follow the user's setting, while the velocity and pedal lanes are
    // hidden in either case because their content is gone.
    setPlacedViewVisible(pianoRoll, showsMIDIRoll);
    setPlacedViewVisible(velocityLane, false);
    document().setPedalEvents({}, EditDocument::Change::loaded);
    pedalLane->update();
    setPlacedViewVisible(pedalLane, false);
    setPlacedViewVisible(editorDivider, showsMIDIRoll);
    // The gutter keeps its own copy of the lane height, so hiding the lane does not change it; it
    // is set to zero by hand.
    editorGutter->velocityLaneHeight = 0;
    editorGutter->update();
    setPlacedViewVisible(dragMIDIButton, false);
    setPlacedViewVisible(progress, false);
    setPlacedViewVisible(cancel, false);

    // The fields are given the position and tempo of an empty workspace directly: bar 1, beat 1,
    // time zero, 60 and 4/4.
    barField->setText(QStringLiteral("1"));
    beatField->setText(QStringLiteral("1"));
    clock->setText(QStringLiteral("00:00:00"));
    tempo->setText(QStringLiteral("60"));
    meter->setText(QStringLiteral("4/4"));
    setPlacedViewVisible(controllerLanePicker, false);
    updateInstrumentMenuState();
    // Comes last, so that no step above can leave an entry that would undo into the old workspace.
    clearUndoHistory();
}

void SCORELOOMAppDelegate::saveTranscriptionProject()
{
    if (transcriptionProjectURL.isEmpty()) {
        saveTranscriptionProjectAs();
        return;
    }
    writeTranscriptionProject(transcriptionProjectURL);
}

// Checks for audio before the panel opens, though writeTranscriptionProject checks again, so the
// user is not asked for a place when there is nothing to save.
void SCORELOOMAppDelegate::saveTranscriptionProjectAs()
{
    if (sourceURL.isEmpty() || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Load audio before saving a transcription"));
        return;
    }
    const auto chosen =
        projectPrompts.chooseSaveLocation(ProjectNaming::suggestedPackageName(sourceURL.toLocalFile()));
    // A cancelled panel and an empty path are treated alike: nothing is written.
    if (!chosen || chosen->isEmpty())
        return;
    const QString path = ProjectNaming::withPackageExtension(*chosen);
    if (!confirmReplacingPackage(path))
        return;
    // The project moves to the new place only once it has been written there.
    writeTranscriptionProject(QUrl::fromLocalFile(path));
}

void SCORELOOMAppDelegate::openTranscriptionProject()
{
    ProjectPrompts::OpenRequest request;
    request.title = QStringLiteral("Open Scoreloom Project");
    request.nameFilters = {QStringLiteral("Scoreloom projects (*.scrlom *.scoreloom *.json)")};
    request.projects = true;
    if (const auto chosen = projectPrompts.chooseFileToOpen(request))
        openProjectFile(QUrl::fromLocalFile(*chosen));
}

// The value comes from a menu entry; one that does not hold a string is ignored.
void SCORELOOMAppDelegate::openRecentTranscription(const QVariant &representedObject)
{
    if (representedObject.typeId() != QMetaType::QString)
        return;
    openProjectFile(QUrl::fromLocalFile(representedObject.toString()));
}

// The open panel, the recent list and files from the desktop all pass through here, so the busy
// check and the questions about unsaved work apply to each.
void SCORELOOMAppDelegate::openProjectFile(const QUrl &project)
{
    if (engine->isBusy()) {
        // The project's audio could not be analysed until the job ends.
        status->setStringValue(busyText);
        return;
    }
    if (!resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before opening a project?"))
        || !resolveUnsavedEdits(QStringLiteral("Save changes before opening another project?")))
        return;
    // If the file cannot be read, the workspace stays as it was, including edits the user chose to
    // discard.
    loadTranscriptionProject(project);
}

// The list is read from the settings, updated and written back, and the menu is rebuilt at once so
// that it shows the same entries.
void SCORELOOMAppDelegate::rememberRecentProject(const QUrl &project)
{
    QSettings settings;
    RecentProjects::write(settings, RecentProjects::remembered(RecentProjects::read(settings), project.toLocalFile()));
    rebuildRecentProjectsMenu();
}

void SCORELOOMAppDelegate::clearRecentTranscriptions()
{
    QSettings settings;
    RecentProjects::clear(settings);
    rebuildRecentProjectsMenu();
}

void SCORELOOMAppDelegate::rebuildRecentProjectsMenu()
{
    // Projects may be remembered before the menu exists; the settings hold the list until it can
    // be filled.
    if (!recentProjectsMenu)
        return;
    // The menu entries keep these callbacks, which do nothing once the delegate is gone.
    const QPointer<SCORELOOMAppDelegate> weak(this);
    fillRecentProjectsMenu(
        *recentProjectsMenu, RecentProjects::read(QSettings()),
        [weak](const QVariant &data) {
            if (weak)
                weak->openRecentTranscription(data);
        },
        [weak] {
            if (weak)
                weak->clearRecentTranscriptions();
        });
}

// The kind of file decides which import or open takes over. An unsupported file changes nothing
// but the status, and that only if there is a refusal text.
void SCORELOOMAppDelegate::openFileFromDesktop(const QUrl &file)
{
    switch (routeOpenedFile(file.toLocalFile())) {
    case OpenedFileKind::project:
        openProjectFile(file);
        return;
    case OpenedFileKind::midiFile:
        importMIDIFile(file);
        return;
    case OpenedFileKind::sourceMedia:
        importSourceFile(file);
        return;
    case OpenedFileKind::unsupported:
        if (const auto refusal = openedFileRefusal(OpenedFileKind::unsupported, file))
            status->setStringValue(*refusal);
        return;
    }
}

// A new source is a new document: the next Save asks where it goes.
void SCORELOOMAppDelegate::forgetProjectForNewSource()
{
    // Only the link is dropped; the saved package stays on disk. With the address empty,
    // saveTranscriptionProject turns to Save As.
    transcriptionProjectURL.clear();
    // This also clears the modified mark, so unsaved edits have to be settled before the call.
    showProjectInWindow({});
}
