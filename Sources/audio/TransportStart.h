#pragma once

#include "audio/AUInstrumentHost.h"
#include "audio/MIDIPreviewPlaybackMode.h"
#include "platform/PCMBuffer.h"

#include <QList>
#include <QSet>
#include <memory>
#include <variant>

// One start of the transport in the host's engine: the source from the start
// time, a click on every beat of the range and, when synchronised, the notes
// through the instrument, all from one anchor host time. Without an
// instrument (plain playback) only the source and the click play.
namespace TransportStart {

// The buffers, all at the engine's rate.
struct Sources {
    std::shared_ptr<const PCMBuffer> audio;
    std::shared_ptr<const PCMBuffer> beatClick;
    std::shared_ptr<const PCMBuffer> downbeatClick;
};

struct Request {
    double at = 0;    // requested start, seconds
    double limit = 0; // the play end: no later than the trim end
    bool synchronized = false;
    QList<MIDINotePreview> notes;
    QList<PedalEvent> pedalEvents;
    QList<double> beats;
    QSet<int> barStarts;
    MIDIPreviewPlaybackMode mode = MIDIPreviewPlaybackMode::original;
    bool metronomeEnabled = false;
    float metronomeVolume = 0.8f;
};

// The first and last frame of the played range in a buffer of `frames` frames
// at `rate`; an error when nothing remains.
struct Range {
    std::int64_t startFrame = 0;
    std::int64_t endFrame = 0;
};
std::variant<Range, ScoreloomError> range(double at, double limit, std::int64_t frames, double rate);

// Plain playback starts after two periods, at least 10 ms.
double plainLead(const AudioEngine &engine);

// The mixer volumes of a mode and the click's state.
void setMixerVolumes(AUInstrumentHost &host, MIDIPreviewPlaybackMode mode, bool metronomeEnabled,
                     float metronomeVolume);

// Stops any earlier transport, schedules and publishes the new one. The
// transport's start time is the start frame's time, so the source, the clicks
// and the notes are placed on the same frames.
std::variant<AUInstrumentHost::Transport, ScoreloomError> begin(AUInstrumentHost &host, const Sources &sources,
                                                                const Request &request);

} // namespace TransportStart
