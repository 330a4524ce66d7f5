/*
 * Reads item records and rewrites their status on disk. markItemsQueued() returns the earlier
 * bytes of each record it changed, and restoreItemRecords() takes them to undo the queueing,
 * either for a caller or when marking fails partway.
 */
#include "training/TrainingItemStatus.h"

#include "documents/ProjectSaveFile.h"
#include "training/TrainingLibraryLocation.h"

#include <QFile>
#include <QJsonDocument>

namespace {

ScoreloomError trainingError(const QString &message)
{
    return {QString::fromLatin1(trainingErrorDomain), 1, message};
}

std::optional<ScoreloomError> replaceFile(const QString &path, const QByteArray &contents)
{
    if (const std::optional<QString> failure = writeFileAtomically(path, contents))
        return trainingError(*failure);
    return std::nullopt;
}

} // namespace

std::optional<QJsonObject> readItemRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<ScoreloomError> writeItemStatus(const QString &path, const QString &status, const QString &time)
{
    std::optional<QJsonObject> record = readItemRecord(path);
    if (!record)
        return trainingError(QStringLiteral("The training item %1 cannot be read.").arg(path));
    record->insert(QStringLiteral("status"), status);
    record->insert(QStringLiteral("training_updated_at"), time);
    return replaceFile(path, QJsonDocument(*record).toJson(QJsonDocument::Indented));
}

std::variant<std::vector<ItemRecordSnapshot>, ScoreloomError> markItemsQueued(const QStringList &paths,
                                                                              const QString &time)
{
    std::vector<ItemRecordSnapshot> written;
    for (const QString &path : paths) {
        QFile file(path);
        // Raw bytes are kept instead of parsed JSON, so that a restore brings back the exact
        // layout and key order.
        const QByteArray before = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // Closed before the write, since Windows can refuse to replace a file that is still open.
        file.close();
        if (const auto error = writeItemStatus(path, QStringLiteral("queued"), time)) {
            restoreItemRecords(written);
            return *error;
        }
        // Added only after a successful write: if the third of three records fails, the first two
        // are put back.
        written.push_back({path, before});
    }
    return written;
}

void restoreItemRecords(const std::vector<ItemRecordSnapshot> &snapshots)
{
    // A record that cannot be put back does not stop the rest from being restored.
    for (const ItemRecordSnapshot &snapshot : snapshots)
        replaceFile(snapshot.path, snapshot.contents);
}
