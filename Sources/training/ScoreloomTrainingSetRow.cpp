/*
 * Collects the training items below a library folder into rows and puts them in a fixed order.
 * walk() goes down the folder tree and hands each "metadata.json" to readRow(), which gives
 * nothing for a file it cannot accept, so one bad record does not end the listing. The rows are
 * sorted only once the walk is complete, by the texts setName() and title() return, fallbacks
 * included.
 */
#include "training/ScoreloomTrainingSetRow.h"

#include "documents/DiagnosticReportPackage.h"
#include "documents/ProjectPaths.h"
#include "training/LocalizedStandardCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <optional>

QString ScoreloomTrainingSetRow::setName() const
{
    const QJsonValue set = metadata.value(QLatin1String("training_set"));
    return set.isString() ? set.toString() : QStringLiteral("Unsorted");
}

QString ScoreloomTrainingSetRow::title() const
{
    // A value of another type counts as missing: {"title": 7, "id": "a1"} gives "a1". An empty
    // string is still a string and is returned as it is.
    for (const char *key : {"title", "id"}) {
        const QJsonValue value = metadata.value(QLatin1String(key));
        if (value.isString())
            return value.toString();
    }
    return QStringLiteral("Untitled");
}

QString ScoreloomTrainingSetRow::itemFolderPath() const
{
    return QFileInfo(metadataURL.toLocalFile()).absolutePath();
}

bool trainingSetRowPrecedes(const ScoreloomTrainingSetRow &a, const ScoreloomTrainingSetRow &b)
{
    const QString setA = a.setName();
    const QString setB = b.setName();
    // Names the comparison ranks the same but that differ as text are ordered
    // by their code points: ranking them the same whatever their titles would
    // make "ranks the same" intransitive, which a sort may not be given.
    if (const int bySet = localizedStandardCompare(setA, setB); bySet != 0)
        return bySet < 0;
    // "Drums" and "drums" rank the same in the collator; here "Drums" goes first because D
    // (U+0044) lies below d (U+0064). The rows of the two sets therefore stay in two blocks
    // instead of mixing by title.
    if (setA != setB)
        return setA < setB;
    return localizedStandardCompare(a.title(), b.title()) < 0;
}

namespace {

bool isPackage(const QFileInfo &folder)
{
    return ProjectPaths::isPackage(folder.filePath())
           || folder.suffix().compare(QLatin1String(DiagnosticReportPackage::extension), Qt::CaseInsensitive) == 0;
}

std::optional<ScoreloomTrainingSetRow> readRow(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject record = document.object();
    const QJsonValue format = record.value(QLatin1String("format"));
    if (!format.isString() || format.toString() != QLatin1String("Scoreloom Training Item"))
        return std::nullopt;
    return ScoreloomTrainingSetRow{QUrl::fromLocalFile(path), record};
}

void walk(const QString &folder, QList<ScoreloomTrainingSetRow> &rows)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // Not following links to folders also keeps a link to a parent folder from making the
            // recursion endless.
            if (!entry.isSymLink() && !isPackage(entry))
                walk(entry.filePath(), rows);
        } else if (entry.fileName() == QLatin1String("metadata.json")) {
            if (std::optional<ScoreloomTrainingSetRow> row = readRow(entry.filePath()))
                rows.append(std::move(*row));
        }
    }
}

} // namespace

QList<ScoreloomTrainingSetRow> listTrainingSetRows(const QString &libraryRoot)
{
    QList<ScoreloomTrainingSetRow> rows;
    walk(libraryRoot, rows);
    std::stable_sort(rows.begin(), rows.end(), trainingSetRowPrecedes);
    return rows;
}

QStringList distinctTrainingSetNames(const QList<ScoreloomTrainingSetRow> &rows)
{
    QStringList names;
    for (const ScoreloomTrainingSetRow &row : rows) {
        const QString name = row.setName();
        // The comparison is exact, so "Drums" and "drums" are both kept as names.
        if (!names.contains(name))
            names.append(name);
    }
    // Names that rank the same keep the order in which the rows first showed them.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return localizedStandardCompare(a, b) < 0; });
    return names;
}
