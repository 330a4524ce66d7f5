#pragma once

#include "model/ScoreloomError.h"

#include <QString>
#include <optional>
#include <variant>

// Where a project's files lie. A project is a package (a directory whose
// extension, in any case, is "scrlom") or a plain JSON file. Stored paths are
// relative to the package, or for a plain file to the folder holding it; a
// plain file may also store absolute paths. A package may not: its member
// paths must stay inside it, so that a package from elsewhere cannot make the
// application read, and copy into the package at the next save, any other file.
namespace ProjectPaths {

inline constexpr char projectFileName[] = "project.json";
inline constexpr char stateFileName[] = "AudioUnitState.plist";
inline constexpr char mediaFolder[] = "Media";
inline constexpr char midiFolder[] = "MIDI";

bool isPackage(const QString &projectPath);

// The JSON file: "project.json" inside a package, else the file itself.
QString jsonFilePath(const QString &projectPath);

// The folder relative stored paths start from.
QString baseDirectory(const QString &projectPath);

using Resolved = std::variant<QString, ScoreloomError>;

// The absolute path a stored "source_path", "midi_source_path" or
// "tempo_map_source_path" names. In a package an absolute path, or one with a
// ".." component, is refused with error 5 naming `key`.
Resolved resolve(const QString &key, const QString &stored, const QString &projectPath);

// The path "audio_unit_state_path" names: always appended to the base folder,
// even when it begins with "/". In a package a ".." component is refused
// with error 5.
Resolved resolveStatePath(const QString &stored, const QString &projectPath);

// Whether `absolutePath` lies inside `directory` (after cleaning both), and if
// so its path relative to it.
std::optional<QString> pathInside(const QString &absolutePath, const QString &directory);

// The member names of copies: "source." or "tempo-map." with the original's
// extension in lower case, or the fallback extension when it has none.
QString copyName(const QString &stem, const QString &originalPath, const QString &fallbackExtension);

} // namespace ProjectPaths
