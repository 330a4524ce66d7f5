#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Where a file handed over by the desktop or dropped on the window goes.
enum class OpenedFileKind {
    project,     // "scrlom" or "scoreloom"
    midiFile,    // "mid" or "midi"
    sourceMedia, // audio or video, by its name or, when the name says nothing, its content
    unsupported, // anything else: never analysed
};

// By the lower-cased extension first, then by the file's media type.
OpenedFileKind routeOpenedFile(const QString &path);

// The status line for a file that is not opened here: files that are no
// media. Nothing for a project, a MIDI file or a source.
std::optional<QString> openedFileRefusal(OpenedFileKind kind, const QUrl &url);
