/*
 * Writes a diagnostic report as a folder of files: generated MIDI, optional corrected MIDI,
 * optional audio copy, then the two report texts. A caller settles the target with packagePath,
 * can test it against other files with liesInside, and then calls write with finished contents.
 * write clears the target before it creates anything, so the old package is gone even if a later
 * step fails. The error code tells which kind of step failed, except for MIDI errors, which are
 * passed on as the MIDI writer gives them.
 */
#include "documents/DiagnosticReportPackage.h"

#include "documents/ProjectSaveFile.h"
#include "model/EditedMIDIWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DiagnosticReportPackage {
namespace {

ScoreloomError failure(int code, const QString &message)
{
    return {QString::fromLatin1(errorDomain), code, message};
}

// exists follows symbolic links and is false for a broken one, hence the second test. A link to a
// folder is removed as a link, so that the folder it points to keeps its contents.
std::optional<ScoreloomError> removeExisting(const QString &path)
{
    const QFileInfo existing(path);
    if (!existing.exists() && !existing.isSymLink())
        return std::nullopt;
    const bool removed = existing.isDir() && !existing.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (removed)
        return std::nullopt;
    return failure(1, QStringLiteral("“%1” could not be replaced.").arg(existing.fileName()));
}

std::optional<ScoreloomError> copyFile(const QString &from, const QString &to)
{
    const std::optional<FileCopyFailure> failed = copyFileAtomically(from, to);
    if (!failed)
        return std::nullopt;
    return failure(3, (failed->side == FileCopyFailure::Side::read
                           ? QStringLiteral("The source audio could not be read: ")
                           : QStringLiteral("The source audio could not be copied: "))
                          + failed->reason);
}

std::optional<ScoreloomError> writeText(const QString &path, const QByteArray &bytes)
{
    if (const std::optional<QString> reason = writeFileAtomically(path, bytes))
        return failure(4, QStringLiteral("“%1” could not be written: %2").arg(QFileInfo(path).fileName(), *reason));
    return std::nullopt;
}

} // namespace

QString packagePath(const QString &chosen)
{
    // The test looks at the last extension: "take.Scoreloom-Report" is kept, while "take.v2"
    // becomes "take.v2.scoreloom-report".
    if (QFileInfo(chosen).suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + QLatin1String(extension);
}

QString proposedName(const QString &namingPath)
{
    return QFileInfo(namingPath).completeBaseName() + QStringLiteral("-diagnostic.") + QLatin1String(extension);
}

QString sourceAudioName(const QString &audioPath)
{
    const QString suffix = QFileInfo(audioPath).suffix().toLower();
    return QStringLiteral("source-audio.") + (suffix.isEmpty() ? QStringLiteral("wav") : suffix);
}

// Both paths are resolved through symbolic links before they are compared. A path that does not
// exist has no canonical form, so its absolute path is used.
bool liesInside(const QString &path, const QString &packagePath)
{
    const auto canonical = [](const QString &file) {
        const QFileInfo info(file);
        const QString resolved = info.canonicalFilePath();
        return QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
    };
    const QString file = canonical(path);
    const QString package = canonical(packagePath);
    // The slash keeps a sibling from matching: "/a/x.scoreloom-report-old/f" does not lie inside
    // "/a/x.scoreloom-report".
    return file == package || file.startsWith(package + QLatin1Char('/'));
}

// The source audio must lie outside packagePath, because the removal runs before the copy. This
// function does not test that itself; liesInside answers it beforehand.
std::optional<ScoreloomError> write(const QString &packagePath, const Contents &contents)
{
    if (const std::optional<ScoreloomError> error = removeExisting(packagePath))
        return error;
    if (!QDir().mkpath(packagePath))
        return failure(2, QStringLiteral("The folder “%1” could not be created.").arg(QFileInfo(packagePath).fileName()));
    const QDir package(packagePath);

    // Both versions share tempo, beats, meter and the percussion flag, so the two files differ
    // just in notes and pedal events.
    const auto writeMIDI = [&](const QString &name, const MIDIVersion &version) {
        return EditedMIDIWriter::write(package.filePath(name), version.notes, version.pedalEvents, contents.bpm,
                                       contents.beatTimes, contents.meterNumerator, contents.meterDenominator,
                                       contents.percussion, std::nullopt, 0);
    };
    if (const std::optional<ScoreloomError> error = writeMIDI(QStringLiteral("generated-original.mid"), contents.generated))
        return error;
    if (contents.corrected) {
        if (const std::optional<ScoreloomError> error = writeMIDI(QStringLiteral("user-corrected.mid"), *contents.corrected))
            return error;
    }
    if (contents.sourceAudioPath) {
        const QString copy = package.filePath(sourceAudioName(*contents.sourceAudioPath));
        if (const std::optional<ScoreloomError> error = copyFile(*contents.sourceAudioPath, copy))
            return error;
    }
    if (const std::optional<ScoreloomError> error =
            writeText(package.filePath(QStringLiteral("technical-report.json")), contents.technicalReport))
        return error;
    return writeText(package.filePath(QStringLiteral("review.txt")), contents.review.toUtf8());
}

} // namespace DiagnosticReportPackage
