#pragma once

#include <QJsonObject>
#include <QString>

// Whether an item record may be queued for local training: a training item
// (its "format"), "ready", in the train split (an absent split counts as
// train), with its rights cleared, of the piano model. Both queue actions
// use it; the set queue also keeps only the rows of one set.
bool isQueueableTrainingItem(const QJsonObject &metadata);

// "queued", "training" and "evaluating": an item the worker still owes a verdict.
bool isBusyTrainingStatus(const QString &status);
