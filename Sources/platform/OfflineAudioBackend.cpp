/*
 * Drives an AudioGraph from the caller's thread, counting rendered periods so that stop() can set
 * the epoch of the next start().
 */
#include "platform/OfflineAudioBackend.h"

#include "platform/AudioGraph.h"
#include "platform/HostTime.h"

OfflineAudioBackend::OfflineAudioBackend(double sampleRate, std::uint32_t periodFrames)
    : sampleRate_(sampleRate)
    , periodFrames_(periodFrames)
    , output_(2 * static_cast<std::size_t>(periodFrames), 0.0f)
{
}

std::optional<PlatformError> OfflineAudioBackend::start(AudioGraph &graph)
{
    graph_ = &graph;
    periods_ = 0;
    graph.prepare(sampleRate_, nextEpoch_);
    return std::nullopt;
}

void OfflineAudioBackend::stop()
{
    // A second stop() returns here, so the same periods are not added to the epoch twice.
    if (!graph_)
        return;
    graph_->halt();
    graph_ = nullptr;
    nextEpoch_ = HostTime::ofFrame(nextEpoch_, periods_ * periodFrames_, sampleRate_);
}

const float *OfflineAudioBackend::renderPeriod()
{
    if (!graph_)
        return nullptr;
    graph_->render(output_.data(), periodFrames_);
    ++periods_;
    return output_.data();
}
