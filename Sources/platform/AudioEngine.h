#pragma once

#include "platform/AudioBackend.h"
#include "platform/AudioGraph.h"

#include <memory>
#include <optional>

// The graph and the backend that pulls it.
class AudioEngine {
public:
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine();

    AudioGraph &graph() { return graph_; }
    AudioBackend &backend() { return *backend_; }
    double sampleRate() const { return backend_->sampleRate(); }
    std::uint32_t periodFrames() const { return backend_->periodFrames(); }

    std::optional<PlatformError> start();
    void stop();
    bool isRunning() const { return backend_->isRunning(); }

    // How long a caller may wait for the first cycle after a start: a few
    // periods, never less than 20 ms.
    double renderClockWaitSeconds() const;

private:
    AudioGraph graph_;
    std::unique_ptr<AudioBackend> backend_;
};
