/*
 * Turns notes and pedal events into a MIDI schedule placed on the render clock, and sends
 * immediate MIDI beside it. A preview picks its own anchor a short lead after the clock reading,
 * while a synchronised start receives the anchor shared with the audio players. Edits during
 * playback compute a new anchor on the same timeline. Before a preview or an edit is published,
 * the old schedule is cleared and the instrument silenced.
 */
#include "audio/AUInstrumentHost.h"

#include "audio/AudioUnitError.h"
#include "model/MIDIExpression.h"
#include "platform/HostTime.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

// All leads and margins are in seconds. A lead has to exceed the instrument's latency, or the
// first events would be due before they could be rendered.
constexpr double minimumLead = 0.05;
constexpr double latencyMargin = 0.02;
constexpr double synchronizedStartMinimumLead = 0.08;
constexpr double synchronizedStartLatencyMargin = 0.04;
constexpr auto renderClockPollInterval = std::chrono::milliseconds(1);

} // namespace

std::optional<AUInstrumentHost::RenderClockReading> AUInstrumentHost::renderClock() const
{
    // The const_cast is needed because graph() is reached through a non-const engine; only the
    // last cycle is read here.
    const std::optional<RenderCycle> cycle = const_cast<AudioEngine &>(engine_).graph().clock().lastCycle();
    if (!cycle)
        return std::nullopt;
    return RenderClockReading{cycle->nextHostTime, cycle->sampleRate};
}

// Blocks the calling thread until the first render cycle has been recorded. The result is empty if
// none appears within the engine's waiting time.
std::optional<AUInstrumentHost::RenderClockReading> AUInstrumentHost::waitForRenderClock()
{
    // At least 20 checks a millisecond apart, and enough to span a few device
    // periods, so large sound-server buffers still start.
    const auto checks = static_cast<int>(std::ceil(engine_.renderClockWaitSeconds() / 0.001));
    for (int check = 0; check < checks; ++check) {
        if (const std::optional<RenderClockReading> clock = renderClock())
            return clock;
        std::this_thread::sleep_for(renderClockPollInterval);
    }
    return std::nullopt;
}

void AUInstrumentHost::clearRenderSchedule()
{
    delivery_.clear();
}

// The instrument's latency is passed along so that placement can account for it.
void AUInstrumentHost::publishSchedule(const QList<TimedMIDIEvent> &events, double startTime, std::uint64_t anchor,
                                       double sampleRate)
{
    delivery_.publish(RenderMIDISchedule::place(events, startTime, anchor, unitLatency(), sampleRate));
}

std::optional<ScoreloomError> AUInstrumentHost::startPreview(double startTime, const QList<MIDINotePreview> &notes,
                                                             const QList<PedalEvent> &pedalEvents, double leadTime)
{
    if (!unit_)
        return AudioUnitError::make(AudioUnitError::PreviewWithoutInstrument);
    // Used only to validate the input; the events that get published come from
    // makeTimedMIDIEvents(). Checking first means bad notes leave the current playback
    // undisturbed.
    const MIDIExpression::EventsResult valid = MIDIExpression::events(notes, startTime, false, pedalEvents);
    if (const auto *error = std::get_if<ScoreloomError>(&valid))
        return *error;
    if (const std::optional<ScoreloomError> error = startEngineIfNeeded())
        return error;
    clearRenderSchedule();
    resetUnit();
    allNotesOff();
    const std::optional<RenderClockReading> clock = waitForRenderClock();
    if (!clock)
        return AudioUnitError::playback(AudioUnitError::renderClockUnavailable);
    // The largest demand wins: with no requested lead time and a latency of 0.04 s, the choices
    // are 0.05, 0 and 0.06, so playback starts 0.06 s after the clock reading.
    const double lead = std::max({minimumLead, leadTime, unitLatency() + latencyMargin});
    publishSchedule(makeTimedMIDIEvents(notes, pedalEvents, startTime), startTime,
                    clock->hostTime + HostTime::fromSeconds(lead), clock->sampleRate);
    isPreviewing_ = true;
    return std::nullopt;
}

void AUInstrumentHost::updateSynchronizedMIDI(const QList<MIDINotePreview> &notes,
                                              const QList<PedalEvent> &pedalEvents)
{
    if (!transport_)
        return;
    const std::optional<RenderClockReading> clock = waitForRenderClock();
    if (!clock)
        return;
    // The new anchor and the source time it plays are both taken from this
    // one reading of the render clock, so the instrument stays on the audio's
    // timeline after the edit.
    const double lead = unit_ ? std::max(minimumLead, unitLatency() + latencyMargin) : minimumLead;
    // An edit made before the transport has reached its anchor must not start the instrument
    // early, so the original anchor is the lower limit. This also keeps the subtraction below from
    // wrapping.
    const std::uint64_t anchor = std::max(clock->hostTime + HostTime::fromSeconds(lead), transport_->anchorHostTime);
    // If the transport began at 10 s and the new anchor lies 3 s after the old one, the new
    // schedule starts at 13 s.
    const double startTime = transport_->startTime + HostTime::toSeconds(anchor - transport_->anchorHostTime);

    const MIDIExpression::EventsResult valid = MIDIExpression::events(notes, startTime, false, pedalEvents);
    // Invalid notes silence the instrument, but transport_ stays set and the audio players are not
    // stopped.
    if (std::holds_alternative<ScoreloomError>(valid)) {
        stopPreview();
        return;
    }
    clearRenderSchedule();
    resetUnit();
    allNotesOff();
    publishSchedule(makeTimedMIDIEvents(notes, pedalEvents, startTime), startTime, anchor, clock->sampleRate);
}

// On each channel the pedal is released first, since held notes could otherwise outlast the
// note-off message. Pitch bend then returns to its centre (0x00, 0x40 is 8192), followed by all
// notes off and all sound off.
void AUInstrumentHost::allNotesOff()
{
    if (!unit_)
        return;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        const auto control = static_cast<std::uint8_t>(0xB0 | channel);
        sendNow(control, 64, 0);
        sendNow(static_cast<std::uint8_t>(0xE0 | channel), 0x00, 0x40);
        sendNow(control, 123, 0);
        sendNow(control, 120, 0);
    }
}

std::optional<ScoreloomError> AUInstrumentHost::sendLiveMIDI(const QByteArray &message)
{
    // Held to the end so that the main thread cannot swap the unit between the check and the send.
    std::lock_guard lock(unitLock_);
    if (!unit_)
        return AudioUnitError::make(AudioUnitError::KeyboardWithoutInstrument);
    if (const std::optional<ScoreloomError> error = startEngineIfNeeded())
        return error;
    // An empty message sends nothing, yet the engine has been started and the call succeeds.
    if (!message.isEmpty())
        engine_.graph().sendImmediateMIDI(reinterpret_cast<const std::uint8_t *>(message.constData()),
                                          static_cast<std::size_t>(message.size()));
    return std::nullopt;
}

// A latency of 0.01 s gives the minimum of 0.08 s; a latency of 0.06 s gives 0.10 s.
double AUInstrumentHost::synchronizedStartLead() const
{
    return unit_ ? std::max(synchronizedStartMinimumLead, unitLatency() + synchronizedStartLatencyMargin)
                 : synchronizedStartMinimumLead;
}

void AUInstrumentHost::prepareSynchronizedStart()
{
    resetUnit();
    allNotesOff();
}

// Works without an instrument too, because the transport position depends only on transport_ and
// the render clock. The anchor must be the one given to the audio players.
void AUInstrumentHost::publishSynchronizedStart(const Transport &transport, const QList<MIDINotePreview> &notes,
                                                const QList<PedalEvent> &pedalEvents)
{
    transport_ = transport;
    publishSchedule(makeTimedMIDIEvents(notes, pedalEvents, transport.startTime), transport.startTime,
                    transport.anchorHostTime, transport.sampleRate);
    isPreviewing_ = true;
}
