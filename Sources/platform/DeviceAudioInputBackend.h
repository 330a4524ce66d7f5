#pragma once

#include "platform/AudioInputBackend.h"

#include <atomic>
#include <memory>

class RtAudio;

// Input devices through RtAudio (JACK, ALSA or PulseAudio, whichever RtAudio
// finds first with a device). A device is known by its name, and its channels
// are "Input 1", "Input 2", … since no sound system here names them. A stream
// records every channel of the device at its preferred rate.
class DeviceAudioInputBackend : public AudioInputBackend {
public:
    static constexpr unsigned int requestedPeriodFrames = 1024;

    DeviceAudioInputBackend();
    ~DeviceAudioInputBackend() override;

    std::vector<AudioInputDevice> devices() override;
    void useDefaultDevice() override;
    std::optional<PlatformError> selectDevice(const AudioInputDevice &device) override;
    AudioInputFormat format() override;
    std::optional<PlatformError> start(AudioInputReceiver &receiver, const AudioInputFormat &format) override;
    void stop() override;
    bool isRunning() const override;

    // The RtAudio API in use ("jack", "alsa", "pulse"), empty without one.
    QString apiName() const;

private:
    static int callback(void *output, void *input, unsigned int frames, double streamTime, unsigned int status,
                        void *context);

    std::unique_ptr<RtAudio> audio_;
    std::optional<unsigned int> device_; // empty: the default input
    std::atomic<AudioInputReceiver *> receiver_{nullptr}; // read on the audio thread
};
