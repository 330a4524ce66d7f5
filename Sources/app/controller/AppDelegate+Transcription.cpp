// Transcription runs: the analysed source turned into notes and pedal events
// by the local engine's "preview" job or a cloud job (AppDelegate+CloudTranscription.cpp).

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/ToolButton.h"
#include "model/EditDocument.h"
#include "model/NumericConversion.h"
#include "model/UUIDText.h"
#include "pianoroll/PianoRollView.h"
#include "services/DesktopAccountSession.h"
#include "services/EngineClient.h"
#include "services/EngineRequest.h"

#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

constexpr double fadeInDuration = 0.28;

// Accepts null and skips views without a parent, for hiding as well as for showing, so callers
// need not check whether a view has been placed.
void showInWindow(QWidget *view, bool shown)
{
    if (view && view->parentWidget())
        view->setVisible(shown);
}

// Every callback passes this test first. It fails when the controller is gone, when the run has
// ended and cleared the ID, or when a newer run has set its own, so late events cannot alter the
// display.
bool isCurrentPreview(const QPointer<SCORELOOMAppDelegate> &controller, const QUuid &job)
{
    return controller && controller->activePreviewID == job;
}

// The pedal events of a result, shifted by `offset`: an element needs a
// numeric "time"; its "value" is an integer clamped to 0...127, else 0.
QList<PedalEvent> pedalEventsOfResult(const QJsonArray &elements, double offset)
{
    QList<PedalEvent> events;
    for (const QJsonValue &element : elements) {
        const QJsonObject object = element.toObject();
        const QJsonValue time = object.value(QLatin1String("time"));
        if (!time.isDouble())
            continue;
        const QJsonValue value = object.value(QLatin1String("value"));
        // A value of 140 gives 127, and a value sent as text gives 0; in both cases the event is
        // kept.
        const int level = value.isDouble() ? int(numeric::roundClamped(value.toDouble(), 0, 127)) : 0;
        events.append(PedalEvent{newUUIDString(), time.toDouble() + offset, level});
    }
    return pedalEventsInTimeOrder(std::move(events));
}

// Elements that are not objects or that fromMapping rejects are skipped one by one, so a bad note
// does not discard the others.
QList<MIDINotePreview> notesOfResult(const QJsonArray &elements, double offset)
{
    QList<MIDINotePreview> notes;
    for (const QJsonValue &element : elements) {
        if (!element.isObject())
            continue;
        if (std::optional<MIDINotePreview> note = MIDINotePreview::fromMapping(element.toObject(), offset))
            notes.append(std::move(*note));
    }
    return notes;
}

} // namespace

// The end is held to the audio's length: with 90 seconds of audio and a marker at 120, the range
// ends at 90. Without a snapshot the length counts as 0, and beginPitchPreview does not get this
// far.
SCORELOOMAppDelegate::TrimRange SCORELOOMAppDelegate::transcriptionTrimRange() const
{
    const double duration = waveform->snapshot() ? waveform->snapshot()->duration : 0;
    return {waveform->trimStart(), std::min(duration, waveform->trimEnd())};
}

// All refusals come before the first change of state, so a run that is turned down leaves the
// progress display and the active job as they were. After that, the cloud and local paths differ
// only in who does the work.
void SCORELOOMAppDelegate::beginPitchPreview(const QUrl &source, bool detectCloudBeats)
{
    if (!waveform->snapshot() || engine->isBusy())
        return;
    if (selectedSourceProfileValue.isLegacy()) {
        status->setStringValue(
            QStringLiteral("This legacy model is unavailable. Choose a current converter in Settings."));
        return;
    }
    const std::optional<QString> cloudModel = selectedSourceProfileValue.cloudModelIdentifier();
    // Only a cloud model needs the saved token; the offline converter runs without an account.
    if (cloudModel && !desktopAccount().keychain().savedToken()) {
        status->setStringValue(
            QStringLiteral("Sign in to use Scoreloom Cloud, or choose Basic Pitch to convert offline."));
        // Queued for the event loop, so the account window opens after this method has returned.
        QTimer::singleShot(0, this, [this] { openAccountWindow(); });
        return;
    }
    const TrimRange range = transcriptionTrimRange();
    // Written as a negated comparison so that a start that is not a number is refused along with
    // empty and reversed ranges.
    if (!(range.end > range.start))
        return;

    // The ID is stored before the job starts, because callbacks are accepted only while it
    // matches.
    const QUuid job = QUuid::createUuid();
    activePreviewID = job;
    progress->setValue(0);
    showInWindow(progress, true);
    showInWindow(cancel, true);
    waveform->setAnalyzing(true);
    waveform->setAnalysisProgress(0);
    const QString text = cloudModel ? QStringLiteral("Preparing cloud conversion…") : QStringLiteral("Starting Basic Pitch…");
    waveform->setAnalysisMessage(text);
    status->setStringValue(text);
    // The notes the user has stay until a result replaces them: a failed or
    // cancelled run must not leave the roll empty.

    const QPointer<SCORELOOMAppDelegate> weak(this);
    // Result times count from the start of the range. The start is captured now, so moving the
    // trim marker during the run does not shift where the notes land.
    const double offset = range.start;
    const auto onEvent = [weak, job, offset](const EngineEvent &event) {
        if (isCurrentPreview(weak, job))
            weak->handlePitchPreview(event, offset);
    };
    const auto onCompletion = [weak, job](const std::optional<ScoreloomError> &error) {
        if (isCurrentPreview(weak, job))
            weak->completePitchPreview(error);
    };
    if (cloudModel) {
        beginCloudPreview(source, *cloudModel, detectCloudBeats, range, job, onEvent, onCompletion);
        return;
    }
    engine->run(EngineRequest::preview(source.toLocalFile(), range.start, range.end), onEvent, onCompletion, 0);
}

// Clearing the ID first makes any later callback of this job stale. On success there is no text to
// set, since the result event has already put the notes and their message in place.
void SCORELOOMAppDelegate::completePitchPreview(const std::optional<ScoreloomError> &error)
{
    activePreviewID.reset();
    showInWindow(progress, false);
    showInWindow(cancel, false);
    waveform->setAnalyzing(false);
    if (error) {
        status->setStringValue(error->message);
        fadeInPlaced({waveform});
    }
}

void SCORELOOMAppDelegate::handlePitchPreview(const EngineEvent &event, double offset)
{
    switch (event.kind) {
    case EngineEvent::Kind::progress: {
        const double value = event.value.value_or(0);
        // The bar takes a whole number from 0 to 100, while the waveform gets the value as it
        // came. An event without a value counts as 0.
        progress->setValue(int(numeric::roundClamped(value, 0, 100)));
        waveform->setAnalysisProgress(value);
        const QString message = event.message.value_or(QStringLiteral("Transcribing notes…"));
        waveform->setAnalysisMessage(message);
        status->setStringValue(message);
        break;
    }
    case EngineEvent::Kind::result:
        if (event.result.isObject())
            applyPitchPreviewResult(event.result.toObject(), offset);
        break;
    case EngineEvent::Kind::error:
        // Only the text changes here; hiding the progress display is left to completePitchPreview.
        status->setStringValue(event.message.value_or(QStringLiteral("MIDI preview transcription failed")));
        break;
    }
}

// Replaces the notes, and where the result carries them also the rhythm and pedal events, then
// brings the editors into view. All times are moved by the offset into the time of the whole
// source.
void SCORELOOMAppDelegate::applyPitchPreviewResult(const QJsonObject &result, double offset)
{
    // An earlier export belongs to the notes about to be replaced, so its URL and drag button are
    // withdrawn first.
    exportedMIDIURL.clear();
    if (dragMIDIButton) {
        dragMIDIButton->stopReadyPulse();
        dragMIDIButton->hide();
    }

    // A result without this key gives an empty object; the lookups below then find nothing and the
    // present rhythm stays.
    const QJsonObject rhythm = result.value(QLatin1String("cloud_rhythm")).toObject();
    const QJsonValue bpm = rhythm.value(QLatin1String("bpm"));
    const QJsonValue beats = rhythm.value(QLatin1String("beats"));
    const QJsonValue downbeats = rhythm.value(QLatin1String("downbeats"));
    // With an offset of 12.5, beats at 0.5 and 1.0 become 13.0 and 13.5. One element that is not a
    // number voids the whole list, as a gap would misplace the beats after it.
    const auto times = [offset](const QJsonArray &values) -> std::optional<QList<double>> {
        QList<double> list;
        for (const QJsonValue &value : values) {
            if (!value.isDouble())
                return std::nullopt;
            list.append(value.toDouble() + offset);
        }
        return list;
    };
    // Tempo, beats and downbeats are applied together or not at all, so the grid never mixes old
    // and new parts.
    if (bpm.isDouble() && beats.isArray() && downbeats.isArray()) {
        const auto beatTimes = times(beats.toArray());
        const auto downbeatTimes = times(downbeats.toArray());
        if (beatTimes && downbeatTimes) {
            waveform->applyDetectedRhythm(bpm.toDouble(), *beatTimes, *downbeatTimes);
            tempo->setText(QString::asprintf("%.1f", bpm.toDouble()));
            updateCounters(waveform->playhead());
        }
    }

    const QList<MIDINotePreview> notes = notesOfResult(result.value(QLatin1String("notes")).toArray(), offset);
    pianoRoll->setNotes(notes);
    // An empty array replaces the pedal events with none, whereas a missing one leaves those of
    // the document in place.
    const QJsonValue pedal = result.value(QLatin1String("pedal_events"));
    if (pedal.isArray())
        document().setPedalEvents(pedalEventsOfResult(pedal.toArray(), offset), EditDocument::Change::loaded);

    generatedDiagnosticNotes = notes;
    // Read back from the document, so this also holds the pedal events that were kept when the
    // result had none.
    generatedDiagnosticPedals = document().pedalEvents();
    generatedDiagnosticDate = QDateTime::currentDateTime();

    enableProjectAnnotationEditing();
    pianoRoll->update();
    waveform->setAnalyzing(false);
    showInWindow(pianoRoll, showsMIDIRoll);
    showInWindow(editorDivider, showsMIDIRoll);
    updateControllerLaneVisibility();
    applyMIDIKeyboardLegendVisibility();
    // Has to follow the visibility changes above, because fadeInPlaced passes over views that are
    // hidden.
    fadeInPlaced({waveform, pianoRoll});

    status->setStringValue(notes.isEmpty() ? QStringLiteral("No notes detected for MIDI preview")
                                           : QStringLiteral("MIDI preview ready · ") + QString::number(notes.size())
                                                 + QStringLiteral(" notes detected"));
}

void SCORELOOMAppDelegate::fadeInPlaced(const QList<QWidget *> &views)
{
    QList<QWidget *> placed;
    for (QWidget *view : views) {
        // A view the window does not hold would open as a window of its own.
        if (view && view->parentWidget() && view->isVisible())
            placed.append(view);
    }
    fadeInTogether(placed, fadeInDuration);
}
