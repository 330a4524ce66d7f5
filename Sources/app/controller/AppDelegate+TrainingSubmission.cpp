// "Submit for Training…": the sheet that adds the current edited
// transcription to a set of the training library. Everything the item
// records is taken when the sheet opens, and a temporary working file is
// copied then, so that nothing done before the sheet closes can pair the
// audio with another state or delete it.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/TrainingSubmissionDialog.h"
#include "documents/ProjectSaveFile.h"
#include "services/EngineClient.h"
#include "training/TrainingTargets.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <QTemporaryDir>

namespace {

const QString lastSetKey = QStringLiteral("lastScoreloomTrainingSet");

// The audio of a pending submission: the working file itself, or a copy of
// it that lives as long as the sheet does.
struct HeldTrainingAudio {
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

std::variant<HeldTrainingAudio, QString> holdAudio(const QString &source, bool temporary)
{
    HeldTrainingAudio held;
    if (!temporary) {
        held.path = source;
        return held;
    }
    held.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Scoreloom-Training-XXXXXX"));
    if (!held.folder->isValid())
        return held.folder->errorString();
    held.path = held.folder->filePath(QFileInfo(source).fileName());
    if (const std::optional<FileCopyFailure> failed = copyFileAtomically(source, held.path))
        return failed->reason;
    return held;
}

} // namespace

void SCORELOOMAppDelegate::submitForTraining()
{
    if (!authorizeTrainingProcess())
        return;
    const QUrl source = effectiveSourceURL();
    if (source.isEmpty() || !waveform->snapshot()) {
        status->setStringValue(QStringLiteral("Load and annotate audio before submitting it for training"));
        return;
    }
    if (engine->isBusy()) {
        status->setStringValue(QStringLiteral("Wait for the current process to finish"));
        return;
    }
    if (!window)
        return;

    const bool temporary = source == normalizedSourceURL || source == editedSourceURL;
    std::variant<HeldTrainingAudio, QString> audio = holdAudio(source.toLocalFile(), temporary);
    if (const auto *reason = std::get_if<QString>(&audio)) {
        status->setStringValue(QStringLiteral("Could not submit training item · ") + *reason);
        return;
    }
    auto held = std::make_shared<HeldTrainingAudio>(std::get<HeldTrainingAudio>(std::move(audio)));
    const TrainingItemState state = currentTrainingItemState(held->path);

    TrainingSubmissionDefaults defaults;
    defaults.setNames = existingTrainingSetNames();
    const QSettings settings;
    defaults.setName = settings.contains(lastSetKey) ? settings.value(lastSetKey).toString()
                                                     : QStringLiteral("Piano Recovery Set 01");
    const QUrl named = transcriptionProjectURL.isEmpty() ? source : transcriptionProjectURL;
    defaults.trackName = QFileInfo(named.toLocalFile()).completeBaseName();
    defaults.targetIndex = defaultTrainingTargetIndex(selectedSourceProfileValue);
    defaults.importedGroundTruth = groundTruthSource(state) == QLatin1String("imported_midi");

    auto *sheet = new TrainingSubmissionDialog(defaults, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    const QPointer<SCORELOOMAppDelegate> controller(this);
    connect(sheet, &QDialog::finished, sheet, [controller, sheet, state, held](int response) {
        const bool trainNow = response == int(TrainingSheetResponse::addAndTrainNow);
        if (!controller || (response != int(TrainingSheetResponse::addToSet) && !trainNow))
            return;
        const std::variant<TrainingItemChoices, QString> choices = trainingItemChoices(sheet->answers(), trainNow);
        if (const auto *refusal = std::get_if<QString>(&choices)) {
            controller->status->setStringValue(*refusal);
            return;
        }
        const TrainingItemChoices &chosen = std::get<TrainingItemChoices>(choices);
        QSettings().setValue(lastSetKey, chosen.trainingSet);
        controller->createTrainingSubmission(state, chosen);
    });
    sheet->open();
}
