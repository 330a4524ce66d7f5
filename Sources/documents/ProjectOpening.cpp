/*
 * Turns a project path into an OpenedProject or the first error met. open() reads the JSON file
 * and hands its bytes to fromBytes(), which parses them, resolves the stored paths against the
 * project path and last tests the source audio on disk. The result is gathered in a local value,
 * so an error returns before the caller gets any part of the project.
 */
#include "documents/ProjectOpening.h"

#include "documents/ProjectErrors.h"
#include "documents/ProjectJSONReader.h"
#include "documents/ProjectPaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Resolves an optional stored path into `out`; returns the error of a refused one.
std::optional<ScoreloomError> resolveInto(std::optional<QString> &out, const char *key,
                                          const std::optional<QString> &stored, const QString &projectPath)
{
    // An absent path is no error: `out` simply stays empty.
    if (!stored)
        return std::nullopt;
    ProjectPaths::Resolved resolved = ProjectPaths::resolve(QLatin1String(key), *stored, projectPath);
    if (auto *error = std::get_if<ScoreloomError>(&resolved))
        return *error;
    out = std::get<QString>(std::move(resolved));
    return std::nullopt;
}

} // namespace

ProjectOpening::Outcome ProjectOpening::fromBytes(const QString &projectPath, const QByteArray &bytes)
{
    ProjectJSONReader::Outcome read = ProjectJSONReader::read(bytes);
    if (auto *error = std::get_if<ScoreloomError>(&read))
        return *error;

    OpenedProject opened;
    opened.projectPath = projectPath;
    opened.project = std::get<TranscriptionProject>(std::move(read));
    const TranscriptionProject &project = opened.project;
    if (auto error = resolveInto(opened.sourcePath, "source_path", project.sourcePath, projectPath))
        return *error;
    if (auto error = resolveInto(opened.midiPath, "midi_source_path", project.midiSourcePath, projectPath))
        return *error;
    if (auto error = resolveInto(opened.tempoMapPath, "tempo_map_source_path", project.tempoMapSourcePath, projectPath))
        return *error;
    // Must follow the MIDI step, since the resolved path is what gets copied. Without a MIDI file
    // both stay empty.
    if (!project.tempoMapSourcePath)
        opened.tempoMapPath = opened.midiPath;
    if (project.audioUnitStatePath) {
        ProjectPaths::Resolved resolved = ProjectPaths::resolveStatePath(*project.audioUnitStatePath, projectPath);
        if (auto *error = std::get_if<ScoreloomError>(&resolved))
            return *error;
        opened.statePath = std::get<QString>(std::move(resolved));
    }
    if (opened.sourcePath) {
        const QFileInfo source(*opened.sourcePath);
        if (!source.exists() || source.isDir())
            return ProjectErrors::sourceNotFoundError(*opened.sourcePath);
    }
    return opened;
}

ProjectOpening::Outcome ProjectOpening::open(const QString &projectPath)
{
    const QString jsonPath = ProjectPaths::jsonFilePath(projectPath);
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly))
        return ProjectErrors::unreadableError(jsonPath, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns what it has even when a read fails, so the error state is what tells a
    // failed read from a short or empty file.
    if (file.error() != QFileDevice::NoError)
        return ProjectErrors::unreadableError(jsonPath, file.errorString());
    // Passes the project path, not jsonPath: the package rule and the base folder follow from it,
    // and "Song.scrlom/project.json" would count as a plain file.
    return fromBytes(projectPath, bytes);
}
