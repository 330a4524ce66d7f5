// Recording from the chosen audio input: arming, the take with its clock and
// live peaks, and the end of a take, which makes it the source.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/ToolButton.h"
#include "audio/AudioRecorder.h"
#include "services/EngineClient.h"
#include "services/EngineStopWait.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// With 50 checks the wait for a busy engine lasts about five seconds before onGaveUp reports in
// the status line.
constexpr int engineStopAttempts = 50; // checks 100 ms apart

// Armed and recording both check and light the button; setRecordState is the one call that tells
// the two apart.
void showRecordButton(ToolButton *button, bool armed, bool recording)
{
    if (!button)
        return;
    button->setRecordState(armed, recording);
    button->setChecked(armed || recording);
    button->activeAppearance = armed || recording;
    button->updateSurface();
}

// The clock shows the take's time and cannot be typed in while a take runs.
void setClockTypable(ReplaceOnClickTextField *clock, bool typable)
{
    if (!clock)
        return;
    clock->setReadOnly(!typable);
    clock->setFocusPolicy(typable ? Qt::StrongFocus : Qt::NoFocus);
    if (!typable)
        clock->deselect();
}

} // namespace

// An empty string stands for both failures, no data location or a folder that could not be made.
// mkpath also returns true when the folder already exists, so repeated calls are fine.
QString SCORELOOMAppDelegate::recordingsFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Scoreloom/Recordings"));
    return QDir().mkpath(folder) ? folder : QString();
}

// A running take is ended and loaded, an armed state is withdrawn, and otherwise arming goes ahead
// once resolveUnsavedAnnotationReview returns true.
void SCORELOOMAppDelegate::toggleRecording()
{
    if (recordingEngine && recordingEngine->isRecording()) {
        stopRecording(true);
    } else if (isRecordingArmed) {
        disarmRecording(QStringLiteral("Recording disarmed"));
    } else if (resolveUnsavedAnnotationReview(QStringLiteral("Save annotation progress before recording?"))) {
        // Linux asks no permission for the microphone.
        armRecording();
    }
}

// Arming opens no audio input. It sets the flag that routePlayToRecording reads on the next Play.
void SCORELOOMAppDelegate::armRecording()
{
    isRecordingArmed = true;
    showRecordButton(recordButton, true, false);
    status->setStringValue(QStringLiteral("Recording armed · press Play to begin"));
}

// Without a message the status line keeps its text, which is how stopRecording disarms quietly.
void SCORELOOMAppDelegate::disarmRecording(const std::optional<QString> &message)
{
    isRecordingArmed = false;
    showRecordButton(recordButton, false, false);
    if (message)
        status->setStringValue(*message);
}

// Returns true when recording has taken the Play press, so the caller must not start playback as
// well. That includes a start that failed, since startRecording reports the failure in the status
// line itself.
bool SCORELOOMAppDelegate::routePlayToRecording()
{
    if (recordingEngine && recordingEngine->isRecording()) {
        stopRecording(true);
        return true;
    }
    if (isRecordingArmed) {
        startRecording();
        return true;
    }
    return false;
}

void SCORELOOMAppDelegate::startRecording()
{
    if (isPlaybackActive())
        stopPlayback();
    AudioRecorder &recorder = audioRecorder();
    recorder.stop();

    // Shared exit for a take that did not begin. It also disarms, so another attempt needs Record
    // and then Play again.
    const auto fail = [this](const QString &description) {
        recordingURL.clear();
        waveform->endLiveRecording();
        isRecordingArmed = false;
        showRecordButton(recordButton, false, false);
        status->setStringValue(QStringLiteral("Could not start recording: ") + description);
    };
    const QString folder = recordingsFolder();
    if (folder.isEmpty()) {
        fail(QStringLiteral("The recordings folder could not be created"));
        return;
    }
    const QPointer<SCORELOOMAppDelegate> weak(this);
    // The optional holds a value just while a take runs, so progress arriving before the start has
    // succeeded or after the stop is dropped. The test is for presence: an elapsed time of 0 still
    // counts as running.
    recorder.onProgress = [weak](double elapsed, float peak) {
        if (!weak || !weak->recordingElapsedSeconds)
            return;
        weak->recordingElapsedSeconds = elapsed;
        weak->updateTimeDisplay(elapsed);
        weak->waveform->appendLiveRecordingPeak(peak);
    };
    recorder.onWriteError = [weak](const QString &description) {
        if (weak)
            weak->status->setStringValue(QStringLiteral("Recording write error: ") + description);
    };
    // The callbacks are in place before this call, so a write error raised early in the take
    // already reaches the status line.
    const auto started
        = recorder.start(selectedAudioInputUID, selectedAudioInputChannels, folder, QDateTime::currentDateTime());
    if (const auto *error = std::get_if<ScoreloomError>(&started)) {
        fail(error->message);
        return;
    }
    const AudioRecorder::Take &take = std::get<AudioRecorder::Take>(started);
    // Kept so that stopRecording can turn the finished file into the source.
    recordingURL = QUrl::fromLocalFile(take.path);
    waveform->beginLiveRecording();
    waveform->setFocus(Qt::OtherFocusReason);
    setClockTypable(clock, false);
    recordingElapsedSeconds = 0;
    updateTimeDisplay(0);
    isRecordingArmed = false;
    showRecordButton(recordButton, false, true);
    setPlayButtonOn(true);
    status->setStringValue(QStringLiteral("Recording ") + audioChannelDescription(take.channels)
                           + QStringLiteral("… press Record again to stop and load"));
}

// Ends the take; with loadRecording false the file is left alone and the current source stays. An
// armed recorder has no take yet, so that case just disarms.
void SCORELOOMAppDelegate::stopRecording(bool loadRecording)
{
    if (isRecordingArmed) {
        disarmRecording(std::nullopt);
        return;
    }
    if (!recordingEngine || !recordingEngine->isRecording())
        return;
    recordingEngine->stop();
    // From here on the progress callback ignores late reports, so they cannot overwrite the clock
    // set below.
    recordingElapsedSeconds.reset();
    setClockTypable(clock, true);
    // A take about to be loaded starts at 0; otherwise the clock returns to the playhead of the
    // source that stays open.
    updateTimeDisplay(loadRecording ? 0 : waveform->playhead());
    waveform->endLiveRecording();
    // Empties the member while keeping the URL for the steps below, so a later stop cannot load
    // the same take twice.
    const QUrl take = std::exchange(recordingURL, QUrl());
    showRecordButton(recordButton, false, false);
    setPlayButtonOn(false);
    if (!loadRecording || take.isEmpty())
        return;

    leaveAnnotationMode();
    // Set before any waiting, because onStopped compares sourceURL with the take. The imported
    // MIDI, tempo and meter data belonged to the previous source and must not be applied to this
    // one.
    sourceURL = take;
    importedMIDIURL.clear();
    importedTempoMapURL.clear();
    importedMIDITempoEvents.clear();
    importedMIDIMeterEvents.clear();
    updateInstrumentMenuState();
    const auto analyzeTake = [this, take] {
        // The second argument is where startConversion passes autoBeatDetectionOn; a take is
        // loaded with false there, whatever that setting holds.
        analyze(take, false, true, false, false);
        status->setStringValue(QStringLiteral("Recorded ") + QFileInfo(take.toLocalFile()).fileName()
                               + QStringLiteral(" · waveform ready for conversion"));
    };
    if (!engine->isBusy()) {
        analyzeTake();
        return;
    }
    // A job of the previous source would refuse the take's analysis and leave
    // its waveform and notes under the take: it is stopped first.
    cancelAnalysis();
    const QPointer<SCORELOOMAppDelegate> weak(this);
    EngineStopWait wait;
    // A destroyed delegate counts as not busy, which ends the wait; onStopped then does nothing
    // because it checks the pointer again.
    wait.isBusy = [weak] { return weak && weak->engine->isBusy(); };
    wait.onStopped = [weak, take, analyzeTake] {
        // Another source may have been opened during the wait; the take's analysis is then dropped
        // instead of replacing it.
        if (weak && weak->sourceURL == take)
            analyzeTake();
    };
    wait.onGaveUp = [weak] {
        if (weak)
            weak->status->setStringValue(
                QStringLiteral("The waveform loader did not stop. Please try Analyze / Convert Source again."));
    };
    wait.start(this, engineStopAttempts);
}
