// Processing the trim range into new working audio, and saving the working
// audio, both through the engine's "render_audio" operation.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/controller/AdjustedSavePath.h"
#include "app/controller/ControllerWidgets.h"
#include "app/controller/JobActivity.h"
#include "model/EditDocument.h"
#include "model/UUIDText.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "services/EngineRequest.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <algorithm>
#include <memory>
#include <utility>

using OptionalError = std::optional<ScoreloomError>;

namespace {

constexpr double untrimmedMargin = 0.0005; // seconds within which a trim marker counts as at its end

const QString busyText = QStringLiteral("Wait for the current process to finish");
const QString noFileText = QStringLiteral("The audio editor returned no file");

// An empty ID matches no job, so callbacks are also dropped once a render has been ended or
// cancelled.
bool isCurrentRender(const QPointer<SCORELOOMAppDelegate> &controller, const QUuid &job)
{
    return controller && controller->activeAudioRenderID == job;
}

// The chosen name with the extension "wav" in any case, else with ".wav"
// added to the whole name.
QString wavFilePath(const QString &chosen)
{
    // For example, "take.WAV" stays as it is, while "take.mp3" becomes "take.mp3.wav".
    return QFileInfo(chosen).suffix().toLower() == QLatin1String("wav") ? chosen : chosen + QStringLiteral(".wav");
}

// Canonical paths resolve symbolic links, so two names for one file compare equal. The path is
// empty for a file that does not exist, which is why two missing files must not count as the same
// and a new output name always passes.
bool isSameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// Ends the job, then either drops the output or makes it the new working audio and has it
// analysed. Nothing of the present audio is given up before the output has been accepted.
void completeTrim(SCORELOOMAppDelegate &controller, const QString &output, const std::optional<QString> &delivered,
                  const OptionalError &error, const TrimmedEdits &carried, double trimStart)
{
    controller.activeAudioRenderID.reset();
    JobActivity::ended(controller);
    // The trimmed file is deleted later as a temporary file, so it can only
    // ever be the file that was asked for.
    const std::optional<QString> refusal = JobActivity::outputRefusal(
        error, delivered, output, noFileText,
        QStringLiteral("The audio editor wrote its audio to another file · nothing was loaded"));
    if (refusal) {
        // A failed render may have left part of a file; removing one that does not exist does no
        // harm.
        QFile::remove(output);
        controller.status->setStringValue(*refusal);
        return;
    }
    const QUrl trimmed = QUrl::fromLocalFile(output);
    // effectiveSourceURL prefers the normalized file, so it has to go or it would hide the trimmed
    // one. The next call deletes the previous trimmed file and adopts the new one.
    controller.removeNormalizedSource();
    controller.removeEditedSource(trimmed);
    // Trims add up, because each start is measured in the audio of the trim before. Starting at 10
    // seconds and then at 5 gives an offset of 15 in the original source.
    controller.effectiveSourceOffset += trimStart;
    // With no remembered path, the next saveAudio asks for a name instead of writing the shortened
    // audio over the earlier save.
    controller.audioSaveURL.clear();
    // The undo steps hold beats and notes of the old time base.
    controller.clearUndoHistory();
    // Set before the analysis starts, so that restoreTrimmedEdits can put the edits back onto the
    // new audio.
    controller.pendingTrimRestore = carried;
    controller.analyze(trimmed, false, false, true, false);
}

} // namespace

// Renders the chosen range to a temporary file and leaves its adoption to completeTrim. Until then
// the present audio and edits stay in place, so a failed render loses nothing.
void SCORELOOMAppDelegate::processTrim()
{
    const QUrl source = effectiveSourceURL();
    const std::optional<AnalysisSnapshot> &snapshot = waveform->snapshot();
    if (source.isEmpty() || !snapshot) {
        status->setStringValue(engine->isBusy() ? busyText : QStringLiteral("Load audio before trimming"));
        return;
    }
    if (engine->isBusy()) {
        status->setStringValue(busyText);
        return;
    }
    const BeatMapState &beatMap = document().beatMap();
    const double start = beatMap.trimStart;
    const double end = std::min(snapshot->duration, beatMap.trimEnd);
    // For 60 seconds of audio, markers at 0.0004 and 59.9996 count as untouched and are refused,
    // while a start at 0.001 is enough to go on.
    if (start <= untrimmedMargin && end >= snapshot->duration - untrimmedMargin) {
        status->setStringValue(QStringLiteral("Move a trim boundary before processing the trim"));
        return;
    }

    stopPlayback();
    // Computed from the same start and end that the engine receives, so the edits and the audio
    // are cut at the same points.
    const TrimmedEdits carried =
        TrimmedEdits::across(beatMap, document().notes(), document().pedalEvents(), start, end);
    const QUuid job = QUuid::createUuid();
    activeAudioRenderID = job;
    // A fresh name for each trim keeps the output apart from the working file, which may itself be
    // an earlier trim that the engine is reading.
    const QString output = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("Scoreloom-Edit-") + newUUIDString() + QStringLiteral(".wav"));
    JobActivity::started(*this, 5, QStringLiteral("Trimming audio…"));

    const QPointer<SCORELOOMAppDelegate> weak(this);
    // Shared by both callbacks, which outlive this method: the event handler stores the reported
    // path and the completion handler compares it with the requested one.
    auto delivered = std::make_shared<std::optional<QString>>();
    engine->run(
        EngineRequest::renderAudio(source.toLocalFile(), output, start, end),
        [weak, job, delivered](const EngineEvent &event) {
            if (isCurrentRender(weak, job))
                weak->handleAudioRenderProgress(event, *delivered);
        },
        [weak, job, output, delivered, carried, start](const OptionalError &error) {
            if (isCurrentRender(weak, job)) {
                completeTrim(*weak, output, *delivered, error, carried, start);
                return;
            }
            // A cancelled trim's file was never adopted; nothing else knows it.
            QFile::remove(output);
        },
        0);
}

// Used by trimming and saving alike. An event that is not progress and carries no output path
// leaves a path stored earlier untouched.
void SCORELOOMAppDelegate::handleAudioRenderProgress(const EngineEvent &event, std::optional<QString> &completedPath)
{
    if (event.kind == EngineEvent::Kind::progress) {
        JobActivity::progressed(*this, event.value.value_or(5),
                                event.message.value_or(QStringLiteral("Processing audio…")));
    } else if (const auto path = event.resultText(QLatin1String("output_path"))) {
        completedPath = *path;
    }
}

// Does nothing unless a trim left edits behind. Otherwise it puts back the rhythm first, then the
// notes and pedal events, and refreshes the editors last so that they draw the restored data.
void SCORELOOMAppDelegate::restoreTrimmedEdits()
{
    if (!pendingTrimRestore)
        return;
    // Emptied as it is read, so the edits are restored once and cannot be applied again to audio
    // loaded later.
    const TrimmedEdits carried = *std::exchange(pendingTrimRestore, std::nullopt);
    waveform->apply(carried.rhythm);
    meter->setText(meterText());
    // The old selection refers to notes that are about to be replaced.
    pianoRoll->selectedAnnotationIDs.clear();
    pianoRoll->setNotes(loadedAnnotationNotes(carried.notes));
    document().setPedalEvents(carried.pedalEvents, EditDocument::Change::loaded);
    enableProjectAnnotationEditing();
    setPlacedViewVisible(pianoRoll, showsMIDIRoll);
    updateControllerLaneVisibility();
    setPlacedViewVisible(editorDivider, showsMIDIRoll);
    applyMIDIKeyboardLegendVisibility();
    redrawNoteEditors();
    waveform->setAnalyzing(false);
    if (window)
        window->setWindowModified(true);
    // The counters restart at 0 because the trimmed audio has its own time base.
    updateCounters(0);
    status->setStringValue(QStringLiteral("Trim processed · existing beat map and annotations preserved"));
}

// An open annotation clip takes precedence and saves its progress instead of audio. Otherwise a
// remembered path is reused without asking, and the first save goes through saveAudioAs.
void SCORELOOMAppDelegate::saveAudio()
{
    if (annotationClipIndex) {
        saveAnnotationProgress();
        return;
    }
    if (!audioSaveURL.isEmpty())
        renderSavedAudio(audioSaveURL);
    else
        saveAudioAs();
}

void SCORELOOMAppDelegate::saveAudioAs()
{
    if (effectiveSourceURL().isEmpty() || sourceURL.isEmpty()) {
        status->setStringValue(QStringLiteral("Load audio before saving"));
        return;
    }
    const QFileInfo source(sourceURL.toLocalFile());
    // Only the last extension is dropped: "song.final.mp3" suggests "song.final-edited.wav" in the
    // folder of the original source.
    const QString defaultPath = source.dir().filePath(source.completeBaseName() + QStringLiteral("-edited.wav"));
    const QString chosen = chooseAudioSavePath
                               ? chooseAudioSavePath(defaultPath)
                               : QFileDialog::getSaveFileName(window, QStringLiteral("Save Edited Audio"), defaultPath,
                                                              QStringLiteral("WAV audio (*.wav)"));
    if (chosen.isEmpty())
        return;
    const QString path = wavFilePath(chosen);
    // The file dialog knew only the name as chosen. When ".wav" was added, the path to be written
    // is a different one, so replacing it needs its own check.
    if (!mayWriteAdjustedPath(window, QStringLiteral("Save Edited Audio"), chosen, path, confirmAudioReplace))
        return;
    renderSavedAudio(QUrl::fromLocalFile(path));
}

// Writes the whole working audio, from 0 with no end given, so trim markers that have not been
// processed have no effect on the saved file.
void SCORELOOMAppDelegate::renderSavedAudio(const QUrl &url)
{
    const QUrl source = effectiveSourceURL();
    if (source.isEmpty() || engine->isBusy()) {
        status->setStringValue(engine->isBusy() ? busyText : QStringLiteral("Load audio before saving"));
        return;
    }
    // Compared with the original as well as the working file, since after a trim or normalization
    // these are two files.
    const QString output = url.toLocalFile();
    // The engine would read and write one file.
    if (isSameFile(output, source.toLocalFile()) || isSameFile(output, sourceURL.toLocalFile())) {
        status->setStringValue(QStringLiteral("Choose another file · the edited audio cannot replace the audio it is made from"));
        return;
    }
    const QUuid job = QUuid::createUuid();
    activeAudioRenderID = job;
    JobActivity::started(*this, 5, QStringLiteral("Saving edited audio…"));

    const QPointer<SCORELOOMAppDelegate> weak(this);
    auto delivered = std::make_shared<std::optional<QString>>();
    engine->run(
        EngineRequest::renderAudio(source.toLocalFile(), output, 0, std::nullopt),
        [weak, job, delivered](const EngineEvent &event) {
            if (isCurrentRender(weak, job))
                weak->handleAudioRenderProgress(event, *delivered);
        },
        [weak, job, url, output, delivered](const OptionalError &error) {
            // Unlike a cancelled trim, the output is not deleted here, because it is a path the
            // user chose.
            if (!isCurrentRender(weak, job))
                return;
            weak->activeAudioRenderID.reset();
            JobActivity::ended(*weak);
            const std::optional<QString> refusal = JobActivity::outputRefusal(
                error, *delivered, output, noFileText,
                QStringLiteral("The audio editor wrote its audio to another file than the one chosen"));
            // A refused save leaves the remembered path as it was.
            if (refusal) {
                weak->status->setStringValue(*refusal);
                return;
            }
            // Remembered only after the engine has delivered the requested file, which lets
            // saveAudio write there again without asking.
            weak->audioSaveURL = url;
            weak->status->setStringValue(QStringLiteral("Saved audio: ") + QFileInfo(output).fileName());
        },
        0);
}
