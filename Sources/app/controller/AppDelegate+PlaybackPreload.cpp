// The working audio decoded for playback ahead of Play: started with the
// analysis of the file that is to become the working audio (a new source, its
// normalised or trimmed copy), kept or started again once the result is
// applied, and taken by the next Play.

#include "app/SCORELOOMAppDelegate.h"

#include "audio/AUInstrumentHost.h"

namespace {

constexpr double likelyDeviceRate = 48000;

} // namespace

void SCORELOOMAppDelegate::decodePlaybackAudioAhead(const QUrl &audio)
{
    if (!playbackPreload_)
        playbackPreload_ = std::make_unique<PlaybackAudioPreload>(decodePlaybackAudio);
    if (audio.isEmpty()) {
        playbackPreload_->cancel();
        return;
    }
    if (playbackPreload_->isDecoding(audio))
        return;
    // The device is not opened for this: until the engine has a rate, the
    // usual rate of the sound server is the best guess. Resampling a decoded
    // buffer at Play would cost about as much as decoding again.
    const double engineRate = auInstrumentHost_ ? auInstrumentHost_->engine().sampleRate() : 0;
    const double rate = engineRate > 0 ? engineRate : likelyDeviceRate;
    playbackPreload_->begin(audio, rate);
}

void SCORELOOMAppDelegate::playbackAudioChanged()
{
    // The new analysis may have read new contents at the same address.
    decodedSource_.reset();
    decodedSourceURL_.clear();
    decodePlaybackAudioAhead(effectiveSourceURL());
}

PlaybackAudioPreload::Decoded SCORELOOMAppDelegate::decodedPlaybackAudio(const QUrl &url, double rate)
{
    std::optional<PlaybackAudioPreload::Decoded> ahead = playbackPreload_ ? playbackPreload_->take(url) : std::nullopt;
    if (ahead) {
        const auto *buffer = std::get_if<std::shared_ptr<const PCMBuffer>>(&*ahead);
        if (!buffer || (*buffer)->sampleRate == rate)
            return *ahead;
    }
    MediaDecoder::Result decoded = decodePlaybackAudio(url.toLocalFile(), rate);
    if (auto *failure = std::get_if<PlatformError>(&decoded))
        return std::move(*failure);
    return std::make_shared<const PCMBuffer>(std::move(std::get<PCMBuffer>(decoded)));
}
