/*
 * Translates between the strings stored in an item record and the indices of the edit dialog, and
 * builds the record that results from an edit. editedTrainingItemRecord() checks the answers first
 * and changes only a copy, so a refusal leaves nothing half edited. Nothing is written to disk
 * here; the caller receives either the new record or the text of the refusal.
 */
#include "training/TrainingItemEdit.h"

#include "training/TrainingSubmissionAnswers.h"

#include <QJsonValue>

QString capitalizedWords(const QString &text)
{
    QString words = text;
    bool wordStart = true;
    // Only blanks start a new word, so "hELD-out" becomes "Held-out".
    for (QChar &character : words) {
        character = wordStart ? character.toUpper() : character.toLower();
        wordStart = character.isSpace();
    }
    return words;
}

QString trainingItemStatus(const QJsonObject &metadata)
{
    const QJsonValue status = metadata.value(QLatin1String("status"));
    return status.isString() ? status.toString() : QStringLiteral("ready");
}

int trainingSplitIndexOf(const QJsonObject &metadata)
{
    const QJsonValue split = metadata.value(QLatin1String("split"));
    // The stored letter case does not matter: "TEST" and "test" both become "Test" before the
    // titles are compared.
    const QString title = capitalizedWords(split.isString() ? split.toString() : QStringLiteral("train"));
    const QList<TrainingSplit> &splits = trainingSplits();
    for (int index = 0; index < splits.size(); ++index) {
        if (splits[index].title == title)
            return index;
    }
    return -1;
}

int trainingReadinessIndexOf(const QJsonObject &metadata)
{
    return trainingItemStatus(metadata) == QLatin1String("draft") ? draftReadiness : readyReadiness;
}

std::variant<QJsonObject, QString> editedTrainingItemRecord(const QJsonObject &metadata,
                                                            const TrainingItemEditAnswers &answers,
                                                            const QString &time)
{
    const QString setName = answers.setName.trimmed();
    const QString title = answers.title.trimmed();
    if (setName.isEmpty() || title.isEmpty())
        return QStringLiteral("Training set and track names are required");

    // A "failed" item starts at Ready. Left there, it stays "failed"; moved to Draft, it becomes
    // "draft".
    const bool readinessMoved = answers.readinessIndex != trainingReadinessIndexOf(metadata);
    const QString status = readinessMoved
        ? (answers.readinessIndex != draftReadiness ? QStringLiteral("ready") : QStringLiteral("draft"))
        : trainingItemStatus(metadata);
    // The resulting status is tested, so withdrawing clearance from an item that was already ready
    // is refused too.
    if (status == QLatin1String("ready") && !answers.rightsCleared)
        return QStringLiteral("Ready items require ML training-rights clearance");

    const QList<TrainingSplit> &splits = trainingSplits();
    const bool splitChosen = answers.splitIndex >= 0 && answers.splitIndex < splits.size();
    QJsonObject edited = metadata;
    edited.insert(QStringLiteral("training_set"), setName);
    edited.insert(QStringLiteral("title"), title);
    // An index outside the list, such as -1, stores the first split; front() needs the list not to
    // be empty.
    edited.insert(QStringLiteral("split"), (splitChosen ? splits[answers.splitIndex] : splits.front()).title.toLower());
    edited.insert(QStringLiteral("status"), status);
    edited.insert(QStringLiteral("rights_cleared"), answers.rightsCleared);
    edited.insert(QStringLiteral("notes"), answers.notes.trimmed());
    edited.insert(QStringLiteral("training_updated_at"), time);
    return edited;
}
