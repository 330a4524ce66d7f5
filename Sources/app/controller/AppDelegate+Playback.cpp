// The transport: Play/Stop, the start with and without an instrument, the
// playhead while playing, the end of the range, stop, the preview mode and
// the instrument's refresh after an edit.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ToolButton.h"
#include "audio/AUInstrumentHost.h"
#include "audio/LiveMIDIRoute.h"
#include "audio/TransportStart.h"
#include "model/EditDocument.h"
#include "platform/DeviceAudioBackend.h"
#include "timeline/TimeAxis.h"

#include <QMainWindow>
#include <QSettings>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// Seconds before the bound at which playback already counts as finished, since a tick rarely falls
// exactly on the end. With a bound of 10.0, the first tick at or after 9.985 ends it.
constexpr double endTolerance = 0.015;
// The integer division gives 8333 microseconds.
constexpr auto tickInterval = std::chrono::microseconds(1'000'000 / 120);

const QString missingInstrumentText = QStringLiteral(
    "Choose an Audio Unit instrument in MIDI → Audio Unit Instrument first");

} // namespace

// Creates the host on first use. Code that only wants to know the state tests auInstrumentHost_
// instead, so that asking does not open an audio backend.
AUInstrumentHost &SCORELOOMAppDelegate::auInstrumentHost()
{
    if (!auInstrumentHost_) {
        // The factory hook may be unset or return null; the device backend takes over in both
        // cases.
        std::unique_ptr<AudioBackend> backend = makeAudioBackend ? makeAudioBackend() : nullptr;
        if (!backend)
            backend = std::make_unique<DeviceAudioBackend>();
        auInstrumentHost_ = std::make_shared<AUInstrumentHost>(std::move(backend));
        if (liveMIDIRoute)
            liveMIDIRoute->attach(auInstrumentHost_);
    }
    return *auInstrumentHost_;
}

// Includes the phase in which startTransport is still preparing, so Play pressed then means stop,
// and selection changes do not move the playhead.
bool SCORELOOMAppDelegate::isPlaybackActive() const
{
    return isStartingPlayback || (auInstrumentHost_ && auInstrumentHost_->isTransportPlaying());
}

// Playback without an instrument runs on the same host, so a playing transport alone does not tell
// the two apart; transportIsPlain_ does.
bool SCORELOOMAppDelegate::playsThroughInstrument() const
{
    return auInstrumentHost_ && auInstrumentHost_->isTransportPlaying() && !transportIsPlain_;
}

void SCORELOOMAppDelegate::setPlayButtonOn(bool on)
{
    if (!playButton)
        return;
    playButton->setChecked(on);
    playButton->activeAppearance = on;
    playButton->updateSurface();
}

// The order of the checks matters: a recording gets the first claim on the Play command, and a
// running playback is stopped before any new start is considered.
void SCORELOOMAppDelegate::playPreview()
{
    if (routePlayToRecording())
        return;
    if (effectiveSourceURL().isEmpty()) {
        setPlayButtonOn(false);
        status->setStringValue(QStringLiteral("Drop audio or video before pressing Play"));
        return;
    }
    if (isPlaybackActive()) {
        stopPlayback();
        status->setStringValue(QStringLiteral("Playback stopped"));
        return;
    }
    const BeatMapState &map = document().beatMap();
    const double playhead = waveform->playhead();
    // Starts at the playhead only inside the trim range, whose end is excluded because nothing
    // would be left to play there. With a trim from 2.0 to 8.0, a playhead at 5.0 starts at 5.0,
    // while 1.0 and 8.0 both start at 2.0.
    const double start = map.trimStart <= playhead && playhead < map.trimEnd ? playhead : map.trimStart;
    if (auInstrumentHost().selectedIdentity())
        startSynchronizedAUPlayback(start);
    else
        beginSynchronizedPlayback(start);
}

void SCORELOOMAppDelegate::startSynchronizedAUPlayback(double at)
{
    startTransport(at, true);
}

void SCORELOOMAppDelegate::beginSynchronizedPlayback(double at)
{
    startTransport(at, false);
}

// The decoded working audio at the engine's rate, kept while the file stays
// the working audio.
std::shared_ptr<const PCMBuffer> SCORELOOMAppDelegate::playbackAudio(const QUrl &url, double rate,
                                                                     std::optional<QString> &error)
{
    // Both the file and the rate must match, as a buffer decoded for another engine rate cannot be
    // reused.
    if (decodedSource_ && decodedSourceURL_ == url && decodedSource_->sampleRate == rate)
        return decodedSource_;
    PlaybackAudioPreload::Decoded decoded = decodedPlaybackAudio(url, rate);
    if (const auto *failure = std::get_if<PlatformError>(&decoded)) {
        error = failure->message;
        return nullptr;
    }
    // The URL and the buffer change together and only after a successful decode, so a failure
    // leaves the earlier pair intact and still matching.
    decodedSourceURL_ = url;
    decodedSource_ = std::get<std::shared_ptr<const PCMBuffer>>(std::move(decoded));
    return decodedSource_;
}

// Runs one start from preparation to the playback timer. Once isStartingPlayback is set, each way
// out must clear it: the failures do so through failPlaybackStart, success does it after the
// transport has begun. Without a source it returns before changing anything.
void SCORELOOMAppDelegate::startTransport(double at, bool synchronized)
{
    const QUrl audio = effectiveSourceURL();
    if (audio.isEmpty())
        return;
    AUInstrumentHost &host = auInstrumentHost();
    if (!prepareMetronomeBuffers()) {
        failPlaybackStart(QStringLiteral("The click buffers could not be prepared"));
        return;
    }
    waveform->setPlayhead(at);
    // Remembered so that stop and end of range can bring the playhead back here when
    // returnsToCursorOnStop is set.
    playbackStartPosition = at;
    isStartingPlayback = true;
    setPlayButtonOn(true);
    status->setStringValue(synchronized ? QStringLiteral("Preparing sample-synchronized playback…")
                                        : QStringLiteral("Preparing synchronized playback…"));

    const BeatMapState &map = document().beatMap();
    const std::optional<AnalysisSnapshot> &snapshot = waveform->snapshot();
    // The earlier of the audio's end and the trim's end: a duration of 9.5 with a trim end of 12.0
    // gives 9.5. Without a snapshot the trim end stands alone.
    const double limit = std::min(snapshot ? snapshot->duration : map.trimEnd, map.trimEnd);
    const double rate = host.engine().sampleRate();
    std::optional<QString> error;
    // A rate of zero skips decoding and leaves both the buffer and the error empty, which the
    // check for a missing buffer further down turns into a message.
    const std::shared_ptr<const PCMBuffer> decoded = rate > 0 ? playbackAudio(audio, rate, error) : nullptr;
    if (error) {
        failPlaybackStart(*error);
        return;
    }
    TransportStart::Request request;
    request.at = at;
    request.limit = limit;
    request.synchronized = synchronized;
    request.notes = document().notes();
    request.pedalEvents = document().pedalEvents();
    request.beats = map.beats;
    request.barStarts = map.barStarts;
    request.mode = midiPreviewPlaybackMode;
    request.metronomeEnabled = metronomeEnabled;
    request.metronomeVolume = metronomeVolume;

    if (!decoded) {
        // No rate: the device is missing, and its start says why.
        const std::optional<PlatformError> failure = host.engine().start();
        failPlaybackStart(failure ? failure->message : QStringLiteral("The audio file has no playable samples."));
        return;
    }
    // clickAtRate dereferences the base clicks, so prepareMetronomeBuffers must have succeeded
    // first. Both clicks are needed even with the metronome off, because switching it on during
    // playback only raises the click mixer's volume.
    const TransportStart::Sources sources{decoded, clickAtRate(false, rate), clickAtRate(true, rate)};
    if (!sources.beatClick || !sources.downbeatClick) {
        failPlaybackStart(QStringLiteral("The click buffers could not be prepared"));
        return;
    }
    const std::variant<AUInstrumentHost::Transport, ScoreloomError> started
        = TransportStart::begin(host, sources, request);
    if (const auto *failure = std::get_if<ScoreloomError>(&started)) {
        failPlaybackStart(failure->message);
        return;
    }
    const AUInstrumentHost::Transport &transport = std::get<AUInstrumentHost::Transport>(started);
    transportIsPlain_ = !synchronized;
    // The transport may end before the requested limit. A limit of 9.5 and an end time of 9.3 give
    // 9.3; without an end time the limit holds.
    playbackBound_ = std::min(limit, transport.endTime.value_or(limit));
    isStartingPlayback = false;

    // A timer left from an earlier start has to go before its pointer is overwritten, or both
    // would keep ticking.
    removePlaybackObserver();
    auto *timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    // The cast drops the fraction, so the timer fires every 8 ms.
    timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(tickInterval));
    connect(timer, &QTimer::timeout, this, &SCORELOOMAppDelegate::playbackTick);
    timer->start();
    synchronizedPlaybackTimer = timer;

    setPlayButtonOn(true);
    status->setStringValue(synchronized ? QStringLiteral("Playing from beat-map sample clock")
                                        : QStringLiteral("Playing from edit cursor"));
}

// Takes the time from the transport's clock and does not count ticks, so a late or lost tick costs
// a redraw but causes no drift.
void SCORELOOMAppDelegate::playbackTick()
{
    if (!auInstrumentHost_)
        return;
    const std::optional<double> time = auInstrumentHost_->currentTransportTime();
    if (!time)
        return;
    timeAxis().setPlaybackPosition(*time);
    waveform->update();
    redrawNoteEditors();
    updateCounters(*time);
    // The clock stops at the end of the audio as read, which may come before
    // the analysed duration.
    if (*time >= playbackBound_ - endTolerance)
        finishPlaybackAtEnd(playbackBound_);
}

void SCORELOOMAppDelegate::finishPlaybackAtEnd(double duration)
{
    // Keeps the end from being handled twice while the flag is up.
    if (isFinishingPlaybackAtEnd)
        return;
    isFinishingPlaybackAtEnd = true;
    if (auInstrumentHost_) {
        auInstrumentHost_->stopSynchronizedTransport();
        auInstrumentHost_->stopPreview();
    }
    removePlaybackObserver();
    lastMetronomeBeatIndex.reset();
    // Read before finishTapMode ends the tapping, as the closing message depends on it.
    const bool wasTapping = isTapMode;
    finishTapMode();
    std::optional<double> playhead = std::min(document().beatMap().trimEnd, duration);
    // The start position must be fetched before bringPlaybackToRest, which clears it.
    if (returnsToCursorOnStop)
        playhead = playbackStartPosition;
    bringPlaybackToRest(playhead);
    status->setStringValue(wasTapping ? QStringLiteral("Tapped grid complete · playback stopped at end")
                                      : QStringLiteral("Playback complete"));
    const QPointer<SCORELOOMAppDelegate> weak(this);
    // The flag falls only on a later turn of the event loop, so calls made within this one are
    // still turned away.
    QTimer::singleShot(0, this, [weak] {
        if (weak)
            weak->isFinishingPlaybackAtEnd = false;
    });
}

// Undoes what startTransport set up, whichever step failed. The playhead stays at the attempted
// start.
void SCORELOOMAppDelegate::failPlaybackStart(const QString &message)
{
    isStartingPlayback = false;
    if (auInstrumentHost_) {
        auInstrumentHost_->stopSynchronizedTransport();
        auInstrumentHost_->stopPreview();
    }
    playbackStartPosition.reset();
    setPlayButtonOn(false);
    status->setStringValue(message);
}

void SCORELOOMAppDelegate::stopPlayback()
{
    // The clock has to be read before the transport is stopped; the last drawn play position
    // serves when the host gives no time.
    std::optional<double> stopTime = auInstrumentHost_ ? auInstrumentHost_->currentTransportTime() : std::nullopt;
    if (!stopTime)
        stopTime = timeAxis().axisPlaybackPosition();
    isStartingPlayback = false;
    if (auInstrumentHost_) {
        auInstrumentHost_->stopSynchronizedTransport();
        auInstrumentHost_->stopPreview();
    }
    removePlaybackObserver();
    lastMetronomeBeatIndex.reset();
    finishTapMode();
    // When nothing was started the start position is empty, and the playhead then stays where it
    // is.
    if (returnsToCursorOnStop)
        stopTime = playbackStartPosition;
    std::optional<double> playhead;
    if (stopTime && std::isfinite(*stopTime)) {
        const std::optional<AnalysisSnapshot> &snapshot = waveform->snapshot();
        // Keeps the resting point within the audio: with a duration of 12.0, a stop at 12.3 rests
        // at 12.0 and a negative time at 0.
        playhead = std::max(0.0, snapshot ? std::min(*stopTime, snapshot->duration) : *stopTime);
    }
    bringPlaybackToRest(playhead);
}

// The common end of stop and end of range: the playhead (when given) and the
// counters, no play cursor, the views redrawn, the Play button off.
void SCORELOOMAppDelegate::bringPlaybackToRest(std::optional<double> playhead)
{
    if (playhead) {
        waveform->setPlayhead(*playhead);
        updateCounters(*playhead);
    }
    playbackStartPosition.reset();
    timeAxis().setPlaybackPosition(std::nullopt);
    waveform->centerEditCursorIfOffscreen();
    waveform->update();
    redrawNoteEditors();
    setPlayButtonOn(false);
    transportIsPlain_ = false;
}

void SCORELOOMAppDelegate::returnToStart()
{
    // Stopping places the playhead itself, so it must come before the move to the trim start.
    stopPlayback();
    const double start = document().beatMap().trimStart;
    waveform->setPlayhead(start);
    updateCounters(start);
}

void SCORELOOMAppDelegate::removePlaybackObserver()
{
    if (synchronizedPlaybackTimer) {
        synchronizedPlaybackTimer->stop();
        // This can run inside the timer's own timeout, when playbackTick reaches the end, so the
        // timer must not be deleted on the spot.
        synchronizedPlaybackTimer->deleteLater();
    }
    synchronizedPlaybackTimer = nullptr;
}

// Edits reach a running instrument in every mode, so that a switch to the
// instrument plays the edited notes.
void SCORELOOMAppDelegate::refreshAUPreviewAfterEdit()
{
    // A plain transport has no instrument part to update; its notes are taken from the document
    // when the instrument joins.
    if (!playsThroughInstrument())
        return;
    auInstrumentHost_->updateSynchronizedMIDI(document().notes(), document().pedalEvents());
}

// Modes other than the original need a loaded instrument; a refusal returns false and leaves the
// mode as it was. During instrument playback the switch changes only mixer volumes, so the sound
// goes on without a restart.
bool SCORELOOMAppDelegate::changeMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode mode)
{
    if (mode != MIDIPreviewPlaybackMode::original) {
        if (auInstrumentHost_ && auInstrumentHost_->isLoading()) {
            status->setStringValue(QStringLiteral("Wait for the Audio Unit instrument to finish loading"));
            return false;
        }
        if (!auInstrumentHost_ || !auInstrumentHost_->selectedIdentity()) {
            status->setStringValue(missingInstrumentText);
            return false;
        }
    }
    if (playsThroughInstrument()) {
        TransportStart::setMixerVolumes(*auInstrumentHost_, mode, metronomeEnabled, metronomeVolume);
    } else if (transportIsPlain_ && auInstrumentHost_ && auInstrumentHost_->isTransportPlaying()) {
        if (mode != MIDIPreviewPlaybackMode::original) {
            // The instrument joins: playback moves to the synchronised path
            // from where it is.
            const double time = auInstrumentHost_->currentTransportTime().value_or(waveform->playhead());
            removePlaybackObserver();
            auInstrumentHost_->stopSynchronizedTransport();
            transportIsPlain_ = false;
            waveform->setPlayhead(time);
            // Must precede the start, because startTransport copies the current mode into its
            // request. The early return then leaves the status text of that start in place.
            setMIDIPreviewPlaybackMode(mode);
            startSynchronizedAUPlayback(time);
            return true;
        }
        TransportStart::setMixerVolumes(*auInstrumentHost_, mode, metronomeEnabled, metronomeVolume);
    }
    setMIDIPreviewPlaybackMode(mode);
    status->setStringValue(QStringLiteral("MIDI preview: ") + MIDIPreviewPlaybackModes::menuTitle(mode));
    return true;
}

void SCORELOOMAppDelegate::setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode mode)
{
    midiPreviewPlaybackMode = mode;
    QSettings().setValue(QStringLiteral("midiPreviewPlaybackMode"), MIDIPreviewPlaybackModes::rawValue(mode));
}

void SCORELOOMAppDelegate::selectMIDIPreviewPlaybackMode(int tag)
{
    const QList<MIDIPreviewPlaybackMode> &modes = MIDIPreviewPlaybackModes::allCases();
    // The tag is an index into the list of modes; one outside it, such as -1, is ignored.
    if (tag >= 0 && tag < modes.size())
        changeMIDIPreviewPlaybackMode(modes[tag]);
}

void SCORELOOMAppDelegate::toggleMIDIPreviewAB()
{
    // Any mode other than the instrument alone switches to the instrument, so only from there does
    // the toggle lead back to the original.
    changeMIDIPreviewPlaybackMode(midiPreviewPlaybackMode == MIDIPreviewPlaybackMode::instrument
                                      ? MIDIPreviewPlaybackMode::original
                                      : MIDIPreviewPlaybackMode::instrument);
}
