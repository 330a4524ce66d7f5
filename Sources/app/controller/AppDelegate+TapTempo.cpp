// Tap mode: the beats from the edit cursor on are replaced by taps along with
// the playing audio, and the whole tapped grid becomes one undo step.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/ToolButton.h"
#include "audio/AUInstrumentHost.h"
#include "audio/TransportStart.h"
#include "platform/HostTime.h"
#include "waveform/BeatMapArithmetic.h"
#include "waveform/TapTempoGrid.h"

#include <chrono>
#include <cmath>

namespace {

constexpr double restartDelay = 1; // seconds after tap mode ends before it may begin again

void showTapButtonState(ToolButton *button, bool on)
{
    if (!button)
        return;
    button->setChecked(on);
    button->activeAppearance = on;
    button->updateSurface();
}

} // namespace

// Seconds from a steady clock, so changing the system time cannot lengthen or shorten the restart
// delay. The value is useful just for comparing with other readings.
double SCORELOOMAppDelegate::systemUptime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The press that begins tap mode is not itself recorded as a tap. If the mode ended at 100 s,
// presses before 101 s do nothing, so a late tap does not start a new grid.
void SCORELOOMAppDelegate::tapBeat()
{
    if (isTapMode)
        recordTap();
    else if (systemUptime() >= tapModeRestartAllowedAt)
        beginTapMode();
}

void SCORELOOMAppDelegate::beginTapMode()
{
    if (!waveform->snapshot() || sourceURL.isEmpty()) {
        status->setStringValue(QStringLiteral("Load audio before recording a tap grid"));
        return;
    }
    // The returned state is kept for finishTapMode, which hands it back so that the whole tapped
    // grid can become one undo step.
    tapStartState = waveform->beginTappedGrid();
    isTapMode = true;
    showTapButtonState(tapButton, true);
    status->setStringValue(QStringLiteral("Tap mode: press T or Return on each beat · stop playback to finish"));
    if (!isPlaybackActive())
        playPreview();
}

void SCORELOOMAppDelegate::recordTap()
{
    if (!isTapMode)
        return;
    // The instrument host's transport gives the time while it plays. Otherwise the waveform's
    // playback position is used, and without one the playhead.
    std::optional<double> time;
    if (auInstrumentHost_ && auInstrumentHost_->isTransportPlaying())
        time = auInstrumentHost_->currentTransportTime();
    if (!time)
        time = waveform->playbackPosition().value_or(waveform->playhead());
    // A refused beat ends here, with no click and no new tempo.
    if (!std::isfinite(*time) || !waveform->addTappedBeat(*time))
        return;

    // Read after the beat was added, so the nearest index found below already takes the new tap
    // into account.
    const BeatMapState &map = document().beatMap();
    if (metronomeEnabled) {
        const qsizetype index = beatmap::nearestBeatIndex(map.beats, *time);
        if (index >= 0) {
            lastMetronomeBeatIndex = int(index);
            if (prepareMetronome())
                playClickNow(map.barStarts.contains(int(index)));
        }
    }

    // Without a tempo the status shows a dash and the tempo field keeps its former value. A result
    // of 119.96 is shown as 120.0.
    const std::optional<double> bpm = taptempo::tempo(map.beats, map.meterDenominator);
    QString tempoText = QStringLiteral("—");
    if (bpm) {
        tempoText = QString::asprintf("%.1f", *bpm);
        tempo->setText(tempoText);
    }
    status->setStringValue(QStringLiteral("Tap %1 recorded · %2 BPM · press T/Return again")
                               .arg(map.beats.size())
                               .arg(tempoText));
}

// The click sounds at the earliest time the engine can still schedule.
void SCORELOOMAppDelegate::playClickNow(bool downbeat)
{
    AUInstrumentHost &host = auInstrumentHost();
    const std::optional<AUInstrumentHost::RenderClockReading> clock = host.waitForRenderClock();
    if (!clock)
        return;
    const std::shared_ptr<const PCMBuffer> click = clickAtRate(downbeat, host.engine().sampleRate());
    if (!click)
        return;
    // The click must match the engine's sample rate and is scheduled ahead of the clock reading by
    // the lead, converted from seconds to host time.
    host.clickPlayer().play(
        {{click, 0, click->frames(), clock->hostTime + HostTime::fromSeconds(TransportStart::plainLead(host.engine()))}});
}

// Does nothing outside tap mode, so a second call cannot finish the grid again or extend the
// restart delay.
void SCORELOOMAppDelegate::finishTapMode()
{
    if (!isTapMode)
        return;
    isTapMode = false;
    tapModeRestartAllowedAt = systemUptime() + restartDelay;
    showTapButtonState(tapButton, false);
    if (tapStartState) {
        waveform->finishTappedGrid(*tapStartState);
        tapStartState.reset();
    }
    updateCounters(waveform->playbackPosition().value_or(waveform->playhead()));
    status->setStringValue(QStringLiteral("Tapped grid complete · designate a downbeat if needed"));
}
