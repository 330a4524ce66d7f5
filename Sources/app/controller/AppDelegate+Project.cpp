// Project documents: opening a project with its restore in two stages, and
// writing the workspace as a project.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "audio/AUInstrumentHost.h"
#include "documents/ProjectOpening.h"
#include "documents/ProjectRestore.h"
#include "documents/ProjectProfiles.h"
#include "documents/ProjectWriter.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <QMainWindow>

// Opening has two stages. The file is read first, and only a successful read may touch the
// workspace. applyAtOnce then works through the callbacks of restoreTarget and returns what has to
// wait for the audio, which restorePendingTranscriptionProject applies later. Questions about
// unsaved edits are asked before this, in openProjectFile.
void SCORELOOMAppDelegate::loadTranscriptionProject(const QUrl &project)
{
    const ProjectOpening::Outcome outcome = ProjectOpening::open(project.toLocalFile());
    if (const auto *error = std::get_if<ScoreloomError>(&outcome)) {
        // Nothing of the open workspace has changed.
        status->setStringValue(QStringLiteral("Could not open transcription · ") + error->message);
        return;
    }
    // Recording and annotation mode belong to the workspace being replaced, so both end before the
    // callbacks start to change its contents.
    stopRecording(false);
    leaveAnnotationMode();
    // Must be set before applyAtOnce: analyseSource and openEmpty receive no project address and
    // read it from this member.
    openedProjectURL_ = project;
    // The assignment also replaces a restore still pending from an earlier open, so that one
    // cannot land on this project's audio.
    pendingTranscriptionProject = ProjectRestore::applyAtOnce(std::get<OpenedProject>(outcome), restoreTarget());
}

// Builds the callbacks through which ProjectRestore changes the workspace; each stage asks for a
// new set. The lambdas hold a plain this, so a target must not be kept beyond the life of the
// delegate.
ProjectRestoreTarget SCORELOOMAppDelegate::restoreTarget()
{
    ProjectRestoreTarget target;
    target.cancelRunningJob = [this] {
        if (engine->isBusy())
            cancelAnalysis();
    };
    target.setSourceProfile = [this](const SourceProfile &profile) { selectedSourceProfileValue = profile; };
    target.setPrimaryInstrument = [this](const QString &instrument) { projectPrimaryInstrument = instrument; };
    // An absent path becomes an empty address, which writeTranscriptionProject reads as no
    // imported file. A project without MIDI thus also clears what the previous one had imported.
    target.setImportedMIDI = [this](const std::optional<QString> &midi, const std::optional<QString> &tempoMap,
                                    const QList<ImportedMIDITempoEvent> &tempos,
                                    const QList<ImportedMIDIMeterEvent> &meters) {
        importedMIDIURL = midi ? QUrl::fromLocalFile(*midi) : QUrl();
        importedTempoMapURL = tempoMap ? QUrl::fromLocalFile(*tempoMap) : QUrl();
        importedMIDITempoEvents = tempos;
        importedMIDIMeterEvents = meters;
    };
    target.updateInstrumentMenuState = [this] { updateInstrumentMenuState(); };
    target.closeInstrumentEditor = [] {};
    // A mode name that is not recognised falls back to the original preview instead of failing the
    // restore.
    target.setPreviewMode = [this](const QString &mode) {
        setMIDIPreviewPlaybackMode(
            MIDIPreviewPlaybackModes::fromRawValue(mode).value_or(MIDIPreviewPlaybackMode::original));
    };
    // The answer says only whether a load was started; its outcome arrives later in the callback
    // of restoreProjectInstrument.
    target.loadInstrument = [this](const ProjectAudioUnit &unit, const std::optional<QVariantMap> &state) {
        return restoreProjectInstrument(unit, state);
    };
    target.unloadInstrument = [this] {
        if (hasAUInstrumentHost())
            auInstrumentHost().unload();
    };
    // The project becomes the target of Save here or in openEmpty, not when it is read. The status
    // is set before analyze so that it cannot cover a message set by analyze itself.
    target.analyseSource = [this](const QString &sourcePath) {
        transcriptionProjectURL = openedProjectURL_;
        rememberRecentProject(openedProjectURL_);
        showProjectInWindow(openedProjectURL_);
        status->setStringValue(QStringLiteral("Opening project · loading saved audio and MIDI…"));
        analyze(QUrl::fromLocalFile(sourcePath), false, true, false, false);
    };
    // The counterpart of analyseSource that starts no analysis: it empties the views itself.
    // showProjectInWindow follows the emptying, so the modified mark is off at the end whatever
    // the steps before it did.
    target.openEmpty = [this](const QString &text) {
        transcriptionProjectURL = openedProjectURL_;
        clearUndoHistory();
        waveform->setSnapshot(std::nullopt);
        pianoRoll->setNotes({});
        document().setPedalEvents({}, EditDocument::Change::loaded);
        rememberRecentProject(openedProjectURL_);
        showProjectInWindow(openedProjectURL_);
        status->setStringValue(text);
    };

    // The map goes into the waveform first; the meter text and the counters at the current
    // playhead are refreshed after it.
    target.applyBeatMap = [this](const BeatMapState &state) {
        waveform->apply(state);
        meter->setText(meterText());
        updateCounters(waveform->playhead());
    };
    // The selection holds IDs of the notes about to be replaced, so it is emptied before the new
    // ones go in.
    target.loadNotes = [this](const QList<MIDINotePreview> &notes) {
        pianoRoll->selectedAnnotationIDs.clear();
        pianoRoll->setNotes(loadedAnnotationNotes(notes));
    };
    // The generated result is kept apart from the editable notes and pedals, and
    // writeTranscriptionProject saves it in fields of its own.
    target.setGeneratedTranscription = [this](const QList<MIDINotePreview> &notes, const QList<PedalEvent> &pedal,
                                              const std::optional<QDateTime> &date) {
        generatedDiagnosticNotes = notes;
        generatedDiagnosticPedals = pedal;
        generatedDiagnosticDate = date;
    };
    target.setPedalEvents = [this](const QList<PedalEvent> &events) {
        document().setPedalEvents(events, EditDocument::Change::loaded);
    };
    target.enableProjectAnnotationEditing = [this] { enableProjectAnnotationEditing(); };
    target.applyEditorSettings = [this](const ProjectEditorSettings &settings) {
        // An absent grid or strength leaves the current one.
        if (settings.quantizeGrid)
            quantizeGrid = settings.quantizeGrid;
        if (settings.quantizeStrength)
            quantizeStrength = *settings.quantizeStrength;
        // These three are taken over unconditionally. They are only stored here; applyVisibility
        // brings the two flags to the views.
        showsMIDIRoll = settings.showsMIDIRoll;
        showsMIDIKeyboardLegend = settings.showsGutter;
        selectedControllerLaneCC = settings.controllerLaneCC;
    };
    target.applyVisibility = [this] {
        // A Qt widget without a parent would open as a window of its own when made visible, so the
        // roll is left alone until it has been placed.
        if (pianoRoll->parentWidget())
            pianoRoll->setVisible(showsMIDIRoll);
        applyMIDIKeyboardLegendVisibility();
    };
    target.finishRestore = [this](const QString &text) {
        waveform->setAnalyzing(false);
        status->setStringValue(text);
    };
    return target;
}

// The second stage of opening. With no snapshot yet it returns and leaves the pending part in
// place, so a later call can still apply it.
void SCORELOOMAppDelegate::restorePendingTranscriptionProject()
{
    if (!pendingTranscriptionProject || !waveform->snapshot())
        return;
    // The member is emptied before the callbacks run, so the pending part is applied once: a
    // second analysis in a row finds nothing and returns above.
    const PendingProject pending = *std::exchange(pendingTranscriptionProject, std::nullopt);
    ProjectRestore::applyAfterAnalysis(pending, waveform->snapshot()->duration, restoreTarget());
}

// Starts loading the project's instrument with its state; false when no
// installed instrument is the one the project names.
bool SCORELOOMAppDelegate::restoreProjectInstrument(const ProjectAudioUnit &unit,
                                                    const std::optional<QVariantMap> &state)
{
    const AUInstrumentIdentity identity{unit.type, unit.subtype, unit.manufacturer, unit.name};
    const QList<InstrumentComponent> installed = AUInstrumentHost::availableComponents();
    // The three component codes decide the match. The name is not compared, so an instrument
    // listed under another name is still found.
    const auto match = std::find_if(installed.begin(), installed.end(), [&](const InstrumentComponent &component) {
        const AUInstrumentIdentity candidate = AUInstrumentIdentity::of(component);
        return candidate.componentType == identity.componentType
               && candidate.componentSubType == identity.componentSubType
               && candidate.componentManufacturer == identity.componentManufacturer;
    });
    if (match == installed.end())
        return false;
    // The load may report after the delegate is gone; the guarded pointer is then null and the
    // callback does nothing.
    const QPointer<SCORELOOMAppDelegate> weak(this);
    auInstrumentHost().load(*match, state, [weak](const AUInstrumentHost::LoadResult &result) {
        if (!weak)
            return;
        // A failed load can no longer change the return value, so it is handled here: the preview
        // goes back to original and the reason is shown.
        if (const auto *error = std::get_if<ScoreloomError>(&result)) {
            weak->setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::original);
            weak->status->setStringValue(QStringLiteral("Could not restore Audio Unit · ") + error->message);
            return;
        }
        // Stored only after a successful load, so a failure leaves the previously remembered
        // instrument in the settings.
        QSettings().setValue(QStringLiteral("selectedAudioUnitInstrument"),
                             std::get<AUInstrumentIdentity>(result).dictionary());
    });
    return true;
}

// Returns an error only when the write itself failed. With no audio loaded it also returns
// nothing, so an empty result does not prove that a file was written; the window's modified mark
// tells that.
std::optional<ScoreloomError> SCORELOOMAppDelegate::writeTranscriptionProject(const QUrl &target)
{
    if (sourceURL.isEmpty() || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Load audio before saving a transcription"));
        return std::nullopt;
    }
    // Runs before any document content is read, so that what it persists can be part of this save.
    persistCurrentAnnotationInMemory();
    ProjectSaveInput input;
    TranscriptionProject &project = input.project;
    project.sourceProfile = selectedSourceProfileValue.rawValue();
    project.primaryInstrument = projectPrimaryInstrument;
    project.instrumentModel = ProjectProfiles::instrumentModelIdentifier(selectedSourceProfileValue);
    project.midiTempoEvents = importedMIDITempoEvents;
    project.midiMeterEvents = importedMIDIMeterEvents;
    project.duration = waveform->snapshot()->duration;
    project.notes = document().notes();
    project.pedalEvents = document().pedalEvents();
    project.generatedDiagnosticNotes = generatedDiagnosticNotes;
    project.generatedDiagnosticPedals = generatedDiagnosticPedals;
    // Stored as seconds with the milliseconds as a fraction: 1500 ms becomes 1.5. Converting to
    // double before dividing keeps that fraction.
    if (generatedDiagnosticDate)
        project.generatedDiagnosticDate = double(generatedDiagnosticDate->toMSecsSinceEpoch()) / 1000;
    const BeatMapState &map = document().beatMap();
    ProjectRhythm rhythm;
    rhythm.beats = map.beats;
    rhythm.trimStart = map.trimStart;
    rhythm.trimEnd = map.trimEnd;
    // Sorted so that the saved list ascends whatever order the container gives: 8, 0, 4 is written
    // as 0, 4, 8.
    rhythm.barStarts = QList<int>(map.barStarts.begin(), map.barStarts.end());
    std::sort(rhythm.barStarts.begin(), rhythm.barStarts.end());
    rhythm.meterNumerator = map.meterNumerator;
    rhythm.meterDenominator = map.meterDenominator;
    project.rhythm = rhythm;
    project.editor = ProjectEditorSettings{quantizeGrid, quantizeStrength, showsMIDIRoll, showsMIDIKeyboardLegend,
                                           selectedControllerLaneCC};
    // The instrument and its state are saved together or not at all; both need a host with a
    // selected instrument.
    if (hasAUInstrumentHost()) {
        if (const std::optional<AUInstrumentIdentity> &identity = auInstrumentHost().selectedIdentity()) {
            project.audioUnitEntry = ProjectAudioUnitEntry::instrument;
            project.audioUnit = {identity->componentType, identity->componentSubType,
                                 identity->componentManufacturer, identity->name};
            input.instrumentState = auInstrumentHost().fullState();
        }
    }
    project.midiPreviewMode = MIDIPreviewPlaybackModes::rawValue(midiPreviewPlaybackMode);
    // The writer gets both the source and the audio actually worked on, which may be a normalised
    // or trimmed copy, with that copy's offset.
    input.sourcePath = sourceURL.toLocalFile();
    input.effectiveSourcePath = effectiveSourceURL().toLocalFile();
    input.effectiveSourceOffset = effectiveSourceOffset;
    if (!importedMIDIURL.isEmpty())
        input.importedMIDIPath = importedMIDIURL.toLocalFile();
    if (!importedTempoMapURL.isEmpty())
        input.importedTempoMapPath = importedTempoMapURL.toLocalFile();

    // Up to here only the input was filled. A failed write returns before the project address, the
    // recent list or the window changes.
    const ProjectWriter::Outcome outcome = ProjectWriter::save(target.toLocalFile(), input);
    if (const auto *error = std::get_if<ScoreloomError>(&outcome)) {
        status->setStringValue(QStringLiteral("Could not save transcription · ") + error->message);
        return *error;
    }
    const ProjectSaveResult &result = std::get<ProjectSaveResult>(outcome);
    // From now on the imported files are those the writer reports, so the next save reads them
    // from there; a path it does not report clears the member.
    importedMIDIURL = result.importedMIDIPath ? QUrl::fromLocalFile(*result.importedMIDIPath) : QUrl();
    importedTempoMapURL = result.importedTempoMapPath ? QUrl::fromLocalFile(*result.importedTempoMapPath) : QUrl();
    // This is what moves the workspace to a new place after Save As.
    transcriptionProjectURL = target;
    rememberRecentProject(target);
    showProjectInWindow(target);
    // A copy failure is not a failed save: the project exists but refers to audio outside it, so
    // the message says so and no error is returned.
    status->setStringValue(result.copyFailure
                               ? QStringLiteral("Saved project with external audio reference · ")
                                     + result.copyFailure->message
                               : QStringLiteral("Saved project · ") + QFileInfo(target.toLocalFile()).fileName());
    return std::nullopt;
}
