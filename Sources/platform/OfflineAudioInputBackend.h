#pragma once

#include "platform/AudioInputBackend.h"

#include <atomic>

// An input without hardware: the caller hands it frames with deliver(), which
// passes them to the receiver on the caller's thread while the stream runs.
// The first device is the default.
class OfflineAudioInputBackend : public AudioInputBackend {
public:
    OfflineAudioInputBackend(std::vector<AudioInputDevice> devices, double sampleRate);

    std::vector<AudioInputDevice> devices() override { return devices_; }
    void useDefaultDevice() override { selected_ = 0; }
    std::optional<PlatformError> selectDevice(const AudioInputDevice &device) override;
    AudioInputFormat format() override;
    std::optional<PlatformError> start(AudioInputReceiver &receiver, const AudioInputFormat &format) override;
    void stop() override { receiver_.store(nullptr); }
    bool isRunning() const override { return receiver_.load() != nullptr; }

    // Interleaved frames of the selected device's channel count; false when
    // the stream is not running.
    bool deliver(const float *interleaved, std::uint32_t frames);

private:
    std::vector<AudioInputDevice> devices_;
    double sampleRate_;
    std::size_t selected_ = 0;
    std::atomic<AudioInputReceiver *> receiver_{nullptr};
};
