#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/controller/JobActivity.h"
#include "app/ReplaceOnClickTextField.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"
#include "model/NumericConversion.h"
#include "model/UUIDText.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "services/EngineClient.h"
#include "services/EngineRequest.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <limits>
#include <memory>

using OptionalError = std::optional<ScoreloomError>;

namespace {

// A view the window does not hold yet has nowhere to be shown: showing it would
// open it as a window of its own.
void showInWindow(QWidget *view, bool shown)
{
    if (view && view->parentWidget())
        view->setVisible(shown);
}

int milliseconds(double seconds)
{
    return static_cast<int>(numeric::roundClamped(seconds * 1000, 0, std::numeric_limits<int>::max()));
}

// The editor as a new analysis starts: no export, no notes, only the roll shown.
void resetEditor(SCORELOOMAppDelegate &controller)
{
    controller.exportedMIDIURL.clear();
    controller.pianoRoll->setNotes({});
    controller.document().setPedalEvents({}, EditDocument::Change::loaded);
    showInWindow(controller.pianoRoll, controller.showsMIDIRoll);
    showInWindow(controller.controllerLanePicker, false);
    showInWindow(controller.velocityLane, false);
    showInWindow(controller.pedalLane, false);
}

void switchToggleOff(QAbstractButton *button, QAction *menuItem)
{
    if (button)
        button->setChecked(false);
    if (menuItem)
        menuItem->setChecked(false);
}

bool isCurrentAnalysis(const QPointer<SCORELOOMAppDelegate> &controller, const QUuid &job)
{
    return controller && controller->activeAnalysisID == job;
}

bool isCurrentNormalization(const QPointer<SCORELOOMAppDelegate> &controller, const QUuid &job)
{
    return controller && controller->activeNormalizationID == job;
}

void completeAnalysis(SCORELOOMAppDelegate &controller, const OptionalError &error, const QUrl &source,
                      bool detectBeats)
{
    controller.activeAnalysisID.reset();
    JobActivity::ended(controller);
    if (error) {
        // A project whose audio cannot be read is not restored onto other audio.
        controller.pendingTranscriptionProject.reset();
        controller.pendingTrimRestore.reset();
        controller.status->setStringValue(error->message);
        return;
    }
    // A job that ended without a snapshot of its own must not go on with the
    // previous analysis: the waveform may still hold an older one.
    if (!controller.activeAnalysisBuiltSnapshot()) {
        controller.pendingTranscriptionProject.reset();
        controller.pendingTrimRestore.reset();
        return;
    }
    if (controller.pendingTrimRestore) {
        controller.restoreTrimmedEdits();
        return;
    }
    if (controller.annotationClipIndex) {
        controller.presentAnnotationNotes();
        return;
    }
    if (controller.pendingTranscriptionProject) {
        controller.restorePendingTranscriptionProject();
        return;
    }
    if (controller.activeAnalysisTranscribes) {
        controller.beginPitchPreview(source, detectBeats);
        return;
    }
    controller.status->setStringValue(QStringLiteral("Waveform ready · press Transcribe when you are ready"));
}

// Both checks act only while the job is current and no progress beyond the
// initial 1 % has arrived; the engine client's start-up retry reports 0.01 %.
void scheduleStartupChecks(SCORELOOMAppDelegate &controller, const QUuid &job)
{
    const QPointer<SCORELOOMAppDelegate> weak(&controller);
    const auto silentSinceStart = [weak, job] {
        return isCurrentAnalysis(weak, job) && weak->waveform->analysisProgress() <= 1;
    };
    QTimer::singleShot(milliseconds(controller.analysisStartupNoticeDelay), &controller, [weak, silentSinceStart] {
        if (!silentSinceStart())
            return;
        weak->status->setStringValue(QStringLiteral("Starting analysis engine from disk…"));
        weak->waveform->setAnalysisMessage(weak->status->stringValue());
    });
    QTimer::singleShot(milliseconds(controller.analysisStartupGiveUpDelay), &controller, [weak, silentSinceStart] {
        if (!silentSinceStart())
            return;
        weak->activeAnalysisID.reset();
        weak->engine->terminateProcess();
        JobActivity::ended(*weak);
        weak->status->setStringValue(QStringLiteral("The analysis engine did not start. Please try again."));
    });
}

void completeNormalization(SCORELOOMAppDelegate &controller, const QString &output,
                           const std::optional<QString> &deliveredOutput, const OptionalError &error,
                           bool detectBeats, bool transcribeAfterAnalysis)
{
    controller.activeNormalizationID.reset();
    // The normalised copy is deleted later as a temporary file, so it can only
    // ever be the file that was asked for.
    const std::optional<QString> refusal = JobActivity::outputRefusal(
        error, deliveredOutput, output, QStringLiteral("The normalization engine returned no audio file"),
        QStringLiteral("The normalization engine wrote its audio to another file · nothing was loaded"));
    if (refusal) {
        JobActivity::ended(controller);
        controller.status->setStringValue(*refusal);
        QFile::remove(output);
        return;
    }
    controller.normalizedSourceURL = QUrl::fromLocalFile(output);
    controller.analyze(controller.normalizedSourceURL, detectBeats, false, transcribeAfterAnalysis, false);
}

} // namespace

void SCORELOOMAppDelegate::analyze(const QUrl &source, bool detectBeats, bool rememberSource,
                                   bool transcribeAfterAnalysis, bool allowCloudConversion)
{
    if (engine->isBusy())
        return;
    keepAnnotationClipThroughAnalysis();
    if (rememberSource && normalizesWaveform) {
        // The new source replaces the old document before its normalised
        // copy is analysed, as it would without normalisation.
        adoptSource(source);
        normalizeAndAnalyze(source, detectBeats, transcribeAfterAnalysis);
        return;
    }

    const QUuid job = QUuid::createUuid();
    activeAnalysisID = job;
    activeAnalysisBuiltSnapshot_ = false;
    // A new source replaces the document only once it has been read: a file
    // no decoder reads leaves the current source and its edits as they were.
    sourceAwaitingAdoption_ = rememberSource ? std::optional<QUrl>(source) : std::nullopt;

    // A cloud transcription that is going to run detects the beats itself, so
    // the local analysis then only loads the waveform.
    bool clearsEditor = true;
    if (selectedSourceProfileValue.cloudModelIdentifier()) {
        const bool cloudRuns = annotationClipIndex.has_value() || allowCloudConversion;
        clearsEditor = cloudRuns;
        activeAnalysisTranscribes = transcribeAfterAnalysis && cloudRuns;
        activeAnalysisDetectsBeats = detectBeats && (annotationClipIndex.has_value() || !allowCloudConversion);
    } else {
        activeAnalysisTranscribes = transcribeAfterAnalysis;
        activeAnalysisDetectsBeats = detectBeats;
    }

    if (!rememberSource && clearsEditor)
        resetEditor(*this);
    waveform->setEmptyPrompt(QStringLiteral("DROP AUDIO OR VIDEO"));
    JobActivity::started(*this, 1,
                   activeAnalysisDetectsBeats ? QStringLiteral("Starting audio analysis…")
                                              : QStringLiteral("Loading waveform…"));

    decodePlaybackAudioAhead(source);
    const QPointer<SCORELOOMAppDelegate> weak(this);
    engine->run(
        EngineRequest::analyze(source.toLocalFile(), activeAnalysisDetectsBeats),
        [weak, job](const EngineEvent &event) {
            if (isCurrentAnalysis(weak, job))
                weak->handle(event);
        },
        [weak, job, source, detectBeats](const OptionalError &error) {
            if (isCurrentAnalysis(weak, job))
                completeAnalysis(*weak, error, source, detectBeats);
        },
        0);
    scheduleStartupChecks(*this, job);
}

void SCORELOOMAppDelegate::handle(const EngineEvent &event)
{
    switch (event.kind) {
    case EngineEvent::Kind::progress:
        JobActivity::progressed(*this, event.value.value_or(0), event.message.value_or(QStringLiteral("Analyzing…")));
        break;
    case EngineEvent::Kind::result:
        finishAnalysis(event);
        break;
    case EngineEvent::Kind::error:
        status->setStringValue(event.message.value_or(QStringLiteral("Analysis failed")));
        break;
    }
}

void SCORELOOMAppDelegate::finishAnalysis(const EngineEvent &event)
{
    const std::optional<AnalysisSnapshot> snapshot = event.analysisSnapshot();
    if (!snapshot) {
        status->setStringValue(QStringLiteral("The engine returned incomplete analysis data"));
        return;
    }
    if (sourceAwaitingAdoption_)
        adoptSource(*std::exchange(sourceAwaitingAdoption_, std::nullopt));
    waveform->setSnapshot(*snapshot);
    activeAnalysisBuiltSnapshot_ = true;
    playbackAudioChanged();
    applyDurationSafeguards(*snapshot);
    pianoRoll->update();
    if (activeAnalysisDetectsBeats) {
        tempo->setText(QString::asprintf("%.1f", snapshot->bpm));
        status->setStringValue(QString::number(snapshot->beats.size())
                               + QStringLiteral(" beats detected · ready for editing"));
    } else {
        tempo->setText(QStringLiteral("—"));
        status->setStringValue(QStringLiteral("Waveform ready"));
    }
    updateCounters(0);
}

// The workspace's new source: undo steps, working copies and notes of the
// previous one would otherwise reach the new audio.
void SCORELOOMAppDelegate::adoptSource(const QUrl &source)
{
    clearUndoHistory();
    pendingTrimRestore.reset();
    removeNormalizedSource();
    removeEditedSource();
    audioSaveURL.clear();
    sourceURL = source;
    resetEditor(*this);
}

void SCORELOOMAppDelegate::normalizeAndAnalyze(const QUrl &source, bool detectBeats, bool transcribeAfterAnalysis)
{
    if (engine->isBusy())
        return;
    keepAnnotationClipThroughAnalysis();
    const QUuid job = QUuid::createUuid();
    activeNormalizationID = job;

    const QString output = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("Scoreloom-Normalized-") + newUUIDString()
                                         + QStringLiteral(".wav"));
    JobActivity::started(*this, 5, QStringLiteral("Normalizing audio non-destructively…"));

    const QPointer<SCORELOOMAppDelegate> weak(this);
    auto deliveredOutput = std::make_shared<std::optional<QString>>();
    engine->run(
        EngineRequest::normalize(source.toLocalFile(), output),
        [weak, job, deliveredOutput](const EngineEvent &event) {
            if (!isCurrentNormalization(weak, job))
                return;
            if (event.kind == EngineEvent::Kind::progress) {
                JobActivity::progressed(*weak, event.value.value_or(5),
                                event.message.value_or(QStringLiteral("Normalizing audio…")));
            } else if (const auto path = event.resultText(QLatin1String("output_path"))) {
                *deliveredOutput = *path;
            }
        },
        [weak, job, output, deliveredOutput, detectBeats, transcribeAfterAnalysis](const OptionalError &error) {
            if (isCurrentNormalization(weak, job)) {
                completeNormalization(*weak, output, *deliveredOutput, error, detectBeats, transcribeAfterAnalysis);
                return;
            }
            // A cancelled normalisation's copy was never adopted; nothing else knows it.
            QFile::remove(output);
        },
        0);
}

void SCORELOOMAppDelegate::applyDurationSafeguards(const AnalysisSnapshot &snapshot)
{
    if (snapshot.duration > 300 && waveform->showsTempo()) {
        waveform->setShowsTempo(false);
        switchToggleOff(curveButton, curveMenuItem);
    }
    if (snapshot.duration > 600 && waveform->showsBeats()) {
        waveform->setShowsBeats(false);
        switchToggleOff(gridButton, gridMenuItem);
    }
}
