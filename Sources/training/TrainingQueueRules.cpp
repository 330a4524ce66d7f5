/*
 * Decides from an item's JSON record, or from its status text, what the training queue may take
 * and what is still in progress.
 */
#include "training/TrainingQueueRules.h"

#include "training/TrainingTargets.h"

#include <QJsonValue>

bool isQueueableTrainingItem(const QJsonObject &metadata)
{
    const QJsonValue split = metadata.value(QStringLiteral("split"));
    // Comparing whole QJsonValues checks the type too: the string "true" does not clear the
    // rights, and a null split, unlike an absent one, fails.
    return metadata.value(QStringLiteral("format")) == QJsonValue(QStringLiteral("Scoreloom Training Item"))
        && metadata.value(QStringLiteral("status")) == QJsonValue(QStringLiteral("ready"))
        && (split.isUndefined() || split == QJsonValue(QStringLiteral("train")))
        && metadata.value(QStringLiteral("rights_cleared")) == QJsonValue(true)
        && metadata.value(QStringLiteral("model")) == QJsonValue(pianoTrainingTarget().model);
}

bool isBusyTrainingStatus(const QString &status)
{
    return status == QLatin1String("queued") || status == QLatin1String("training")
        || status == QLatin1String("evaluating");
}
