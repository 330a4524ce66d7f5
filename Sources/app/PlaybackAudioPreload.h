#pragma once

#include "platform/MediaDecoder.h"

#include <QThreadPool>
#include <QUrl>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <variant>

// Decodes the working audio for playback on a background thread, so that
// Play finds it decoded. One decode is current at a time: a new one
// supersedes the last, whose result is dropped unseen. The result is handed
// over only on the thread that asks for it.
class PlaybackAudioPreload {
public:
    using Decode = std::function<MediaDecoder::Result(const QString &path, double sampleRate)>;
    using Decoded = std::variant<std::shared_ptr<const PCMBuffer>, PlatformError>;

    explicit PlaybackAudioPreload(Decode decode);
    // Waits for a decode that is running.
    ~PlaybackAudioPreload();

    // Decodes `url` at `sampleRate` (0: the file's own rate).
    void begin(const QUrl &url, double sampleRate);
    void cancel();
    bool isDecoding(const QUrl &url) const { return job_ && job_->url == url; }

    // The decoded audio of `url`, waiting for its decode while it runs; none
    // when no decode of `url` is current. The preload is then empty.
    std::optional<Decoded> take(const QUrl &url);

private:
    struct Job {
        QUrl url;
        std::shared_future<Decoded> result;
    };

    Decode decode_;
    std::optional<Job> job_;
    QThreadPool pool_;
};
