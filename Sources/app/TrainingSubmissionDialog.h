#pragma once

#include "training/TrainingSubmissionAnswers.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class NeutralPopUpButton;

// What the submission sheet starts from.
struct TrainingSubmissionDefaults {
    QStringList setNames;  // the combo box's items
    QString setName;       // its text
    QString trackName;
    int targetIndex = 0;
    bool importedGroundTruth = false; // the notes are those of an imported MIDI file
};

// The sheet that asks where a training item goes and what it may teach. Its
// three buttons end it with the codes of TrainingSheetResponse; Escape and
// closing it count as "Cancel".
class TrainingSubmissionDialog : public QDialog {
    Q_OBJECT

public:
    explicit TrainingSubmissionDialog(const TrainingSubmissionDefaults &defaults, QWidget *parent = nullptr);

    TrainingSubmissionAnswers answers() const;

    // The controls, for the completion and for tests.
    QComboBox *setNameBox() const { return setNameBox_; }
    QLineEdit *trackField() const { return trackField_; }
    NeutralPopUpButton *splitPopUp() const { return splitPopUp_; }
    NeutralPopUpButton *modelPopUp() const { return modelPopUp_; }
    QLabel *groundTruthLine() const { return groundTruthLine_; }
    QCheckBox *rightsBox() const { return rightsBox_; }
    const QList<QCheckBox *> &aspectBoxes() const { return aspectBoxes_; }

private:
    QComboBox *setNameBox_ = nullptr;
    QLineEdit *trackField_ = nullptr;
    NeutralPopUpButton *splitPopUp_ = nullptr;
    NeutralPopUpButton *modelPopUp_ = nullptr;
    QLabel *groundTruthLine_ = nullptr;
    QCheckBox *rightsBox_ = nullptr;
    QList<QCheckBox *> aspectBoxes_;
};
