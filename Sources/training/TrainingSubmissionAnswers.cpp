/*
 * Turns the closed sheet's raw answers into item choices or into the text of the first refusal.
 * Indices are resolved against the target and split tables, so the result holds stored values, not
 * positions.
 */
#include "training/TrainingSubmissionAnswers.h"

const QList<TrainingSplit> &trainingSplits()
{
    static const QList<TrainingSplit> splits{
        {QStringLiteral("Train"), QStringLiteral("train")},
        {QStringLiteral("Validation"), QStringLiteral("validation")},
        {QStringLiteral("Test"), QStringLiteral("test")},
    };
    return splits;
}

namespace {

// Any index outside the list, such as -1 for no selection, picks the first entry. The list must
// not be empty, since front() needs an element.
template <class List>
const typename List::value_type &entryOrFirst(const List &list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : list.front();
}

} // namespace

std::variant<TrainingItemChoices, QString> trainingItemChoices(const TrainingSubmissionAnswers &answers, bool trainNow)
{
    TrainingItemChoices choices;
    choices.target = entryOrFirst(trainingTargets(), answers.targetIndex);
    const QList<TrainingAspect> &aspects = trainingAspects();
    // Stops at the shorter list, so aspects without an answer count as unchecked.
    for (qsizetype i = 0; i < aspects.size() && i < answers.aspectsChecked.size(); ++i) {
        if (answers.aspectsChecked[i])
            choices.trainingAspects.append(aspects[i].id);
    }
    if (choices.trainingAspects.isEmpty())
        return QStringLiteral("Select at least one corrected aspect for training");
    // Trimming comes before the test, so a name of blanks alone is refused.
    choices.trainingSet = answers.setName.trimmed();
    choices.itemTitle = answers.trackName.trimmed();
    if (choices.trainingSet.isEmpty() || choices.itemTitle.isEmpty())
        return QStringLiteral("Training set and track names are required");
    if (!answers.rightsConfirmed)
        return QStringLiteral("Confirm ML training rights before adding this recording");
    choices.split = entryOrFirst(trainingSplits(), answers.splitIndex).value;
    // With no split selected the first entry, "train", applies and this check passes.
    if (trainNow && choices.split != QLatin1String("train"))
        return QStringLiteral("Validation and test tracks are held out and cannot be trained immediately");
    choices.rightsCleared = true;
    choices.trainNow = trainNow;
    return choices;
}
