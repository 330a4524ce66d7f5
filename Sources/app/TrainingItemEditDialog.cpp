/*
 * Builds a modal form filled from one training item's row and metadata, and reads the controls
 * back as a set of answers. The constructor copies the values in and does not keep the row.
 * Nothing is written back here: the buttons only end the dialog as accepted or rejected, and the
 * caller collects the edits through answers().
 */
#include "app/TrainingItemEditDialog.h"

#include "app/ButtonKit.h"
#include "app/DarkLook.h"
#include "app/NeutralPopUpButton.h"
#include "training/TrainingSubmissionAnswers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(ButtonKit::systemFont(11, QFont::DemiBold));
    return label;
}

QLineEdit *field(const QString &text, int width)
{
    auto *made = new QLineEdit(text);
    made->setFixedWidth(width);
    return made;
}

// The selected index refers to the order of the given items, and the same numbering comes back
// from answers().
NeutralPopUpButton *popUp(const QStringList &items, int selected)
{
    auto *made = new NeutralPopUpButton(QRect(0, 0, 205, 30));
    made->setFixedSize(205, 30);
    made->addItems(items);
    made->setCurrentIndex(selected);
    return made;
}

} // namespace

TrainingItemEditDialog::TrainingItemEditDialog(const ScoreloomTrainingSetRow &row, QWidget *parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Edit Training Item");
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    const QJsonObject &metadata = row.metadata;

    auto *message = new QLabel(title);
    message->setFont(ButtonKit::systemFont(13, QFont::Bold));
    auto *informative = new QLabel(
        QStringLiteral("This changes set membership and readiness without altering audio, MIDI, or annotations."));
    informative->setWordWrap(true);

    setField_ = field(row.setName(), 420);
    titleField_ = field(row.title(), 420);
    QStringList splitTitles;
    for (const TrainingSplit &split : trainingSplits())
        splitTitles.append(split.title);
    // The titles are added in the order of trainingSplits(), so a pop-up index is also an index
    // into that list. Sorting or filtering the titles here would break that link.
    splitPopUp_ = popUp(splitTitles, trainingSplitIndexOf(metadata));
    // Index 0 is Draft and 1 is Ready; the order must agree with trainingReadinessIndexOf() and
    // with whoever reads readinessIndex.
    readinessPopUp_ = popUp({QStringLiteral("Draft"), QStringLiteral("Ready")}, trainingReadinessIndexOf(metadata));
    const QJsonValue notes = metadata.value(QLatin1String("notes"));
    // A missing entry or one that is not a string gives an empty field, which then shows the
    // placeholder.
    notesField_ = field(notes.isString() ? notes.toString() : QString(), 420);
    notesField_->setPlaceholderText(QStringLiteral("Recording, edit, or alignment notes"));
    rightsBox_ = new QCheckBox(QStringLiteral("ML training rights cleared"));
    // Ticked for a JSON true alone. A missing entry, the number 1 or the string "true" leaves the
    // box clear, so rights are not assumed from a loosely typed record.
    rightsBox_->setChecked(metadata.value(QLatin1String("rights_cleared")) == QJsonValue(true));
    const QJsonValue project = metadata.value(QLatin1String("source_project"));
    sourceLabel_ = new QLabel(QStringLiteral("Source project: ")
                              + (project.isString() ? project.toString() : QStringLiteral("Not linked")));
    sourceLabel_->setFont(ButtonKit::systemFont(10, QFont::Normal));
    sourceLabel_->setWordWrap(true);
    sourceLabel_->setMaximumWidth(420);
    QPalette palette = sourceLabel_->palette();
    palette.setColor(QPalette::WindowText, DarkLook::secondaryLabel());
    sourceLabel_->setPalette(palette);

    // Made without a parent, like the labels and controls; adding them to layouts hands them over
    // to the dialog, which deletes them with itself.
    auto *accessory = new QWidget;
    accessory->setFixedSize(430, 300);
    auto *stack = new QVBoxLayout(accessory);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    // The leading alignment keeps each control at its own width instead of stretching it across
    // the column.
    const auto add = [stack](QWidget *control) { stack->addWidget(control, 0, Qt::AlignLeading); };
    add(heading(QStringLiteral("Training set")));
    add(setField_);
    add(heading(QStringLiteral("Track")));
    add(titleField_);
    // One label carries both headings. The 30 spaces push the second one towards the right-hand
    // pop-up, so the gap depends on the font and on the pop-up width of 205.
    add(heading(QStringLiteral("Dataset split") + QString(30, QLatin1Char(' ')) + QStringLiteral("Preparation status")));
    auto *popUps = new QHBoxLayout;
    popUps->setSpacing(10);
    popUps->addWidget(splitPopUp_);
    popUps->addWidget(readinessPopUp_);
    popUps->addStretch(1);
    stack->addLayout(popUps);
    add(heading(QStringLiteral("Notes")));
    add(notesField_);
    add(rightsBox_);
    add(sourceLabel_);
    stack->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused Cancel would
    // then take over the Enter key from Save Changes.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(QStringLiteral("Save Changes"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(save);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(accessory);
    layout->addLayout(buttons);
}

// Returns what the controls hold now, with the text untrimmed and unchecked. It does not look at
// how the dialog ended, so the caller must test for acceptance before using the result.
TrainingItemEditAnswers TrainingItemEditDialog::answers() const
{
    TrainingItemEditAnswers answers;
    answers.setName = setField_->text();
    answers.title = titleField_->text();
    answers.splitIndex = splitPopUp_->currentIndex();
    answers.readinessIndex = readinessPopUp_->currentIndex();
    answers.notes = notesField_->text();
    answers.rightsCleared = rightsBox_->isChecked();
    return answers;
}
