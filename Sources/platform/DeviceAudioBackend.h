#pragma once

#include "platform/AudioBackend.h"

#include <QString>
#include <memory>

class RtAudio;

// The default output device through RtAudio (JACK, ALSA or PulseAudio,
// whichever RtAudio finds first with a device), at the device's preferred
// rate and with the period the device grants.
class DeviceAudioBackend : public AudioBackend {
public:
    static constexpr std::uint32_t requestedPeriodFrames = 512;

    DeviceAudioBackend();
    ~DeviceAudioBackend() override;

    double sampleRate() const override { return sampleRate_; }
    std::uint32_t periodFrames() const override { return periodFrames_; }
    std::optional<PlatformError> start(AudioGraph &graph) override;
    void stop() override;
    bool isRunning() const override;

    // The RtAudio API in use ("jack", "alsa", "pulse"), empty without a device.
    QString apiName() const;

private:
    static int callback(void *output, void *input, unsigned int frames, double streamTime, unsigned int status,
                        void *context);

    std::unique_ptr<RtAudio> audio_;
    unsigned int device_ = 0;
    bool hasDevice_ = false;
    double sampleRate_ = 0;
    std::uint32_t periodFrames_ = requestedPeriodFrames;
    AudioGraph *graph_ = nullptr;
};
