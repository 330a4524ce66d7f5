#pragma once

#include "documents/ProjectOpening.h"
#include "model/BeatMapState.h"
#include "services/SourceProfile.h"

#include <QDateTime>
#include <QVariantMap>
#include <functional>

// What an opened project changes, handed to the controller in the order it
// must be applied. Opening has two stages: at once (profile, imported MIDI,
// instrument, preview mode, then the empty workspace or the analysis of the
// project's audio), and after that analysis (beat map, notes, generated
// transcription, pedal, editing, editor settings, the final status).
struct ProjectRestoreTarget {
    // Stage one.
    std::function<void()> cancelRunningJob; // stops a running engine job first
    std::function<void(const SourceProfile &)> setSourceProfile;
    std::function<void(const QString &)> setPrimaryInstrument;
    std::function<void(const std::optional<QString> &midi, const std::optional<QString> &tempoMap,
                       const QList<ImportedMIDITempoEvent> &, const QList<ImportedMIDIMeterEvent> &)>
        setImportedMIDI;
    std::function<void()> updateInstrumentMenuState;
    std::function<void()> closeInstrumentEditor;
    std::function<void(const QString &mode)> setPreviewMode;
    // Starts loading the instrument with the state (none: its default state);
    // false when no installed instrument matches.
    std::function<bool(const ProjectAudioUnit &, const std::optional<QVariantMap> &state)> loadInstrument;
    std::function<void()> unloadInstrument; // then rebuilds the instrument menu
    // The project has audio: remember the project, then analyse the audio.
    std::function<void(const QString &sourcePath)> analyseSource;
    // The project has none: reset the workspace and show `status`.
    std::function<void(const QString &status)> openEmpty;

    // Stage two.
    std::function<void(const BeatMapState &)> applyBeatMap;
    std::function<void(const QList<MIDINotePreview> &)> loadNotes;
    std::function<void(const QList<MIDINotePreview> &, const QList<PedalEvent> &, const std::optional<QDateTime> &)>
        setGeneratedTranscription;
    std::function<void(const QList<PedalEvent> &)> setPedalEvents;
    std::function<void()> enableProjectAnnotationEditing;
    std::function<void(const ProjectEditorSettings &)> applyEditorSettings;
    std::function<void()> applyVisibility;
    std::function<void(const QString &status)> finishRestore;
};

// The project waiting for its analysis, with a notice about the instrument
// that the final status line carries.
struct PendingProject {
    TranscriptionProject project;
    std::optional<QString> instrumentNotice;

    bool operator==(const PendingProject &) const = default;
};

namespace ProjectRestore {

// Applies stage one. Returns the pending project when the project has audio
// (the controller keeps it until its analysis succeeds, and drops it when
// that analysis is refused or fails), none for an empty project.
std::optional<PendingProject> applyAtOnce(const OpenedProject &opened, const ProjectRestoreTarget &target);

// Applies stage two after an analysis of `analysisDuration` seconds.
void applyAfterAnalysis(const PendingProject &pending, double analysisDuration, const ProjectRestoreTarget &target);

// The pedal lane's order: by time, then by id.
QList<PedalEvent> sortedPedalEvents(QList<PedalEvent> events);

} // namespace ProjectRestore
