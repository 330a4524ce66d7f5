/*
 * Builds a form from the lists in DiagnosticReviewQuestions and turns the state of its controls
 * into DiagnosticReviewAnswers. The constructor adds the controls in question order and keeps
 * pointers to them in lists; answers() later walks those lists and matches controls to questions
 * by position alone. The order of the questions, of the lists and of the answer fields must
 * therefore agree. runDiagnosticReviewDialog reads the answers once the dialog has closed but
 * while its controls still exist.
 */
#include "app/DiagnosticReviewDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFont sizedFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Makes one check box for each entry of the group, in group order, and appends it to `boxes`. The
// list must be empty at the start, so that index i in it is entry i of the group, as ticked()
// expects. The returned column has no parent until the grid takes it in.
QWidget *boxColumn(const DiagnosticReviewQuestions::BoxGroup &group, QList<QCheckBox *> &boxes)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (const DiagnosticReviewQuestions::Box &question : group.boxes) {
        auto *box = new QCheckBox(question.title);
        box->setChecked(question.initiallyOn);
        layout->addWidget(box, 0, Qt::AlignLeading);
        boxes.append(box);
    }
    return column;
}

// Gives the identifiers of the checked boxes in group order, whatever order they were clicked in.
// `boxes` must be the list that boxColumn filled from this same group, because the position in one
// is used as the index into the other. With the first and third of three boxes checked, the result
// holds the first and third identifiers; with none checked it is empty.
QStringList ticked(const QList<QCheckBox *> &boxes, const DiagnosticReviewQuestions::BoxGroup &group)
{
    QStringList identifiers;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        if (boxes[i]->isChecked())
            identifiers.append(group.boxes[i].identifier);
    }
    return identifiers;
}

} // namespace

DiagnosticReviewDialog::DiagnosticReviewDialog(QWidget *parent) : QDialog(parent)
{
    const QString title = QStringLiteral("Piano Model Diagnostic Report");
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);

    auto *message = new QLabel(title);
    message->setFont(sizedFont(13, QFont::Bold));
    auto *informative = new QLabel(QStringLiteral("Describe this conversion before choosing where to save the report. "
                                                  "The original model output is always included."));
    informative->setWordWrap(true);

    auto *accessory = new QWidget;
    accessory->setFixedWidth(500);
    auto *stack = new QVBoxLayout(accessory);
    stack->setContentsMargins(0, 8, 0, 6);
    stack->setSpacing(8);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(7);
    grid->setHorizontalSpacing(12);
    // Only the control column stretches, so spare width goes there and not to the labels.
    grid->setColumnStretch(1, 1);
    // addRow holds `row` by reference and moves it on after each call, so the order of the calls
    // below is the order on screen.
    int row = 0;
    const auto addRow = [&](const QString &label, QWidget *control, Qt::Alignment labelAlignment) {
        grid->addWidget(new QLabel(label), row, 0, labelAlignment);
        grid->addWidget(control, row, 1);
        ++row;
    };
    for (const DiagnosticReviewQuestions::Choice &choice : DiagnosticReviewQuestions::choices()) {
        auto *popUp = new QComboBox;
        popUp->addItems(choice.titles);
        // The first title is the answer reported when the user leaves the rating alone.
        popUp->setCurrentIndex(0);
        popUp->setMinimumWidth(240);
        ratings_.append(popUp);
        addRow(choice.label, popUp, Qt::AlignTrailing | Qt::AlignVCenter);
    }
    // The check box groups are several lines tall, so their labels align with the top; a rating's
    // label is centred on its one-line control.
    addRow(DiagnosticReviewQuestions::missedNotes().label,
           boxColumn(DiagnosticReviewQuestions::missedNotes(), missedNoteBoxes_), Qt::AlignTrailing | Qt::AlignTop);
    addRow(DiagnosticReviewQuestions::ghostSources().label,
           boxColumn(DiagnosticReviewQuestions::ghostSources(), ghostSourceBoxes_), Qt::AlignTrailing | Qt::AlignTop);
    stack->addLayout(grid);

    auto *commentLabel = new QLabel(QStringLiteral("Notes or specific bars / passages"));
    commentLabel->setFont(sizedFont(11, QFont::DemiBold));
    stack->addWidget(commentLabel, 0, Qt::AlignLeading);
    comments_ = new QPlainTextEdit;
    comments_->setFont(sizedFont(12));
    comments_->setFixedSize(480, 72);
    comments_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    comments_->setFrameShape(QFrame::StyledPanel);
    stack->addWidget(comments_, 0, Qt::AlignLeading);
    includesCorrectedMIDI_ = new QCheckBox(QStringLiteral("Include current user-corrected MIDI"));
    includesCorrectedMIDI_->setChecked(true);
    includesSourceAudio_ = new QCheckBox(QStringLiteral("Include source audio or video"));
    includesSourceAudio_->setChecked(true);
    stack->addWidget(includesCorrectedMIDI_, 0, Qt::AlignLeading);
    stack->addWidget(includesSourceAudio_, 0, Qt::AlignLeading);

    auto *buttons = new QDialogButtonBox;
    QPushButton *choose = buttons->addButton(QStringLiteral("Choose Save Location…"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    choose->setDefault(true);
    // The role given to each button decides which of these signals it raises, and so which result
    // exec() returns.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(accessory);
    layout->addWidget(buttons);
}

// Reads the controls as they stand and changes none of them, so it can be called more than once.
DiagnosticReviewAnswers DiagnosticReviewDialog::answers() const
{
    DiagnosticReviewAnswers answers;
    // The targets of the ratings by position: the first rating goes to `overall`, the fifth to
    // `rhythmTempoDownbeats`. choices() must give no more than five entries, since the loop below
    // indexes this array by rating. A question that is added or moved needs the same change here.
    QString *const titles[] = {&answers.overall, &answers.missingNotes, &answers.repeatedNotes,
                               &answers.falseOrGhostNotes, &answers.rhythmTempoDownbeats};
    for (qsizetype i = 0; i < ratings_.size(); ++i)
        *titles[i] = ratings_[i]->currentText();
    answers.missedNoteContexts = ticked(missedNoteBoxes_, DiagnosticReviewQuestions::missedNotes());
    answers.likelyGhostSources = ticked(ghostSourceBoxes_, DiagnosticReviewQuestions::ghostSources());
    answers.comments = comments_->toPlainText();
    answers.includesCorrectedMIDI = includesCorrectedMIDI_->isChecked();
    answers.includesSourceAudio = includesSourceAudio_->isChecked();
    return answers;
}

std::optional<DiagnosticReviewAnswers> runDiagnosticReviewDialog(QWidget *parent)
{
    DiagnosticReviewDialog dialog(parent);
    // Cancel, Escape and closing the window all end here, and what was entered is dropped.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answers();
}
