// Project documents: opening a project with its restore in two stages, and
// writing the workspace as a project.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "documents/ProjectOpening.h"
#include "documents/ProjectRestore.h"
#include "documents/ProjectProfiles.h"
#include "documents/ProjectWriter.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QFileInfo>
#include <algorithm>
#include <QMainWindow>

void SCORELOOMAppDelegate::loadTranscriptionProject(const QUrl &project)
{
    const ProjectOpening::Outcome outcome = ProjectOpening::open(project.toLocalFile());
    if (const auto *error = std::get_if<ScoreloomError>(&outcome)) {
        // Nothing of the open workspace has changed.
        status->setStringValue(QStringLiteral("Could not open transcription · ") + error->message);
        return;
    }
    openedProjectURL_ = project;
    pendingTranscriptionProject = ProjectRestore::applyAtOnce(std::get<OpenedProject>(outcome), restoreTarget());
}

ProjectRestoreTarget SCORELOOMAppDelegate::restoreTarget()
{
    ProjectRestoreTarget target;
    target.cancelRunningJob = [this] {
        if (engine->isBusy())
            cancelAnalysis();
    };
    target.setSourceProfile = [this](const SourceProfile &profile) { selectedSourceProfileValue = profile; };
    target.setPrimaryInstrument = [this](const QString &instrument) { projectPrimaryInstrument = instrument; };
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
    target.setPreviewMode = [](const QString &) {};
    // No instrument host runs yet, so no installed instrument can match.
    target.loadInstrument = [](const ProjectAudioUnit &, const std::optional<QVariantMap> &) { return false; };
    target.unloadInstrument = [] {};
    target.analyseSource = [this](const QString &sourcePath) {
        transcriptionProjectURL = openedProjectURL_;
        rememberRecentProject(openedProjectURL_);
        showProjectInWindow(openedProjectURL_);
        status->setStringValue(QStringLiteral("Opening project · loading saved audio and MIDI…"));
        analyze(QUrl::fromLocalFile(sourcePath), false, true, false, false);
    };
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

    target.applyBeatMap = [this](const BeatMapState &state) {
        waveform->apply(state);
        meter->setText(meterText());
        updateCounters(waveform->playhead());
    };
    target.loadNotes = [this](const QList<MIDINotePreview> &notes) {
        pianoRoll->selectedAnnotationIDs.clear();
        pianoRoll->setNotes(loadedAnnotationNotes(notes));
    };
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
        showsMIDIRoll = settings.showsMIDIRoll;
        showsMIDIKeyboardLegend = settings.showsGutter;
        selectedControllerLaneCC = settings.controllerLaneCC;
    };
    target.applyVisibility = [this] {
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

void SCORELOOMAppDelegate::restorePendingTranscriptionProject()
{
    if (!pendingTranscriptionProject || !waveform->snapshot())
        return;
    const PendingProject pending = *std::exchange(pendingTranscriptionProject, std::nullopt);
    ProjectRestore::applyAfterAnalysis(pending, waveform->snapshot()->duration, restoreTarget());
}

std::optional<ScoreloomError> SCORELOOMAppDelegate::writeTranscriptionProject(const QUrl &target)
{
    if (sourceURL.isEmpty() || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Load audio before saving a transcription"));
        return std::nullopt;
    }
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
    if (generatedDiagnosticDate)
        project.generatedDiagnosticDate = double(generatedDiagnosticDate->toMSecsSinceEpoch()) / 1000;
    const BeatMapState &map = document().beatMap();
    ProjectRhythm rhythm;
    rhythm.beats = map.beats;
    rhythm.trimStart = map.trimStart;
    rhythm.trimEnd = map.trimEnd;
    rhythm.barStarts = QList<int>(map.barStarts.begin(), map.barStarts.end());
    std::sort(rhythm.barStarts.begin(), rhythm.barStarts.end());
    rhythm.meterNumerator = map.meterNumerator;
    rhythm.meterDenominator = map.meterDenominator;
    project.rhythm = rhythm;
    project.editor = ProjectEditorSettings{std::nullopt, std::nullopt, showsMIDIRoll, showsMIDIKeyboardLegend,
                                           selectedControllerLaneCC};
    input.sourcePath = sourceURL.toLocalFile();
    input.effectiveSourcePath = effectiveSourceURL().toLocalFile();
    input.effectiveSourceOffset = effectiveSourceOffset;
    if (!importedMIDIURL.isEmpty())
        input.importedMIDIPath = importedMIDIURL.toLocalFile();
    if (!importedTempoMapURL.isEmpty())
        input.importedTempoMapPath = importedTempoMapURL.toLocalFile();

    const ProjectWriter::Outcome outcome = ProjectWriter::save(target.toLocalFile(), input);
    if (const auto *error = std::get_if<ScoreloomError>(&outcome)) {
        status->setStringValue(QStringLiteral("Could not save transcription · ") + error->message);
        return *error;
    }
    const ProjectSaveResult &result = std::get<ProjectSaveResult>(outcome);
    importedMIDIURL = result.importedMIDIPath ? QUrl::fromLocalFile(*result.importedMIDIPath) : QUrl();
    importedTempoMapURL = result.importedTempoMapPath ? QUrl::fromLocalFile(*result.importedTempoMapPath) : QUrl();
    transcriptionProjectURL = target;
    rememberRecentProject(target);
    showProjectInWindow(target);
    status->setStringValue(result.copyFailure
                               ? QStringLiteral("Saved project with external audio reference · ")
                                     + result.copyFailure->message
                               : QStringLiteral("Saved project · ") + QFileInfo(target.toLocalFile()).fileName());
    return std::nullopt;
}
