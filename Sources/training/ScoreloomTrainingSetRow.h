#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// One training item as the library lists it: its record file and the record
// as read, kept whole so that a rewrite keeps every key it does not change.
struct ScoreloomTrainingSetRow {
    QUrl metadataURL;     // the item's "metadata.json"; its folder is the item folder
    QJsonObject metadata; // the parsed record

    bool operator==(const ScoreloomTrainingSetRow &) const = default;

    // "training_set" when it is a string (the empty string included), else "Unsorted".
    QString setName() const;
    // "title" when it is a string, else "id" when it is a string, else "Untitled".
    QString title() const;
    // The folder that holds `metadataURL`.
    QString itemFolderPath() const;
};

// Row a comes before row b when a's set name sorts first by
// localizedStandardCompare(); set names the comparison ranks the same but
// that differ as strings (only in letter case, say) by their code points;
// and within one set name by the titles under the same comparison.
bool trainingSetRowPrecedes(const ScoreloomTrainingSetRow &a, const ScoreloomTrainingSetRow &b);

// Every item below `libraryRoot`, at any depth, in row order: each file named
// exactly "metadata.json" that parses as a JSON object whose "format" is
// "Scoreloom Training Item". Hidden files and folders, the contents of
// project and report packages, and symbolic links to folders are not
// entered. Files that cannot be read, parsed or are of another format are
// skipped without a word. Rows that rank the same keep the walk's order
// (names in each folder in code-point order).
QList<ScoreloomTrainingSetRow> listTrainingSetRows(const QString &libraryRoot);

// The distinct set names of `rows`, ordered by localizedStandardCompare().
QStringList distinctTrainingSetNames(const QList<ScoreloomTrainingSetRow> &rows);
