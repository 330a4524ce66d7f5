#pragma once

#include "model/ImportedMIDIMap.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>
#include <QString>
#include <optional>

// The instrument a project names: the plugin's three 32-bit codes and its name.
struct ProjectAudioUnit {
    quint32 type = 0;
    quint32 subtype = 0;
    quint32 manufacturer = 0;
    QString name = QStringLiteral("Audio Unit Instrument");

    bool operator==(const ProjectAudioUnit &) const = default;
};

// What the "audio_unit" key says about the instrument.
enum class ProjectAudioUnitEntry {
    keepCurrent, // the key is missing: the current instrument stays
    none,        // null, not an object, or an object without the three codes
    instrument,  // `TranscriptionProject::audioUnit` names it
};

// The beat map as stored. `trimEnd` is absent when the file gives none: the
// fresh analysis' duration takes its place.
struct ProjectRhythm {
    QList<double> beats;     // ascending and distinct after reading
    double trimStart = 0;
    std::optional<double> trimEnd;
    QList<int> barStarts;    // ascending indices into `beats`
    int meterNumerator = 4;
    int meterDenominator = 4;

    bool operator==(const ProjectRhythm &) const = default;
};

// The editor's display settings. An absent optional leaves the current value.
struct ProjectEditorSettings {
    std::optional<int> quantizeGrid;
    std::optional<double> quantizeStrength;
    bool showsMIDIRoll = true;
    bool showsGutter = true;
    int controllerLaneCC = 0;

    bool operator==(const ProjectEditorSettings &) const = default;
};

// Everything a project file holds, one field per key. Paths are stored as the
// file has them (relative inside a package, absolute in a plain file);
// ProjectPaths resolves them. Optional values are written as JSON null.
struct TranscriptionProject {
    QString format = QStringLiteral("Scoreloom Project");
    int version = 2;
    std::optional<QString> sourcePath;
    std::optional<QString> midiSourcePath;
    std::optional<QString> tempoMapSourcePath;
    QList<ImportedMIDITempoEvent> midiTempoEvents;
    QList<ImportedMIDIMeterEvent> midiMeterEvents;
    QString sourceProfile = QStringLiteral("piano_ai"); // the raw value as stored
    std::optional<QString> primaryInstrument;
    std::optional<QString> instrumentModel;
    std::optional<QString> midiPreviewMode; // "original", "instrument" or "both"
    ProjectAudioUnitEntry audioUnitEntry = ProjectAudioUnitEntry::none;
    ProjectAudioUnit audioUnit;             // meaningful with `instrument` only
    std::optional<QString> audioUnitStatePath;
    double duration = 0;
    QList<MIDINotePreview> notes;
    QList<MIDINotePreview> generatedDiagnosticNotes;
    QList<PedalEvent> generatedDiagnosticPedals;
    std::optional<double> generatedDiagnosticDate; // seconds since 1970-01-01 UTC
    QList<PedalEvent> pedalEvents;
    std::optional<ProjectRhythm> rhythm;            // absent: the fresh analysis' beat map stays
    std::optional<ProjectEditorSettings> editor;    // absent: the settings stay

    bool operator==(const TranscriptionProject &) const = default;
};
