/*
 * Applies an opened project to the running application through the callbacks of
 * ProjectRestoreTarget. applyAtOnce() sets the profile, imported MIDI and instrument, then either
 * opens an empty workspace or starts the analysis of the source audio. In the second case the
 * caller keeps the returned PendingProject and passes it to applyAfterAnalysis(), which lays the
 * stored beat map, notes and pedal over the fresh analysis. The callbacks are called without a
 * test for empty ones, so they must be set beforehand.
 */
#include "documents/ProjectRestore.h"

#include "documents/ProjectInstrumentState.h"
#include "documents/ProjectProfiles.h"
#include "documents/ProjectRhythmRepair.h"
#include "model/NumericConversion.h"


#include <algorithm>

namespace {

const QString notInstalledNotice = QStringLiteral("Project Audio Unit is not installed · using original audio");

QString withNotice(QString status, const std::optional<QString> &notice)
{
    if (notice)
        status += QStringLiteral(" · ") + *notice;
    return status;
}

// Returns the notice for the final status line, if any.
std::optional<QString> restoreInstrument(const OpenedProject &opened, const ProjectRestoreTarget &target)
{
    const TranscriptionProject &project = opened.project;
    target.closeInstrumentEditor();
    // Set before the instrument is looked at, so that the branches ending without one can override
    // it with "original".
    if (project.midiPreviewMode)
        target.setPreviewMode(*project.midiPreviewMode);
    switch (project.audioUnitEntry) {
    case ProjectAudioUnitEntry::keepCurrent:
        return std::nullopt;
    case ProjectAudioUnitEntry::none:
        target.unloadInstrument();
        target.setPreviewMode(QStringLiteral("original"));
        return std::nullopt;
    case ProjectAudioUnitEntry::instrument:
        break;
    }
    std::optional<QVariantMap> state;
    if (opened.statePath)
        state = ProjectInstrumentState::readFile(*opened.statePath);
    if (target.loadInstrument(project.audioUnit, state))
        return std::nullopt;
    // Unloads whatever was loaded before, so that a project naming a missing instrument does not
    // go on with the previous one.
    target.unloadInstrument();
    target.setPreviewMode(QStringLiteral("original"));
    return notInstalledNotice;
}

} // namespace

namespace ProjectRestore {

QList<PedalEvent> sortedPedalEvents(QList<PedalEvent> events)
{
    std::stable_sort(events.begin(), events.end(), [](const PedalEvent &a, const PedalEvent &b) {
        // Equal times fall back to the id, so the order does not depend on how the events were
        // stored.
        if (a.time != b.time)
            return a.time < b.time;
        return a.id < b.id;
    });
    return events;
}

std::optional<PendingProject> applyAtOnce(const OpenedProject &opened, const ProjectRestoreTarget &target)
{
    const TranscriptionProject &project = opened.project;
    target.cancelRunningJob();
    const SourceProfile profile = ProjectProfiles::openedProfile(project.sourceProfile);
    target.setSourceProfile(profile);
    // The fallback is the title of the opened profile, not of the stored one: a stored "guitar"
    // without an instrument name gets the title of piano.
    const QString primaryInstrument = project.primaryInstrument.value_or(profile.title());
    target.setPrimaryInstrument(primaryInstrument);
    target.setImportedMIDI(opened.midiPath, opened.tempoMapPath, project.midiTempoEvents, project.midiMeterEvents);
    target.updateInstrumentMenuState();
    const std::optional<QString> notice = restoreInstrument(opened, target);

    if (!opened.sourcePath) {
        target.openEmpty(withNotice(QStringLiteral("Empty ") + primaryInstrument
                                        + QStringLiteral(" project opened · record or import audio to begin"),
                                    notice));
        return std::nullopt;
    }
    target.analyseSource(*opened.sourcePath);
    // Holds its own copy of the project, since `opened` belongs to the caller and the analysis may
    // outlast it.
    return PendingProject{project, notice};
}

void applyAfterAnalysis(const PendingProject &pending, double analysisDuration, const ProjectRestoreTarget &target)
{
    const TranscriptionProject &project = pending.project;
    if (project.rhythm)
        target.applyBeatMap(ProjectRhythmRepair::beatMapForAnalysis(*project.rhythm, analysisDuration));
    target.loadNotes(project.notes);
    std::optional<QDateTime> date;
    // Seconds become whole milliseconds, so 1.5 gives 1500; the conversion saturates because the
    // stored number may be too large for the integer.
    if (project.generatedDiagnosticDate)
        date = QDateTime::fromMSecsSinceEpoch(
            numeric::saturatingTruncate(*project.generatedDiagnosticDate * 1000.0), Qt::UTC);
    target.setGeneratedTranscription(project.generatedDiagnosticNotes, project.generatedDiagnosticPedals, date);
    target.setPedalEvents(sortedPedalEvents(project.pedalEvents));
    target.enableProjectAnnotationEditing();
    if (project.editor)
        target.applyEditorSettings(*project.editor);
    // Comes after the editor settings, which carry the roll and gutter flags, and runs even when
    // the project stores none.
    target.applyVisibility();
    target.finishRestore(withNotice(QStringLiteral("Transcription restored · ") + QString::number(project.notes.size())
                                        + QStringLiteral(" MIDI notes"),
                                    pending.instrumentNotice));
}

} // namespace ProjectRestore
