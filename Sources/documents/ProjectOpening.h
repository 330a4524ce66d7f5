#pragma once

#include "documents/ProjectModel.h"
#include "model/ScoreloomError.h"

#include <QString>
#include <optional>
#include <variant>

// A project read from disk with its stored paths resolved and checked. Nothing
// of the running work has changed yet: a failure at any point leaves the open
// project as it was.
struct OpenedProject {
    QString projectPath; // the package directory or the plain file, as opened
    TranscriptionProject project;
    std::optional<QString> sourcePath;   // none: an empty project
    std::optional<QString> midiPath;
    std::optional<QString> tempoMapPath; // the MIDI file when the project names no other
    std::optional<QString> statePath;

    bool operator==(const OpenedProject &) const = default;
};

namespace ProjectOpening {

using Outcome = std::variant<OpenedProject, ScoreloomError>;

// Reads the project at `projectPath`. Errors, all in "Scoreloom.Project": 3
// when the file cannot be read, 4 when it is not JSON, 1 when it is not a
// project, 5 when a package's path leaves the package, and 2 when the
// source audio it names is not a file.
Outcome open(const QString &projectPath);

// The same from the project file's bytes, without reading the disk except to
// test that the source audio exists.
Outcome fromBytes(const QString &projectPath, const QByteArray &bytes);

} // namespace ProjectOpening
