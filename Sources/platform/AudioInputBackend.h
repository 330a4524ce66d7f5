#pragma once

#include "platform/AudioInputDevice.h"
#include "platform/PlatformError.h"

#include <cstdint>
#include <optional>
#include <vector>

// What an input stream delivers: its rate and the channels of each frame.
struct AudioInputFormat {
    double sampleRate = 0;
    std::uint32_t channels = 0;
};

// Receives the input on the stream's own thread, which may be the real-time
// audio thread: implementations never lock, allocate or wait.
class AudioInputReceiver {
public:
    virtual ~AudioInputReceiver() = default;
    // `frames` interleaved frames of the format's channel count.
    virtual void receive(const float *interleaved, std::uint32_t frames) noexcept = 0;
};

// Where recordings come from: the devices of the sound system or a feed of
// known samples in tests. Every call but the receiver's is on the main thread.
class AudioInputBackend {
public:
    virtual ~AudioInputBackend() = default;

    // The devices with at least one input channel, in the system's order.
    virtual std::vector<AudioInputDevice> devices() = 0;
    // The system's default input for the next start.
    virtual void useDefaultDevice() = 0;
    // `device` for the next start; an error when it cannot be used.
    virtual std::optional<PlatformError> selectDevice(const AudioInputDevice &device) = 0;
    // The format of the device the next start uses; rate 0 without one.
    virtual AudioInputFormat format() = 0;

    // Streams `format` (what format() gave, which the receiver is laid out
    // for) to the receiver.
    virtual std::optional<PlatformError> start(AudioInputReceiver &receiver, const AudioInputFormat &format) = 0;
    // Once it returns, the receiver is not called again.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};
