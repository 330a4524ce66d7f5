/*
 * Runs decodes on a one-thread pool and hands the current one's result over through a shared
 * future.
 */
#include "app/PlaybackAudioPreload.h"

PlaybackAudioPreload::PlaybackAudioPreload(Decode decode)
    : decode_(std::move(decode))
{
    pool_.setMaxThreadCount(1);
}

PlaybackAudioPreload::~PlaybackAudioPreload()
{
    cancel();
    pool_.waitForDone();
}

void PlaybackAudioPreload::begin(const QUrl &url, double sampleRate)
{
    cancel();
    auto promise = std::make_shared<std::promise<Decoded>>();
    job_ = Job{url, promise->get_future().share()};
    // The task holds copies and shares the promise, so it touches no member and can finish after
    // its job was dropped.
    pool_.start([promise, decode = decode_, path = url.toLocalFile(), sampleRate] {
        MediaDecoder::Result decoded = decode(path, sampleRate);
        if (auto *failure = std::get_if<PlatformError>(&decoded))
            promise->set_value(std::move(*failure));
        else
            promise->set_value(std::make_shared<const PCMBuffer>(std::move(std::get<PCMBuffer>(decoded))));
    });
}

// A decode already running cannot be stopped; it finishes into a result
// nobody holds any more.
void PlaybackAudioPreload::cancel()
{
    // A queued decode removed here never sets its promise, so its job has to go as well.
    pool_.clear();
    job_.reset();
}

std::optional<PlaybackAudioPreload::Decoded> PlaybackAudioPreload::take(const QUrl &url)
{
    if (!isDecoding(url))
        return std::nullopt;
    // The job is taken out before the wait, so a second take() finds nothing.
    const std::shared_future<Decoded> result = std::exchange(job_, std::nullopt)->result;
    return result.get();
}
