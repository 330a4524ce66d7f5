/*
 * Lists RtAudio's input devices and streams one of them to a receiver. useDefaultDevice and
 * selectDevice only record a choice in device_; format and start look it up when they are called.
 * start takes rate and channel count from the format passed in, so a caller asks format() first.
 * The receiver pointer is atomic because start and stop write it while the audio callback reads
 * it. RtAudio's exceptions end here and turn into empty results or PlatformError values.
 */
#include "platform/DeviceAudioInputBackend.h"

#include "platform/RtAudioStream.h"

#include <rtaudio/RtAudio.h>

namespace {

const QString errorDomain = QStringLiteral("Scoreloom.AudioInput");

enum ErrorCode : int {
    NoAudioSystem = 1,
    DeviceUnusable = 2,
    StreamFailed = 3,
};

} // namespace

DeviceAudioInputBackend::DeviceAudioInputBackend()
{
    try {
        audio_ = std::make_unique<RtAudio>();
        audio_->showWarnings(false);
    } catch (const RtAudioError &) {
        // A null audio_ stands for a missing sound system: devices() is then empty, format() has
        // rate 0, and selectDevice and start return NoAudioSystem.
        audio_.reset();
    }
}

DeviceAudioInputBackend::~DeviceAudioInputBackend()
{
    stop();
}

std::vector<AudioInputDevice> DeviceAudioInputBackend::devices()
{
    std::vector<AudioInputDevice> found;
    if (!audio_)
        return found;
    try {
        const unsigned int count = audio_->getDeviceCount();
        for (unsigned int index = 0; index < count; ++index) {
            const RtAudio::DeviceInfo info = audio_->getDeviceInfo(index);
            if (!info.probed || info.inputChannels == 0)
                continue;
            AudioInputDevice device;
            // The id is RtAudio's index, not the position in the returned list: with an
            // output-only device at 0 and a microphone at 1, the first entry has id 1.
            device.id = index;
            device.uid = QString::fromStdString(info.name);
            device.name = device.uid;
            for (unsigned int channel = 1; channel <= info.inputChannels; ++channel)
                device.channelNames.append(QStringLiteral("Input %1").arg(channel));
            found.push_back(device);
        }
    } catch (const RtAudioError &) {
    }
    // An exception partway ends the listing but keeps the devices found before it.
    return found;
}

QString DeviceAudioInputBackend::apiName() const
{
    return audio_ ? QString::fromStdString(RtAudio::getApiName(audio_->getCurrentApi())) : QString();
}

void DeviceAudioInputBackend::useDefaultDevice()
{
    device_.reset();
}

std::optional<PlatformError> DeviceAudioInputBackend::selectDevice(const AudioInputDevice &device)
{
    if (!audio_)
        return PlatformError{errorDomain, NoAudioSystem, QStringLiteral("No sound system is available.")};
    try {
        const RtAudio::DeviceInfo info = audio_->getDeviceInfo(device.id);
        // An index can come to mean another device when hardware is added or removed, so the name
        // found there must still equal the listed one. On failure the earlier choice in device_
        // stays.
        if (info.probed && info.inputChannels > 0 && QString::fromStdString(info.name) == device.uid) {
            device_ = device.id;
            return std::nullopt;
        }
    } catch (const RtAudioError &) {
    }
    return PlatformError{errorDomain, DeviceUnusable, QStringLiteral("The device cannot record.")};
}

AudioInputFormat DeviceAudioInputBackend::format()
{
    if (!audio_)
        return {};
    try {
        if (audio_->getDeviceCount() == 0)
            return {};
        const unsigned int index = device_ ? *device_ : audio_->getDefaultInputDevice();
        const RtAudio::DeviceInfo info = audio_->getDeviceInfo(index);
        if (!info.probed)
            return {};
        // The device's preferred rate wins if it reports one; otherwise 48000 Hz is used.
        const double rate = info.preferredSampleRate > 0 ? info.preferredSampleRate : 48000.0;
        return {rate, info.inputChannels};
    } catch (const RtAudioError &) {
        return {};
    }
}

std::optional<PlatformError> DeviceAudioInputBackend::start(AudioInputReceiver &receiver,
                                                            const AudioInputFormat &inputFormat)
{
    if (!audio_)
        return PlatformError{errorDomain, NoAudioSystem, QStringLiteral("No sound system is available.")};
    // Ends a running stream first, so calling start again replaces the old receiver with the new
    // one.
    stop();
    try {
        RtAudio::StreamParameters input;
        input.deviceId = device_ ? *device_ : audio_->getDefaultInputDevice();
        input.nChannels = inputFormat.channels;
        RtAudio::StreamOptions options;
        options.streamName = "Scoreloom Recording";
        // RtAudio may change this value. The granted size is not kept, since each callback brings
        // its own frame count.
        unsigned int frames = requestedPeriodFrames;
        // Stored before the stream starts so that the first callback already finds its receiver.
        receiver_.store(&receiver);
        audio_->openStream(nullptr, &input, RTAUDIO_FLOAT32, static_cast<unsigned int>(inputFormat.sampleRate),
                           &frames, &DeviceAudioInputBackend::callback, this, &options);
        audio_->startStream();
    } catch (const RtAudioError &error) {
        // Closes a stream that opened but did not start, and clears the receiver so that isRunning
        // is false.
        stop();
        return PlatformError{errorDomain, StreamFailed, QString::fromStdString(error.getMessage())};
    }
    return std::nullopt;
}

void DeviceAudioInputBackend::stop()
{
    // Clearing the pointer alone would not be enough, because a callback that has already loaded
    // it could still call the receiver; the stream has to be closed first.
    if (audio_)
        closeRtAudioStream(*audio_);
    receiver_.store(nullptr);
}

bool DeviceAudioInputBackend::isRunning() const
{
    return audio_ && receiver_.load() && audio_->isStreamRunning();
}

int DeviceAudioInputBackend::callback(void *, void *input, unsigned int frames, double, unsigned int, void *context)
{
    auto *self = static_cast<DeviceAudioInputBackend *>(context);
    // Loaded once, so the check and the call see the same pointer even if it is cleared in
    // between.
    AudioInputReceiver *receiver = self->receiver_.load();
    if (input && receiver)
        receiver->receive(static_cast<const float *>(input), frames);
    return 0;
}
