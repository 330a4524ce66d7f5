#pragma once

#include "platform/AudioBackend.h"

#include <vector>

// Renders the graph without a device: each call of renderPeriod() pulls the
// render callback for exactly one period, and the clock advances by exactly
// that period. Stopping and starting again continues the host clock.
class OfflineAudioBackend : public AudioBackend {
public:
    static constexpr std::uint64_t firstEpochHostTime = 1'000'000'000; // host time 1 s

    OfflineAudioBackend(double sampleRate, std::uint32_t periodFrames);

    double sampleRate() const override { return sampleRate_; }
    std::uint32_t periodFrames() const override { return periodFrames_; }
    std::optional<PlatformError> start(AudioGraph &graph) override;
    void stop() override;
    bool isRunning() const override { return graph_ != nullptr; }

    // Renders one period while running and gives its interleaved stereo
    // frames; nullptr when stopped. The buffer is reused by the next call.
    const float *renderPeriod();

    // Periods rendered since the last start.
    std::int64_t periodsRendered() const { return periods_; }

private:
    double sampleRate_;
    std::uint32_t periodFrames_;
    AudioGraph *graph_ = nullptr;
    std::uint64_t nextEpoch_ = firstEpochHostTime;
    std::int64_t periods_ = 0;
    std::vector<float> output_;
};
