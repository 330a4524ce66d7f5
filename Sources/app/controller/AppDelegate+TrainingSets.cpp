// The training-set manager: the library's items in one table, and editing,
// queueing and removing them. The developer key is asked once per opening.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/TrainingItemEditDialog.h"
#include "app/TrainingSetManagerDialog.h"
#include "documents/ProjectSaveFile.h"
#include "training/TrainingItemEdit.h"
#include "training/TrainingItemFolder.h"
#include "training/TrainingLibraryLocation.h"
#include "training/TrainingQueueRules.h"

#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QMainWindow>

namespace {

// Gives plain-text file failures the same error type as the library calls, so manageTrainingSets
// can report both alike. Domain and code are the same for each of them; only the message tells
// them apart.
ScoreloomError trainingError(const QString &message)
{
    return {QString::fromLatin1(trainingErrorDomain), 3, message};
}

} // namespace

// The key is asked for before the library is touched, then the dialog is shown in rounds until the
// user closes it or an error occurs. Errors go both to the status line and to an error prompt, and
// end the manager.
void SCORELOOMAppDelegate::manageTrainingSets()
{
    if (!authorizeTrainingProcess())
        return;
    const auto fail = [this](const ScoreloomError &error) {
        status->setStringValue(QStringLiteral("Could not manage training sets · ") + error.message);
        projectPrompts.showError(error.message, QString());
    };
    const std::variant<QString, ScoreloomError> root = trainingLibraryRoot();
    if (const auto *error = std::get_if<ScoreloomError>(&root))
        return fail(*error);

    // Each round lists the library again and builds a new dialog, so an edit, a queueing or a
    // removal from the last round shows in the table. A continue therefore means that the manager
    // reopens.
    for (;;) {
        const std::variant<QList<ScoreloomTrainingSetRow>, ScoreloomError> listed = trainingSetRows();
        if (const auto *error = std::get_if<ScoreloomError>(&listed))
            return fail(*error);
        // This refers into the result listed above, as does the row picked below, so neither may
        // be kept beyond the current round.
        const QList<ScoreloomTrainingSetRow> &rows = std::get<QList<ScoreloomTrainingSetRow>>(listed);

        TrainingSetManagerDialog manager(rows, window);
        const auto response = TrainingSetManagerResponse(runTrainingSetManager ? runTrainingSetManager(manager)
                                                                                : manager.exec());
        // The selection is read after the dialog has closed, which works because the dialog object
        // lives until the end of the round.
        const int selected = manager.selectedRow();
        // Handled ahead of the selection check, since showing the library folder needs no selected
        // item.
        if (response == TrainingSetManagerResponse::reveal) {
            const QUrl folder = QUrl::fromLocalFile(std::get<QString>(root));
            openURLInDesktop ? openURLInDesktop(folder) : QDesktopServices::openUrl(folder);
            continue;
        }
        // Any response other than the known actions, such as closing the dialog, leaves the loop
        // here.
        if (response != TrainingSetManagerResponse::edit && response != TrainingSetManagerResponse::queue
            && response != TrainingSetManagerResponse::remove)
            return;
        // With three rows the indexes 0 to 2 pass; -1 or 3 sets the message and reopens the
        // manager.
        if (selected < 0 || selected >= rows.size()) {
            status->setStringValue(QStringLiteral("Select a training item first"));
            continue;
        }

        const ScoreloomTrainingSetRow &row = rows[selected];
        // Holds real errors only. A refusal, such as a busy item, sets the status text inside the
        // called method and comes back empty, so the manager stays in use.
        std::optional<ScoreloomError> failure;
        if (response == TrainingSetManagerResponse::edit) {
            failure = editTrainingSetItem(row);
        } else if (response == TrainingSetManagerResponse::queue) {
            failure = queueReadyTrainingSet(row, rows);
        } else if (projectPrompts.confirm({QStringLiteral("Remove ") + row.title() + QStringLiteral(" from ")
                                               + row.setName() + QStringLiteral("?"),
                                           QStringLiteral("The copied training item will move to Trash. Its source "
                                                          "Scoreloom project and original Pro Tools files will "
                                                          "remain untouched."),
                                           QStringLiteral("Move Item to Trash")})) {
            failure = removeTrainingSetItem(row);
        }
        // A declined removal leaves the failure empty as well and simply starts the next round.
        if (failure)
            return fail(*failure);
    }
}

// An empty result covers three outcomes: saved, cancelled and refused with a status message. Only
// a failed write of the metadata file is returned as an error.
std::optional<ScoreloomError> SCORELOOMAppDelegate::editTrainingSetItem(const ScoreloomTrainingSetRow &row)
{
    if (isBusyTrainingStatus(trainingItemStatus(row.metadata))) {
        status->setStringValue(QStringLiteral("Wait for this item to finish before editing its training metadata"));
        return std::nullopt;
    }
    TrainingItemEditDialog dialog(row, window);
    const bool saved = runTrainingItemEdit ? runTrainingItemEdit(dialog) : dialog.exec() == QDialog::Accepted;
    if (!saved)
        return std::nullopt;
    // The edit yields either a complete new record or a refusal text, and the listed row stays
    // unchanged. Answers that are refused therefore never reach the metadata file.
    const std::variant<QJsonObject, QString> edited =
        editedTrainingItemRecord(row.metadata, dialog.answers(), trainingTimestamp());
    if (const auto *refusal = std::get_if<QString>(&edited)) {
        status->setStringValue(*refusal);
        return std::nullopt;
    }
    const QJsonObject &record = std::get<QJsonObject>(edited);
    if (const std::optional<QString> failure =
            writeFileAtomically(row.metadataURL.toLocalFile(), QJsonDocument(record).toJson(QJsonDocument::Indented)))
        return trainingError(*failure);
    status->setStringValue(QStringLiteral("Updated ") + record.value(QLatin1String("title")).toString()
                           + QStringLiteral(" in ") + record.value(QLatin1String("training_set")).toString());
    return std::nullopt;
}

// The checks run from status to root to folder, and the folder is moved only when all of them
// pass. As with editing, refusals return empty and only failures return an error.
std::optional<ScoreloomError> SCORELOOMAppDelegate::removeTrainingSetItem(const ScoreloomTrainingSetRow &row)
{
    // Works on the status as recorded: a missing or non-text value counts as empty text here.
    const QJsonValue recorded = row.metadata.value(QLatin1String("status"));
    if (isBusyTrainingStatus(recorded.isString() ? recorded.toString() : QString())) {
        status->setStringValue(QStringLiteral("An active training item cannot be removed"));
        return std::nullopt;
    }
    const std::variant<QString, ScoreloomError> root = trainingLibraryRoot();
    if (const auto *error = std::get_if<ScoreloomError>(&root))
        return *error;
    // The move takes the whole folder with everything in it, so the row's folder is tested against
    // the library root just before.
    if (!isRemovableTrainingItemFolder(row, std::get<QString>(root))) {
        status->setStringValue(QStringLiteral("Only a training item's own folder can be moved to Trash"));
        return std::nullopt;
    }
    const QString folder = row.itemFolderPath();
    if (!QFile::moveToTrash(folder))
        return trainingError(QStringLiteral("The training item folder “%1” could not be moved to the Trash.").arg(folder));
    status->setStringValue(QStringLiteral("Removed ") + row.title() + QStringLiteral(" from ") + row.setName()
                           + QStringLiteral(" · item moved to Trash"));
    return std::nullopt;
}
