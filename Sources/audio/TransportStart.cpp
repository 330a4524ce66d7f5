/*
 * Starts playback by tying the source, the clicks and the notes to one future host time. The
 * request is checked first, then the old transport is stopped, the range is turned into frames and
 * the engine is started if it is idle. The render clock's reading plus a lead gives the anchor
 * from which every player is scheduled. Publishing the transport comes last, after the players and
 * volumes are set.
 */
#include "audio/TransportStart.h"

#include "audio/AudioUnitError.h"
#include "model/MIDIExpression.h"
#include "platform/HostTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double plainMinimumLead = 0.01;

std::int64_t framesOf(double seconds, double rate)
{
    return std::llround(seconds * rate);
}

} // namespace

namespace TransportStart {

std::variant<Range, ScoreloomError> range(double at, double limit, std::int64_t frames, double rate)
{
    // The negated comparison also rejects a rate that is NaN.
    if (!(rate > 0) || frames <= 0)
        return AudioUnitError::playback(QStringLiteral("The audio file has no playable samples."));
    const double duration = double(frames) / rate;
    // Both ends are clamped to the file, and the end never precedes the start. For 10 s at 48000
    // Hz, a start of 9.5 and a limit of 12 give frames 456000 to 480000; a limit before the start
    // gives an empty range and so the error below.
    const double start = std::max(0.0, std::min(duration, at));
    const double end = std::max(start, std::min(duration, limit));
    const Range result{framesOf(start, rate), std::min(frames, framesOf(end, rate))};
    if (result.endFrame - result.startFrame < 1)
        return AudioUnitError::playback(QStringLiteral("Nothing remains inside the playback range."));
    return result;
}

double plainLead(const AudioEngine &engine)
{
    const double rate = engine.sampleRate();
    // At 48000 Hz, periods of 512 frames give a lead of about 21.3 ms, while periods of 128 would
    // give 5.3 ms and are raised to 10 ms.
    return std::max(plainMinimumLead, rate > 0 ? 2.0 * engine.periodFrames() / rate : 0.0);
}

void setMixerVolumes(AUInstrumentHost &host, MIDIPreviewPlaybackMode mode, bool metronomeEnabled,
                     float metronomeVolume)
{
    host.sourceMixer().setVolume(MIDIPreviewPlaybackModes::playsSourceAudio(mode) ? 1.0f : 0.0f);
    host.instrumentMixer().setVolume(MIDIPreviewPlaybackModes::playsInstrument(mode) ? 1.0f : 0.0f);
    host.clickMixer().setVolume(metronomeEnabled ? metronomeVolume : 0.0f);
}

std::variant<AUInstrumentHost::Transport, ScoreloomError> begin(AUInstrumentHost &host, const Sources &sources,
                                                                const Request &request)
{
    if (request.synchronized) {
        if (!host.selectedIdentity())
            return AudioUnitError::playback(
                QStringLiteral("Choose an Audio Unit instrument before starting synchronized playback."));
        // The converted events are not kept; the call only shows whether conversion succeeds. It
        // runs before the stop below, so a request refused here leaves the current transport
        // playing.
        const MIDIExpression::EventsResult valid
            = MIDIExpression::events(request.notes, request.at, false, request.pedalEvents);
        if (const auto *error = std::get_if<ScoreloomError>(&valid))
            return *error;
    }
    host.stopSynchronizedTransport();

    const PCMBuffer &audio = *sources.audio;
    const double rate = audio.sampleRate;
    // An error from here on returns with the earlier transport already stopped.
    const std::variant<Range, ScoreloomError> bounds = range(request.at, request.limit, audio.frames(), rate);
    if (const auto *error = std::get_if<ScoreloomError>(&bounds))
        return *error;
    const Range played = std::get<Range>(bounds);

    if (request.synchronized)
        host.installDiagnosticTapsIfNeeded();
    if (!host.engine().isRunning()) {
        if (const std::optional<PlatformError> error = host.engine().start())
            return AudioUnitError::passOn(*error);
    }
    const std::optional<AUInstrumentHost::RenderClockReading> clock = host.waitForRenderClock();
    if (!clock)
        return AudioUnitError::playback(QStringLiteral("The shared audio render clock did not start."));

    const double lead = request.synchronized ? host.synchronizedStartLead() : plainLead(host.engine());
    // The lead leaves time to queue everything before the anchor is reached.
    const std::uint64_t anchor = clock->hostTime + HostTime::fromSeconds(lead);
    if (request.synchronized) {
        // The start is the rounded frame's time rather than the requested one, so that rounding
        // does not show up as a timing error.
        host.configureDiagnosticTargets(request.notes, request.beats, double(played.startFrame) / rate, anchor);
        host.prepareSynchronizedStart();
    }

    const std::int64_t frameCount
        = std::min<std::int64_t>(played.endFrame - played.startFrame, std::numeric_limits<std::uint32_t>::max());
    host.sourcePlayer().play({{sources.audio, played.startFrame, frameCount, anchor}});

    std::vector<ScheduledBufferPlayer::Segment> clicks;
    for (qsizetype index = 0; index < request.beats.size(); ++index) {
        const std::int64_t beatFrame = framesOf(request.beats[index], rate);
        // The range is half open: a beat on the start frame clicks at the anchor, and one on the
        // end frame does not click.
        if (beatFrame < played.startFrame || beatFrame >= played.endFrame)
            continue;
        // Bar starts are indexes into the full beat list, so the loop counts skipped beats as
        // well.
        const auto &buffer = request.barStarts.contains(int(index)) ? sources.downbeatClick : sources.beatClick;
        clicks.push_back({buffer, 0, buffer->frames(), HostTime::ofFrame(anchor, beatFrame - played.startFrame, rate)});
    }
    host.clickPlayer().play(std::move(clicks));

    setMixerVolumes(host, request.mode, request.metronomeEnabled, request.metronomeVolume);
    const AUInstrumentHost::Transport transport{double(played.startFrame) / rate, double(played.endFrame) / rate,
                                                anchor, clock->sampleRate};
    // A plain start hands over empty lists even when the request carries notes.
    host.publishSynchronizedStart(transport, request.synchronized ? request.notes : QList<MIDINotePreview>{},
                                  request.synchronized ? request.pedalEvents : QList<PedalEvent>{});
    return transport;
}

} // namespace TransportStart
