/*
 * Writes or copies a file through QSaveFile, which collects the data apart from the target and
 * puts it in place in commit(). A return before commit() leaves the old target as it was, because
 * the destructor discards uncommitted data.
 */
#include "documents/ProjectSaveFile.h"

#include <QFile>
#include <QSaveFile>

std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool simulateFailure)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        // Taken before cancelWriting(), so that the text is the one of the failed write.
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (simulateFailure) {
        // After cancelWriting(), commit() discards the data and the old file stays.
        file.cancelWriting();
        file.commit();
        return QStringLiteral("simulated write failure");
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<FileCopyFailure> copyFileAtomically(const QString &from, const QString &to)
{
    using Side = FileCopyFailure::Side;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return FileCopyFailure{Side::read, source.errorString()};
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly))
        return FileCopyFailure{Side::write, copy.errorString()};
    constexpr qint64 chunkSize = 1 << 20;
    // A file of 2.5 MiB takes three rounds; an empty one takes none and is committed empty.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(chunkSize);
        // An empty chunk alone is not taken as a failure; the error state decides.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            copy.cancelWriting();
            return FileCopyFailure{Side::read, source.errorString()};
        }
        if (copy.write(chunk) != chunk.size()) {
            const QString reason = copy.errorString();
            copy.cancelWriting();
            return FileCopyFailure{Side::write, reason};
        }
    }
    if (!copy.commit())
        return FileCopyFailure{Side::write, copy.errorString()};
    return std::nullopt;
}
