/*
 * Replaces capture hardware with a fixed device list and one atomic receiver pointer, which
 * start() sets, stop() clears and deliver() reads.
 */
#include "platform/OfflineAudioInputBackend.h"

OfflineAudioInputBackend::OfflineAudioInputBackend(std::vector<AudioInputDevice> devices, double sampleRate)
    : devices_(std::move(devices))
    , sampleRate_(sampleRate)
{
}

// Matches by uid alone; an unknown uid leaves the earlier selection in place.
std::optional<PlatformError> OfflineAudioInputBackend::selectDevice(const AudioInputDevice &device)
{
    for (std::size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i].uid == device.uid) {
            selected_ = i;
            return std::nullopt;
        }
    }
    return PlatformError{QStringLiteral("Scoreloom.AudioInput"), 1, QStringLiteral("No such input device.")};
}

AudioInputFormat OfflineAudioInputBackend::format()
{
    // True for an empty device list, where selected_ is 0.
    if (selected_ >= devices_.size())
        return {};
    return {sampleRate_, static_cast<std::uint32_t>(devices_[selected_].channelNames.size())};
}

std::optional<PlatformError> OfflineAudioInputBackend::start(AudioInputReceiver &receiver, const AudioInputFormat &)
{
    receiver_.store(&receiver);
    return std::nullopt;
}

bool OfflineAudioInputBackend::deliver(const float *interleaved, std::uint32_t frames)
{
    // Loaded once, so a stop() during the call cannot null the pointer between check and use.
    AudioInputReceiver *receiver = receiver_.load();
    if (!receiver)
        return false;
    receiver->receive(interleaved, frames);
    return true;
}
