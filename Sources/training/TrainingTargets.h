#pragma once

#include "services/SourceProfile.h"

#include <QList>
#include <QString>

// A model a training item is meant for. `instrument` and `model` name the
// item's folders and are written into its record; `title` is what the user
// sees.
struct TrainingTarget {
    QString title;
    QString instrument;
    QString model;

    bool operator==(const TrainingTarget &) const = default;
};

// One part of an annotation a model may learn from: `id` is stored in the
// item files, `title` labels its check box.
struct TrainingAspect {
    QString id;
    QString title;

    bool operator==(const TrainingAspect &) const = default;
};

// The five targets, in the order the submission dialog offers them.
const QList<TrainingTarget> &trainingTargets();

// The piano target, the first of the list and the only one local training takes.
const TrainingTarget &pianoTrainingTarget();

// The six aspects, in the order they are offered and stored.
const QList<TrainingAspect> &trainingAspects();

// The index into trainingTargets() of the first target whose instrument is
// the one `profile` transcribes; 0 when none is.
int defaultTrainingTargetIndex(const SourceProfile &profile);
