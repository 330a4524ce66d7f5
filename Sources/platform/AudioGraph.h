#pragma once

#include "platform/GainStage.h"
#include "platform/MIDIMessage.h"
#include "platform/MixerTaps.h"
#include "platform/RenderClock.h"
#include "platform/RenderCycle.h"
#include "platform/SPSCRing.h"
#include "platform/ScheduledBufferPlayer.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class InstrumentNode;

// The one fixed graph, rendered in one callback: the source player, the click
// player and the instrument, each through its gain stage, summed into a
// stereo output with the main gain.
//
// Rendering never locks, allocates, logs or waits. Messages sent "now" from
// other threads cross through a preallocated ring and reach the instrument at
// the start of the next cycle; what does not fit a cycle's MIDI buffer stays
// in the ring for the next one.
class AudioGraph {
public:
    static constexpr std::uint32_t maximumChunkFrames = 4096;

    // Called once per cycle on the render thread after the immediate messages
    // and before the instrument runs; it may add MIDI at frame offsets.
    using PreRenderHook = void (*)(void *context, const RenderCycle &cycle, InstrumentNode &instrument);

    AudioGraph();

    ScheduledBufferPlayer &sourcePlayer() { return sourcePlayer_; }
    ScheduledBufferPlayer &clickPlayer() { return clickPlayer_; }
    GainStage &sourceGain() { return sourceGain_; }
    GainStage &clickGain() { return clickGain_; }
    GainStage &instrumentGain() { return instrumentGain_; }
    GainStage &mainGain() { return mainGain_; }
    const RenderClock &clock() const { return clock_; }

    // Only while no cycle runs.
    void setInstrument(InstrumentNode *instrument) { instrument_ = instrument; }
    InstrumentNode *instrument() const { return instrument_; }
    void setPreRenderHook(PreRenderHook hook, void *context)
    {
        hook_ = hook;
        hookContext_ = context;
    }
    void discardImmediateMIDI();

    // Any thread: from the next cycle on, the levels of the instrument and
    // click mixers go to `taps` (none: nothing is measured). The taps must
    // outlive every cycle that may still use them.
    void setMixerTaps(MixerTaps *taps) { taps_.store(taps, std::memory_order_release); }
    MixerTaps *mixerTaps() const { return taps_.load(std::memory_order_acquire); }

    // Any thread but the render thread: queues one message for offset 0 of the
    // next cycle. False when the ring is full or the message too long.
    bool sendImmediateMIDI(const std::uint8_t *bytes, std::size_t size);

    // Called by the backend when a stream starts (frame 0 at host time
    // `epochHostTime`) and when it stops.
    void prepare(double sampleRate, std::uint64_t epochHostTime);
    void halt();

    // Render thread: renders `frames` interleaved stereo frames into `output`.
    void render(float *output, std::uint32_t frames);

private:
    void renderChunk(float *output, std::uint32_t frames);

    ScheduledBufferPlayer sourcePlayer_;
    ScheduledBufferPlayer clickPlayer_;
    GainStage sourceGain_;
    GainStage clickGain_;
    GainStage instrumentGain_;
    GainStage mainGain_;
    RenderClock clock_;
    InstrumentNode *instrument_ = nullptr;
    PreRenderHook hook_ = nullptr;
    void *hookContext_ = nullptr;
    std::atomic<MixerTaps *> taps_{nullptr};

    std::mutex producerLock_; // between sending threads only; never the render thread
    SPSCRing<MIDIMessage, 4096> immediate_;

    double sampleRate_ = 0;
    std::uint64_t epochHostTime_ = 0;
    std::int64_t sampleCounter_ = 0;
    std::vector<float> scratch_; // six planes of maximumChunkFrames
};
