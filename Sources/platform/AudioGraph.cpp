/*
 * Mixes two players and an instrument into interleaved stereo, in chunks that fit a scratch buffer
 * allocated once in the constructor. Each chunk publishes its cycle on the clock, renders the
 * players, feeds queued MIDI to the instrument, runs it and sums the branches with their gains.
 * The sample counter, zeroed by prepare and advanced after each chunk, places the cycles in host
 * time, so prepare has to come before the first render.
 */
#include "platform/AudioGraph.h"

#include "platform/HostTime.h"
#include "platform/InstrumentNode.h"

#include <algorithm>

AudioGraph::AudioGraph()
    : scratch_(6 * static_cast<std::size_t>(maximumChunkFrames), 0.0f)
{
}

void AudioGraph::discardImmediateMIDI()
{
    while (immediate_.front())
        immediate_.pop();
}

bool AudioGraph::sendImmediateMIDI(const std::uint8_t *bytes, std::size_t size)
{
    MIDIMessage message;
    if (!MIDIMessage::make(bytes, size, message))
        return false;
    std::lock_guard lock(producerLock_);
    return immediate_.push(message);
}

void AudioGraph::prepare(double sampleRate, std::uint64_t epochHostTime)
{
    sampleRate_ = sampleRate;
    epochHostTime_ = epochHostTime;
    sampleCounter_ = 0;
    clock_.clear();
}

void AudioGraph::halt()
{
    clock_.clear();
    sourcePlayer_.collectAll();
    clickPlayer_.collectAll();
}

void AudioGraph::render(float *output, std::uint32_t frames)
{
    while (frames > 0) {
        // A request for 10000 frames becomes chunks of 4096, 4096 and 1808, each a cycle of its
        // own with its own hook call.
        const std::uint32_t chunk = std::min(frames, maximumChunkFrames);
        renderChunk(output, chunk);
        output += 2 * static_cast<std::size_t>(chunk);
        frames -= chunk;
    }
}

void AudioGraph::renderChunk(float *output, std::uint32_t frames)
{
    // Both times are computed from the epoch instead of by adding durations, so rounding does not
    // build up and one cycle's end equals the next one's start.
    const RenderCycle cycle{sampleCounter_, HostTime::ofFrame(epochHostTime_, sampleCounter_, sampleRate_), frames,
                            sampleRate_, HostTime::ofFrame(epochHostTime_, sampleCounter_ + frames, sampleRate_)};
    clock_.publish(cycle);

    float *sourceLeft = scratch_.data();
    float *sourceRight = sourceLeft + maximumChunkFrames;
    float *clickLeft = sourceRight + maximumChunkFrames;
    float *clickRight = clickLeft + maximumChunkFrames;
    float *instrumentLeft = clickRight + maximumChunkFrames;
    float *instrumentRight = instrumentLeft + maximumChunkFrames;
    for (std::size_t plane = 0; plane < 6; ++plane)
        std::fill_n(sourceLeft + plane * maximumChunkFrames, frames, 0.0f);

    sourcePlayer_.render(cycle, sourceLeft, sourceRight);
    clickPlayer_.render(cycle, clickLeft, clickRight);
    if (instrument_) {
        instrument_->beginCycle(frames);
        while (const MIDIMessage *message = immediate_.front()) {
            if (!instrument_->addMIDI(0, message->bytes.data(), message->size))
                break;
            // Popped only once the instrument has taken it, so a refused message stays at the
            // front and the order holds.
            immediate_.pop();
        }
        if (hook_)
            hook_(hookContext_, cycle, *instrument_);
        instrument_->run(cycle, instrumentLeft, instrumentRight);
    } else {
        // Dropped so that old messages do not sound late once an instrument is set.
        discardImmediateMIDI();
    }

    const float source = sourceGain_.volume();
    const float click = clickGain_.volume();
    const float instrument = instrumentGain_.volume();
    const float main = mainGain_.volume();
    // The taps get the samples before any gain, with the branch's own gain beside them; the main
    // gain is not passed.
    if (MixerTaps *taps = taps_.load(std::memory_order_acquire)) {
        taps->capture(MixerTaps::Mixer::instrument, cycle, instrument, instrumentLeft, instrumentRight);
        taps->capture(MixerTaps::Mixer::click, cycle, click, clickLeft, clickRight);
    }
    for (std::uint32_t i = 0; i < frames; ++i) {
        output[2 * i] = main * (source * sourceLeft[i] + click * clickLeft[i] + instrument * instrumentLeft[i]);
        output[2 * i + 1] = main * (source * sourceRight[i] + click * clickRight[i] + instrument * instrumentRight[i]);
    }
    sampleCounter_ += frames;
}
