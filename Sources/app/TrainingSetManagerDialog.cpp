/*
 * Builds an application-modal dialog entirely in its constructor, around a table whose model takes
 * over the rows passed in. Whether there were any rows decides the initial selection, the wording
 * of the note and which buttons are enabled; none of this is worked out again later. The buttons
 * do no work on the items themselves: each ends the dialog with its response code, and
 * selectedRow() then tells the caller which item was meant.
 */
#include "app/TrainingSetManagerDialog.h"

#include "app/ButtonKit.h"
#include "app/DarkLook.h"
#include "app/ScoreloomTrainingSetTableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TrainingSetManagerDialog::TrainingSetManagerDialog(QList<ScoreloomTrainingSetRow> rows, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Scoreloom Training Set Manager");
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    // Taken before `rows` is moved into the model below; after the move the list can no longer be
    // relied on to tell.
    const bool hasRows = !rows.isEmpty();

    auto *message = new QLabel(title);
    message->setFont(ButtonKit::systemFont(13, QFont::Bold));
    auto *informative = new QLabel(QStringLiteral("Only Ready items in the Train split with cleared rights can be queued."));
    informative->setWordWrap(true);

    // Children of this panel are placed by hand, so the heights depend on each other: the table
    // fills 0 to 390, the note 400 to 435, and the panel ends at 440.
    auto *accessory = new QWidget;
    accessory->setFixedSize(930, 440);

    model_ = new ScoreloomTrainingSetTableModel(std::move(rows), this);
    table_ = new QTableView(accessory);
    table_->setGeometry(0, 0, 930, 390);
    table_->setModel(model_);
    table_->setAlternatingRowColors(true);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setTextElideMode(Qt::ElideRight);
    table_->setWordWrap(false);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(26);
    QHeaderView *header = table_->horizontalHeader();
    header->setMinimumSectionSize(ScoreloomTrainingSetTableModel::minimumColumnWidth);
    header->setStretchLastSection(true);
    // The header has sections to resize only once the model is set. The last column also stretches
    // into any space left over, so it can end up wider than its listed width.
    const QList<TrainingSetColumn> &columns = ScoreloomTrainingSetTableModel::columns();
    for (int column = 0; column < columns.size(); ++column)
        header->resizeSection(column, columns[column].width);
    if (hasRows)
        table_->selectRow(0);

    note_ = new QLabel(hasRows ? QStringLiteral("Prepared, held-out, queued, accepted, and rejected material stays "
                                                "visible here. Source projects are retained when an item is removed.")
                               : QStringLiteral("No training items yet. Import matching audio and MIDI, edit them, "
                                                "then use File → Submit for Training."),
                       accessory);
    note_->setFont(ButtonKit::systemFont(11, QFont::Normal));
    note_->setWordWrap(true);
    note_->setGeometry(8, 400, 914, 35);
    QPalette palette = note_->palette();
    palette.setColor(QPalette::WindowText, DarkLook::secondaryLabel());
    note_->setPalette(palette);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    // Auto-default is switched off because a dialog's push buttons otherwise claim the Return key
    // when focused. The response is captured by value, since the handler runs long after this call
    // has returned.
    const auto button = [this, buttonRow](const QString &text, TrainingSetManagerResponse response, bool enabled) {
        auto *made = new QPushButton(text);
        made->setAutoDefault(false);
        made->setEnabled(enabled);
        connect(made, &QPushButton::clicked, this, [this, response] { done(int(response)); });
        buttonRow->addWidget(made);
        buttons_.insert(int(response), made);
        return made;
    };
    button(QStringLiteral("Reveal Library"), TrainingSetManagerResponse::reveal, true);
    button(QStringLiteral("Remove Selected…"), TrainingSetManagerResponse::remove, hasRows);
    button(QStringLiteral("Queue Ready Set"), TrainingSetManagerResponse::queue, hasRows);
    button(QStringLiteral("Edit Selected…"), TrainingSetManagerResponse::edit, hasRows);
    button(QStringLiteral("Done"), TrainingSetManagerResponse::done, true)->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(accessory);
    layout->addLayout(buttonRow);
}

int TrainingSetManagerDialog::selectedRow() const
{
    // No proxy sits between view and model, so this is the model's own row number. Single
    // selection leaves at most one entry.
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}
