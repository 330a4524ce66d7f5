#pragma once

#include "audio/TakeSampleRing.h"
#include "platform/AudioInputBackend.h"

#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

// Carries a take from the input stream to its file. The input thread only
// copies the chosen channels of each block into a ring allocated up front; a
// thread of the writer's own empties the ring into the file. When the ring
// has no room for a block (the file cannot keep up), the block is dropped
// whole and the loss is reported, so the file holds only complete frames of
// the chosen channels.
class RecordingTakeWriter : public AudioInputReceiver {
public:
    // Writes interleaved frames of the chosen channels; the error's text when
    // the write failed.
    using Write = std::function<std::optional<QString>(const float *interleaved, std::size_t frames)>;
    // Both are called on the writer thread.
    struct Reports {
        // After each successful write: seconds written so far and the largest
        // absolute sample of that write.
        std::function<void(double elapsed, float peak)> written;
        // A failed write, or input lost because the ring was full.
        std::function<void(const QString &description)> failed;
    };
    static constexpr std::size_t framesPerWrite = 1024;

    // `channels`: for each channel of the file, the input channel it copies.
    RecordingTakeWriter(std::vector<int> channels, std::uint32_t inputChannels, double sampleRate,
                        std::size_t ringFrames, Write write, Reports reports);
    ~RecordingTakeWriter() override;
    RecordingTakeWriter(const RecordingTakeWriter &) = delete;
    RecordingTakeWriter &operator=(const RecordingTakeWriter &) = delete;

    void receive(const float *interleaved, std::uint32_t frames) noexcept override;

    // Writes what the ring still holds, ends the writer thread and lets go of
    // the write function (which closes the file). Call once the input stream
    // has stopped.
    void finish();

    std::uint64_t framesLost() const { return framesLost_.load(); }

    static QString lossDescription(std::uint64_t frames);

private:
    void run();

    std::vector<int> channels_;
    std::uint32_t inputChannels_;
    double sampleRate_;
    TakeSampleRing ring_;
    Write write_;
    Reports reports_;
    std::atomic<bool> finishing_{false};
    std::atomic<std::uint64_t> framesLost_{0};
    std::thread thread_;
};
