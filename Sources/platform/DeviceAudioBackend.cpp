/*
 * Plays an AudioGraph through an RtAudio output stream. The constructor settles the device and its
 * rate once; start opens the stream, sets graph_ and prepares the graph, after which RtAudio's
 * callback pulls frames from it. The callback uses graph_ without a null check, so graph_ must be
 * set before the stream starts and cleared only after it has been closed.
 */
#include "platform/DeviceAudioBackend.h"

#include "platform/AudioGraph.h"
#include "platform/RtAudioStream.h"

#include <rtaudio/RtAudio.h>

#include <chrono>

namespace {

constexpr char errorDomain[] = "Scoreloom.AudioDevice";

enum ErrorCode : int {
    NoOutputDevice = 1,
    StreamFailed = 2,
};

std::uint64_t steadyNanoseconds()
{
    // Nanoseconds match the ticks of HostTime, and the steady clock does not jump when the system
    // time is changed.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

DeviceAudioBackend::DeviceAudioBackend()
{
    try {
        audio_ = std::make_unique<RtAudio>();
        audio_->showWarnings(false);
        if (audio_->getDeviceCount() == 0)
            return;
        device_ = audio_->getDefaultOutputDevice();
        const RtAudio::DeviceInfo info = audio_->getDeviceInfo(device_);
        // Returning here leaves hasDevice_ false although audio_ exists; start then answers
        // NoOutputDevice and apiName stays empty.
        if (!info.probed || info.outputChannels == 0)
            return;
        sampleRate_ = info.preferredSampleRate > 0 ? info.preferredSampleRate : 48000.0;
        hasDevice_ = true;
    } catch (const RtAudioError &) {
        hasDevice_ = false;
    }
}

DeviceAudioBackend::~DeviceAudioBackend()
{
    stop();
}

QString DeviceAudioBackend::apiName() const
{
    if (!audio_ || !hasDevice_)
        return {};
    return QString::fromStdString(RtAudio::getApiName(audio_->getCurrentApi()));
}

std::optional<PlatformError> DeviceAudioBackend::start(AudioGraph &graph)
{
    if (!hasDevice_)
        return PlatformError{errorDomain, NoOutputDevice, QStringLiteral("No audio output device is available.")};
    if (isRunning())
        return std::nullopt;
    try {
        // If an earlier attempt opened the stream but could not start it, the open stream is used
        // again with the period already granted.
        if (!audio_->isStreamOpen()) {
            RtAudio::StreamParameters output;
            output.deviceId = device_;
            output.nChannels = 2;
            RtAudio::StreamOptions options;
            options.streamName = "Scoreloom";
            unsigned int frames = requestedPeriodFrames;
            // `frames` goes in as the wish for 512 and comes back as the size RtAudio granted,
            // which is what periodFrames() reports.
            audio_->openStream(&output, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned int>(sampleRate_), &frames,
                               &DeviceAudioBackend::callback, this, &options);
            periodFrames_ = frames;
        }
        graph_ = &graph;
        // Dates frame 0 just before the stream starts. It also resets the counter that rendering
        // advances, so it must not run after startStream.
        graph.prepare(sampleRate_, steadyNanoseconds());
        audio_->startStream();
    } catch (const RtAudioError &error) {
        graph_ = nullptr;
        return PlatformError{errorDomain, StreamFailed, QString::fromStdString(error.getMessage())};
    }
    return std::nullopt;
}

void DeviceAudioBackend::stop()
{
    if (!audio_)
        return;
    closeRtAudioStream(*audio_);
    if (graph_)
        graph_->halt();
    graph_ = nullptr;
}

bool DeviceAudioBackend::isRunning() const
{
    return audio_ && graph_ && audio_->isStreamRunning();
}

int DeviceAudioBackend::callback(void *output, void *, unsigned int frames, double, unsigned int, void *context)
{
    auto *self = static_cast<DeviceAudioBackend *>(context);
    // The cast and the layout rely on openStream's RTAUDIO_FLOAT32, two channels and RtAudio's
    // default interleaving.
    self->graph_->render(static_cast<float *>(output), frames);
    // Zero tells RtAudio to keep the stream going.
    return 0;
}
