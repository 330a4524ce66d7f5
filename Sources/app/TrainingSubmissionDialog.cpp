/*
 * Fills a form from the defaults and reads it back in answers(). The controls are the only
 * storage: nothing is copied out until answers() is called, so the dialog must still exist then.
 * The splits, models and aspects are listed in the order of trainingSplits(), trainingTargets()
 * and trainingAspects(), and the answers hold positions in those lists, not titles. Code that
 * interprets the answers therefore has to use the same lists in the same order.
 */
#include "app/TrainingSubmissionDialog.h"

#include "app/ButtonKit.h"
#include "app/DarkLook.h"
#include "app/NeutralPopUpButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label has no parent yet; it gets one when `add` puts it into the panel's layout.
QLabel *heading(const QString &text, int size = 11)
{
    auto *label = new QLabel(text);
    label->setFont(ButtonKit::systemFont(size, QFont::DemiBold));
    return label;
}

} // namespace

TrainingSubmissionDialog::TrainingSubmissionDialog(const TrainingSubmissionDefaults &defaults, QWidget *parent)
    : QDialog(parent)
{
    const QString title = QStringLiteral("Submit Annotation for Training");
    setWindowTitle(title);

    auto *message = new QLabel(title);
    message->setFont(ButtonKit::systemFont(13, QFont::Bold));
    auto *informative = new QLabel(QStringLiteral("Choose the instrument and exactly which corrected aspects it may "
                                                  "learn. Unchecked aspects are stored for review but excluded from "
                                                  "training."));
    informative->setWordWrap(true);

    auto *accessory = new QWidget;
    accessory->setFixedSize(340, 390);
    auto *stack = new QVBoxLayout(accessory);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // Leading alignment keeps each control at its own width instead of stretching it across the
    // panel.
    const auto add = [stack](QWidget *control) { stack->addWidget(control, 0, Qt::AlignLeading); };

    add(heading(QStringLiteral("Training set")));
    setNameBox_ = new QComboBox;
    setNameBox_->setEditable(true);
    // Return in an editable combo box would otherwise add the typed text to the list. A new name
    // still counts, because answers() reads the text and not the chosen item.
    setNameBox_->setInsertPolicy(QComboBox::NoInsert);
    setNameBox_->addItems(defaults.setNames);
    // Must follow addItems(), which selects the first item of a box that was empty. With the names
    // A and B and the default C, the text is first A, then C, while the list stays A, B.
    setNameBox_->setEditText(defaults.setName);
    setNameBox_->setFixedWidth(330);
    add(setNameBox_);

    add(heading(QStringLiteral("Track")));
    trackField_ = new QLineEdit(defaults.trackName);
    trackField_->setPlaceholderText(QStringLiteral("Track or exercise name"));
    trackField_->setFixedWidth(330);
    add(trackField_);

    add(heading(QStringLiteral("Dataset split")));
    splitPopUp_ = new NeutralPopUpButton(QRect(0, 0, 330, 30));
    splitPopUp_->setFixedSize(330, 30);
    for (const TrainingSplit &split : trainingSplits())
        splitPopUp_->addItem(split.title);
    // The defaults carry no split, so the sheet starts on the first one each time.
    splitPopUp_->setCurrentIndex(0);
    add(splitPopUp_);

    add(heading(QStringLiteral("Model")));
    modelPopUp_ = new NeutralPopUpButton(QRect(0, 0, 310, 30));
    modelPopUp_->setFixedSize(310, 30);
    for (const TrainingTarget &target : trainingTargets())
        modelPopUp_->addItem(target.title);
    // Set after the items are added, so that the index has an entry to refer to.
    modelPopUp_->setCurrentIndex(defaults.targetIndex);
    add(modelPopUp_);

    groundTruthLine_ = new QLabel(defaults.importedGroundTruth
                                      ? QStringLiteral("Ground truth: imported Pro Tools MIDI · notes, velocity, "
                                                       "pedal, tempo, and meter")
                                      : QStringLiteral("Ground truth: current Scoreloom editor notes"));
    groundTruthLine_->setFont(ButtonKit::systemFont(10, QFont::Normal));
    groundTruthLine_->setWordWrap(true);
    groundTruthLine_->setMaximumWidth(330);
    QPalette palette = groundTruthLine_->palette();
    // The same flag picks text and colour: imported notes get the quiet secondary colour, while
    // relying on the editor's current notes stands out in orange.
    palette.setColor(QPalette::WindowText,
                     defaults.importedGroundTruth ? DarkLook::secondaryLabel() : DarkLook::systemOrange());
    groundTruthLine_->setPalette(palette);
    add(groundTruthLine_);

    // Starts unticked, so the confirmation has to be an act of the user. It does not enable or
    // disable the buttons; the caller learns of it through rightsConfirmed.
    rightsBox_ = new QCheckBox(QStringLiteral("I own or control ML training rights for this recording"));
    add(rightsBox_);

    add(heading(QStringLiteral("Train from these corrected aspects:")));
    // Aspects are opted out of, not in. The boxes are appended in list order, which is what lets
    // answers() report them by position.
    for (const TrainingAspect &aspect : trainingAspects()) {
        auto *box = new QCheckBox(aspect.title);
        box->setChecked(true);
        box->setToolTip(QStringLiteral("Only checked aspects will contribute training loss."));
        aspectBoxes_.append(box);
        add(box);
    }
    stack->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const QString &text, TrainingSheetResponse response) {
        auto *made = new QPushButton(text);
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, [this, response] { done(int(response)); });
        buttons->addWidget(made);
        return made;
    };
    button(QStringLiteral("Cancel"), TrainingSheetResponse::cancel);
    button(QStringLiteral("Add & Train Now"), TrainingSheetResponse::addAndTrainNow);
    // The only default button, so Return adds the item without starting a training run.
    button(QStringLiteral("Add to Training Set"), TrainingSheetResponse::addToSet)->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addWidget(informative);
    layout->addWidget(accessory);
    layout->addLayout(buttons);
}

TrainingSubmissionAnswers TrainingSubmissionDialog::answers() const
{
    TrainingSubmissionAnswers answers;
    answers.targetIndex = modelPopUp_->currentIndex();
    // Gives one entry per aspect, unticked ones included, so positions never shift: three boxes
    // with the middle one unticked give true, false, true.
    for (const QCheckBox *box : aspectBoxes_)
        answers.aspectsChecked.append(box->isChecked());
    // Both names are passed on as typed, untrimmed and possibly empty.
    answers.setName = setNameBox_->currentText();
    answers.trackName = trackField_->text();
    answers.rightsConfirmed = rightsBox_->isChecked();
    answers.splitIndex = splitPopUp_->currentIndex();
    return answers;
}
