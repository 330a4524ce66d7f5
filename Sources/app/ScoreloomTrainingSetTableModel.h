#pragma once

#include "training/ScoreloomTrainingSetRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// One column of the training-set table: the identifier that selects its
// text, its header title and its width in points.
struct TrainingSetColumn {
    QString identifier;
    QString title;
    int width = 0;
};

// The rows of the training-set manager's table, fixed when the model is
// made. Every cell shows its column's text, also as its tool tip, in the
// 11-point system font; a failed item is drawn in red and a rejected one in
// orange, in every column.
class ScoreloomTrainingSetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 55;

    explicit ScoreloomTrainingSetTableModel(QList<ScoreloomTrainingSetRow> rows, QObject *parent = nullptr);

    // "set", "title", "instrument", "split", "status", "aspects", "midi" and
    // "rights", in the table's order.
    static const QList<TrainingSetColumn> &columns();
    // The text of the column `identifier` for `row`; empty for an unknown column.
    static QString text(const QString &identifier, const ScoreloomTrainingSetRow &row);

    const QList<ScoreloomTrainingSetRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ScoreloomTrainingSetRow> rows_;
};
