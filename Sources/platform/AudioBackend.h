#pragma once

#include "platform/PlatformError.h"

#include <cstdint>
#include <optional>

class AudioGraph;

// Where the graph's output goes: a device stream or the offline renderer.
// The rate and period are known before the stream starts.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual double sampleRate() const = 0;
    virtual std::uint32_t periodFrames() const = 0;

    // Main thread.
    virtual std::optional<PlatformError> start(AudioGraph &graph) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
