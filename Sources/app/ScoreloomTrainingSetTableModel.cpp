/*
 * Serves a fixed list of training-set rows to a Qt table view, with the columns described by one
 * static list. data() checks the index, takes the row and passes the column's identifier, not its
 * position, to text(), so reordering columns() needs no change elsewhere. The text comes from JSON
 * metadata in which a member may be missing or have another type; such a member yields a default
 * or an empty cell. The item's status is read twice, once for its own cell and once for the colour
 * of the whole row.
 */
#include "app/ScoreloomTrainingSetTableModel.h"

#include "app/ButtonKit.h"
#include "app/DarkLook.h"
#include "training/TrainingItemEdit.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// The member `key` of `row` when it is a string, else `fallback`.
QString stringOr(const ScoreloomTrainingSetRow &row, const char *key, const QString &fallback)
{
    // A missing member, a null and a number are all no string and give the fallback. An empty
    // string is still a string and is returned as it is.
    const QJsonValue value = row.metadata.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

// All or nothing: an array such as ["tempo", 3] gives empty text rather than "tempo", so a cell
// never shows part of a malformed list.
QString aspectsText(const ScoreloomTrainingSetRow &row)
{
    const QJsonValue aspects = row.metadata.value(QLatin1String("training_aspects"));
    if (!aspects.isArray())
        return {};
    QStringList names;
    for (const QJsonValue &aspect : aspects.toArray()) {
        if (!aspect.isString())
            return {};
        names.append(aspect.toString());
    }
    return names.join(QStringLiteral(", "));
}

} // namespace

ScoreloomTrainingSetTableModel::ScoreloomTrainingSetTableModel(QList<ScoreloomTrainingSetRow> rows, QObject *parent)
    : QAbstractTableModel(parent)
    , rows_(std::move(rows))
{
}

const QList<TrainingSetColumn> &ScoreloomTrainingSetTableModel::columns()
{
    // Built on the first call and kept, so the returned reference stays valid. Each identifier
    // needs a branch in text(); a column added here alone would have empty cells.
    static const QList<TrainingSetColumn> columns{
        {QStringLiteral("set"), QStringLiteral("Training Set"), 150},
        {QStringLiteral("title"), QStringLiteral("Track"), 175},
        {QStringLiteral("instrument"), QStringLiteral("Instrument"), 75},
        {QStringLiteral("split"), QStringLiteral("Split"), 72},
        {QStringLiteral("status"), QStringLiteral("Status"), 88},
        {QStringLiteral("aspects"), QStringLiteral("Training Aspects"), 210},
        {QStringLiteral("midi"), QStringLiteral("MIDI"), 70},
        {QStringLiteral("rights"), QStringLiteral("Rights"), 80},
    };
    return columns;
}

QString ScoreloomTrainingSetTableModel::text(const QString &identifier, const ScoreloomTrainingSetRow &row)
{
    if (identifier == QLatin1String("set"))
        return row.setName();
    if (identifier == QLatin1String("title"))
        return row.title();
    if (identifier == QLatin1String("instrument"))
        return capitalizedWords(stringOr(row, "instrument", QStringLiteral("—")));
    if (identifier == QLatin1String("split"))
        return capitalizedWords(stringOr(row, "split", QStringLiteral("train")));
    // The underscores go first, so a status like "not_ready" reaches capitalizedWords() as two
    // words.
    if (identifier == QLatin1String("status"))
        return capitalizedWords(trainingItemStatus(row.metadata).replace(QLatin1Char('_'), QLatin1Char(' ')));
    if (identifier == QLatin1String("aspects"))
        return aspectsText(row);
    if (identifier == QLatin1String("midi"))
        return row.metadata.value(QLatin1String("source_midi")).isString() ? QStringLiteral("Imported")
                                                                          : QStringLiteral("Editor");
    // Only a JSON true counts as cleared. A missing member, the text "true" and the number 1 all
    // read "Not cleared".
    if (identifier == QLatin1String("rights"))
        return row.metadata.value(QLatin1String("rights_cleared")) == QJsonValue(true) ? QStringLiteral("Cleared")
                                                                                       : QStringLiteral("Not cleared");
    return {};
}

int ScoreloomTrainingSetTableModel::rowCount(const QModelIndex &parent) const
{
    // The rows have no children, so a valid parent must report zero, or a view could take the
    // table for a tree.
    return parent.isValid() ? 0 : int(rows_.size());
}

int ScoreloomTrainingSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant ScoreloomTrainingSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size() || index.column() < 0
        || index.column() >= columns().size())
        return {};
    const ScoreloomTrainingSetRow &row = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(columns()[index.column()].identifier, row);
    case Qt::FontRole:
        return ButtonKit::systemFont(11, QFont::Normal);
    case Qt::ForegroundRole: {
        // Compared in its stored lower-case form, not as the Status cell shows it. Any other
        // status returns an empty value, which leaves the view's own text colour.
        const QString status = trainingItemStatus(row.metadata);
        if (status == QLatin1String("failed"))
            return DarkLook::systemRed();
        if (status == QLatin1String("rejected"))
            return DarkLook::systemOrange();
        return {};
    }
    default:
        return {};
    }
}

QVariant ScoreloomTrainingSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns().size())
        return {};
    return columns()[section].title;
}
