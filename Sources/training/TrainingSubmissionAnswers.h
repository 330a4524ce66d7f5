#pragma once

#include "training/TrainingItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

// One choice of the dataset-split pop-up: its title and the value stored.
struct TrainingSplit {
    QString title;
    QString value;
};

// "Train", "Validation" and "Test", in the pop-up's order.
const QList<TrainingSplit> &trainingSplits();

// How the submission sheet was closed.
enum class TrainingSheetResponse { addToSet = 1000, addAndTrainNow = 1001, cancel = 1002 };

// The sheet's controls as they stood when it closed.
struct TrainingSubmissionAnswers {
    int targetIndex = 0;          // -1: none selected
    QList<bool> aspectsChecked;   // one per trainingAspects() entry
    QString setName;              // as typed
    QString trackName;            // as typed
    bool rightsConfirmed = false;
    int splitIndex = 0;           // -1: none selected
};

// The item choices the answers make, or the status text of the refusal.
// The checks run in this order: aspects, names, rights, then training at
// once outside the train split.
std::variant<TrainingItemChoices, QString> trainingItemChoices(const TrainingSubmissionAnswers &answers,
                                                               bool trainNow);
