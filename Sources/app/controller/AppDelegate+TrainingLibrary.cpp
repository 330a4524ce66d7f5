// The training library as the controller uses it: its folder, its items, and
// writing one new item from the workspace.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "model/EditDocument.h"
#include "training/TrainingLibraryLocation.h"

// Asked anew on each call with nothing cached here, so a caller has to check for the error
// alternative before it reads the path.
std::variant<QString, ScoreloomError> SCORELOOMAppDelegate::trainingLibraryRoot() const
{
    return ensureTrainingLibraryRoot();
}

// An error from the root is passed on as this method's own error, so callers handle one failure
// path whether the folder or the listing is the source.
std::variant<QList<ScoreloomTrainingSetRow>, ScoreloomError> SCORELOOMAppDelegate::trainingSetRows() const
{
    std::variant<QString, ScoreloomError> root = trainingLibraryRoot();
    if (const auto *error = std::get_if<ScoreloomError>(&root))
        return *error;
    return listTrainingSetRows(std::get<QString>(root));
}

// A library that cannot be listed gives an empty list instead of an error, so submitForTraining
// can still open its sheet. createTrainingSubmission asks for the root itself and reports a
// failure then.
QStringList SCORELOOMAppDelegate::existingTrainingSetNames() const
{
    const std::variant<QList<ScoreloomTrainingSetRow>, ScoreloomError> rows = trainingSetRows();
    if (const auto *listed = std::get_if<QList<ScoreloomTrainingSetRow>>(&rows))
        return distinctTrainingSetNames(*listed);
    return {};
}

// The handler only ever sets the flag; clearing it is left to other code. document_ must exist
// before this call, and using this as the context object ends both connections when the controller
// is destroyed.
void SCORELOOMAppDelegate::trackEditsSinceMIDIImport()
{
    const auto changed = [this] { notesEditedSinceMIDIImport = true; };
    connect(document_, &EditDocument::notesChanged, this, changed);
    connect(document_, &EditDocument::pedalEventsChanged, this, changed);
}

// Gathers the item by value, so later edits in the workspace do not reach a state already taken.
// The audio path comes from the caller because the submission sheet may hold a copy of the working
// file. URLs that are not set become empty paths.
TrainingItemState SCORELOOMAppDelegate::currentTrainingItemState(const QString &audioPath) const
{
    TrainingItemState state;
    state.audioPath = audioPath;
    state.notes = document().notes();
    state.pedalEvents = document().pedalEvents();
    state.beatMap = document().beatMap();
    state.tempoEvents = importedMIDITempoEvents;
    state.meterEvents = importedMIDIMeterEvents;
    state.importedMIDIPath = importedMIDIURL.isEmpty() ? QString() : importedMIDIURL.toLocalFile();
    state.importedTempoMapPath = importedTempoMapURL.isEmpty() ? QString() : importedTempoMapURL.toLocalFile();
    state.notesEditedSinceImport = notesEditedSinceMIDIImport;
    state.sourceProjectPath = transcriptionProjectURL.isEmpty() ? QString() : transcriptionProjectURL.toLocalFile();
    state.sourceProfile = selectedSourceProfileValue.rawValue();
    return state;
}

// The item is written before any success text is shown or any worker is launched. Each failure
// ends the method with a status message that names its reason.
void SCORELOOMAppDelegate::createTrainingSubmission(const TrainingItemState &state, const TrainingItemChoices &choices)
{
    const auto fail = [this](const ScoreloomError &error) {
        status->setStringValue(QStringLiteral("Could not submit training item · ") + error.message);
    };
    const std::variant<QString, ScoreloomError> root = trainingLibraryRoot();
    if (const auto *error = std::get_if<ScoreloomError>(&root))
        return fail(*error);
    const std::variant<WrittenTrainingItem, ScoreloomError> written =
        writeTrainingItem(std::get<QString>(root), state, choices);
    if (const auto *error = std::get_if<ScoreloomError>(&written))
        return fail(*error);

    if (!choices.trainNow) {
        status->setStringValue(QStringLiteral("Added ") + choices.itemTitle + QStringLiteral(" to ")
                               + choices.trainingSet + QStringLiteral(" · ") + choices.split
                               + QStringLiteral(" split"));
        return;
    }
    status->setStringValue(QStringLiteral("Queued ") + choices.itemTitle + QStringLiteral(" from ")
                           + choices.trainingSet + QStringLiteral(" for ") + choices.target.title);
    // The worker is given the metadata path that the write returned, so it can only be started for
    // an item that is already on disk.
    if (launchTrainingWorkerForItem)
        launchTrainingWorkerForItem(QUrl::fromLocalFile(std::get<WrittenTrainingItem>(written).metadataPath),
                                    choices.target.title);
}
