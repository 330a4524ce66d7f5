#pragma once

#include "documents/ProjectModel.h"
#include "model/ScoreloomError.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <variant>

// What a save needs besides the project's own values.
struct ProjectSaveInput {
    // Every key but the four paths, which the writer fills in.
    TranscriptionProject project;
    QString sourcePath;          // the source the work was opened or imported from
    QString effectiveSourcePath; // the working audio: normalised, else trimmed, else the source
    // Where time 0 of the working audio lies in the source (the sum of the
    // processed trims' starts); the beat map, notes and pedal are on the
    // working audio's axis.
    double effectiveSourceOffset = 0;
    std::optional<QString> importedMIDIPath;
    std::optional<QString> importedTempoMapPath;
    // The instrument's full state; none without an instrument unit.
    std::optional<QVariantMap> instrumentState;
};

struct ProjectSaveResult {
    TranscriptionProject written;
    // The imported files after the save: their package copies when they were
    // put in place, else unchanged.
    std::optional<QString> importedMIDIPath;
    std::optional<QString> importedTempoMapPath;
    // Set when a copy into the package failed and the project was saved with
    // references to the files as they are ("Saved project with external audio
    // reference · " + its message).
    std::optional<ScoreloomError> copyFailure;
};

// The file operations of a save, in the order they run.
enum class ProjectSaveStep {
    createPackage,
    createMedia,
    copySource,      // into a temporary member beside the copy it replaces
    createMIDI,
    copyMIDI,
    copyTempoMap,
    replaceSource,   // renames the temporary member over the copy
    replaceMIDI,
    replaceTempoMap,
    writeState,
    writeProject,
};

// For tests: what happens at a step. `fail` makes the step report a failure
// and the save goes on as it would after a real one; `stop` ends the save at
// once, leaving the files as they are, as a killed process would.
enum class ProjectSaveFault { none, fail, stop };
using ProjectSaveFaults = std::function<ProjectSaveFault(ProjectSaveStep)>;

namespace ProjectWriter {

using Outcome = std::variant<ProjectSaveResult, ScoreloomError>;

// Saves to `target`: a package when its extension is "scrlom", else one plain
// JSON file with absolute paths and no instrument state. In a package every
// copy is made under a temporary name and renamed over the old copy only once
// it is complete, and "project.json" is written last, so the previous package
// stays openable whenever the save ends. Returns error 6 when the project
// file cannot be written, or when a failed copy would leave a reference to a
// file outside the package.
Outcome save(const QString &target, const ProjectSaveInput &input, const ProjectSaveFaults &faults = {});

// Writes a new project's package: the directory, the instrument state when
// there is one, and "project.json" without the generated transcription. A
// failure to create the directory or write the project file is returned.
std::optional<ScoreloomError> createEmptyPackage(const QString &target, const TranscriptionProject &project,
                                                 const std::optional<QVariantMap> &instrumentState);

} // namespace ProjectWriter
