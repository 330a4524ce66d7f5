#pragma once

#include "training/ScoreloomTrainingSetRow.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QLabel;
class QPushButton;
class QTableView;
class ScoreloomTrainingSetTableModel;

// How the manager was closed; Escape and closing the window count as "Done".
enum class TrainingSetManagerResponse { done = 1000, edit = 1001, queue = 1002, remove = 1003, reveal = 1004 };

// "Scoreloom Training Set Manager": the table of the library's items with the
// first row selected, a note under it, and five buttons. Edit, Queue and
// Remove are offered only when there are items.
class TrainingSetManagerDialog : public QDialog {
    Q_OBJECT

public:
    explicit TrainingSetManagerDialog(QList<ScoreloomTrainingSetRow> rows, QWidget *parent = nullptr);

    // The selected row's index, -1 when none is selected.
    int selectedRow() const;

    QTableView *table() const { return table_; }
    ScoreloomTrainingSetTableModel *model() const { return model_; }
    QLabel *noteLabel() const { return note_; }
    QPushButton *button(TrainingSetManagerResponse response) const { return buttons_.value(int(response)); }

private:
    ScoreloomTrainingSetTableModel *model_ = nullptr;
    QTableView *table_ = nullptr;
    QLabel *note_ = nullptr;
    QHash<int, QPushButton *> buttons_;
};
