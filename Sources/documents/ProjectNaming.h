#pragma once

#include <QString>

// Names a project takes in the file system and in the window.
namespace ProjectNaming {

// The title of a window that shows no project.
inline const QString untitledWindowTitle = QStringLiteral("Scoreloom — Audio-to-MIDI Transcriber");

// `path` when its extension, lower-cased, is "scrlom"; otherwise `path` with
// ".scrlom" appended ("Song.txt" becomes "Song.txt.scrlom").
QString withPackageExtension(const QString &path);

// "Scoreloom — " and the project's file name without its last extension.
QString windowTitle(const QString &projectPath);

// The name a Save As panel suggests for the work on `sourcePath`.
QString suggestedPackageName(const QString &sourcePath);

} // namespace ProjectNaming
