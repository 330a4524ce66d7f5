#pragma once

#include "training/ScoreloomTrainingSetRow.h"
#include "training/TrainingItemEdit.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class NeutralPopUpButton;

// "Edit Training Item": the set, title, split, readiness, notes and rights
// of one item, filled from its record. "Save Changes" accepts the dialog;
// "Cancel", Escape and closing it reject it.
class TrainingItemEditDialog : public QDialog {
    Q_OBJECT

public:
    explicit TrainingItemEditDialog(const ScoreloomTrainingSetRow &row, QWidget *parent = nullptr);

    TrainingItemEditAnswers answers() const;

    QLineEdit *setField() const { return setField_; }
    QLineEdit *titleField() const { return titleField_; }
    NeutralPopUpButton *splitPopUp() const { return splitPopUp_; }
    NeutralPopUpButton *readinessPopUp() const { return readinessPopUp_; }
    QLineEdit *notesField() const { return notesField_; }
    QCheckBox *rightsBox() const { return rightsBox_; }
    QLabel *sourceLabel() const { return sourceLabel_; }

private:
    QLineEdit *setField_ = nullptr;
    QLineEdit *titleField_ = nullptr;
    NeutralPopUpButton *splitPopUp_ = nullptr;
    NeutralPopUpButton *readinessPopUp_ = nullptr;
    QLineEdit *notesField_ = nullptr;
    QCheckBox *rightsBox_ = nullptr;
    QLabel *sourceLabel_ = nullptr;
};
