/*
 * Hands the graph to the backend on start and sizes the render-clock wait from the backend's
 * period.
 */
#include "platform/AudioEngine.h"

#include <algorithm>

AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend)
    : backend_(std::move(backend))
{
}

AudioEngine::~AudioEngine()
{
    stop();
}

std::optional<PlatformError> AudioEngine::start()
{
    if (backend_->isRunning())
        return std::nullopt;
    return backend_->start(graph_);
}

void AudioEngine::stop()
{
    backend_->stop();
}

double AudioEngine::renderClockWaitSeconds() const
{
    // 512 frames at 48000 Hz last 10.7 ms, so the wait is about 43 ms; a rate of 0 gives 20 ms.
    const double period = sampleRate() > 0 ? periodFrames() / sampleRate() : 0;
    return std::max(0.02, 4 * period);
}
