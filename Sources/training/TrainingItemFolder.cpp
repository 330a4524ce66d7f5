/*
 * Decides from what is on disk now, not from the record kept in the row, whether a folder can be
 * removed as a single item. The record and the location are checked before the whole subtree is
 * searched.
 */
#include "training/TrainingItemFolder.h"

#include "training/TrainingItemStatus.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

bool isTrainingItemRecord(const QString &path)
{
    const std::optional<QJsonObject> record = readItemRecord(path);
    return record && record->value(QLatin1String("format")) == QJsonValue(QStringLiteral("Scoreloom Training Item"));
}

bool holdsOtherRecords(const QString &folder, const QString &ownRecord)
{
    // Hidden files count as well, and so does a "metadata.json" of any format.
    QDirIterator records(folder, {QStringLiteral("metadata.json")}, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (records.hasNext()) {
        if (QFileInfo(records.next()).canonicalFilePath() != ownRecord)
            return true;
    }
    return false;
}

} // namespace

bool isRemovableTrainingItemFolder(const ScoreloomTrainingSetRow &row, const QString &libraryRoot)
{
    const QFileInfo record(row.metadataURL.toLocalFile());
    if (record.fileName() != QLatin1String("metadata.json") || !isTrainingItemRecord(record.filePath()))
        return false;
    const QString root = QFileInfo(libraryRoot).canonicalFilePath();
    const QString folder = QFileInfo(record.absolutePath()).canonicalFilePath();
    // The added slash turns down the root itself and a neighbour such as "/lib-old/x" for the root
    // "/lib". canonicalFilePath() is empty for a path that does not exist.
    if (root.isEmpty() || folder.isEmpty() || !folder.startsWith(root + QLatin1Char('/')))
        return false;
    return !holdsOtherRecords(folder, record.canonicalFilePath());
}
