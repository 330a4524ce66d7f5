/*
 * Passes audio from the input thread to a file through a ring, with no file access on the input
 * thread. receive() fills the ring or counts the loss, while run() loops on the writer thread,
 * writing blocks and reporting progress, errors and losses. finish() sets a flag, waits until the
 * ring is empty and then releases the write function.
 */
#include "audio/RecordingTakeWriter.h"

#include <chrono>
#include <cmath>

namespace {

constexpr auto idleWait = std::chrono::milliseconds(2);

} // namespace

RecordingTakeWriter::RecordingTakeWriter(std::vector<int> channels, std::uint32_t inputChannels, double sampleRate,
                                         std::size_t ringFrames, Write write, Reports reports)
    : channels_(std::move(channels))
    , inputChannels_(inputChannels)
    , sampleRate_(sampleRate)
    , ring_(ringFrames, channels_.size())
    , write_(std::move(write))
    , reports_(std::move(reports))
{
    // Started in the body, when the members that run() uses have all been initialised.
    thread_ = std::thread([this] { run(); });
}

RecordingTakeWriter::~RecordingTakeWriter()
{
    finish();
}

void RecordingTakeWriter::receive(const float *interleaved, std::uint32_t frames) noexcept
{
    if (!ring_.hasRoomFor(frames)) {
        // Relaxed order is enough, since this is a bare counter that guards no other data.
        framesLost_.fetch_add(frames, std::memory_order_relaxed);
        return;
    }
    const std::size_t fileChannels = channels_.size();
    for (std::uint32_t f = 0; f < frames; ++f) {
        // With 4 input channels and channels_ {2, 3}, frame 1 begins at sample 4 and samples 6 and
        // 7 are copied.
        const float *from = interleaved + static_cast<std::size_t>(f) * inputChannels_;
        float *to = ring_.pendingFrame(f);
        for (std::size_t i = 0; i < fileChannels; ++i)
            to[i] = from[channels_[i]];
    }
    ring_.publish(frames);
}

void RecordingTakeWriter::finish()
{
    // Makes a second call harmless, such as the destructor's after an explicit finish().
    if (!thread_.joinable())
        return;
    finishing_.store(true, std::memory_order_release);
    thread_.join();
    // Released only after the join, because run() calls it until its last pass.
    write_ = nullptr;
}

QString RecordingTakeWriter::lossDescription(std::uint64_t frames)
{
    return QStringLiteral("The recording fell behind and lost %1 frames of input").arg(frames);
}

void RecordingTakeWriter::run()
{
    std::vector<float> block(framesPerWrite * channels_.size());
    std::uint64_t written = 0;
    std::uint64_t lostReported = 0;
    for (;;) {
        // Read before emptying the ring: whatever arrived before the finish
        // is still written.
        const bool finishing = finishing_.load(std::memory_order_acquire);
        const std::size_t frames = ring_.take(block);
        if (frames > 0) {
            // After a failed write the block is gone and the elapsed time does not advance, but
            // the loop goes on with the next one.
            if (const std::optional<QString> error = write_(block.data(), frames)) {
                reports_.failed(*error);
            } else {
                written += frames;
                float peak = 0;
                for (std::size_t i = 0; i < frames * channels_.size(); ++i)
                    peak = std::max(peak, std::fabs(block[i]));
                reports_.written(static_cast<double>(written) / sampleRate_, peak);
            }
        }
        const std::uint64_t lost = framesLost_.load(std::memory_order_relaxed);
        // Only the new loss is reported: a total rising from 512 to 1536 gives a report of 1024
        // frames.
        if (lost > lostReported) {
            reports_.failed(lossDescription(lost - lostReported));
            lostReported = lost;
        }
        // The thread sleeps or ends only when the ring gave nothing, so a backlog is written
        // without pauses.
        if (frames == 0) {
            if (finishing)
                return;
            std::this_thread::sleep_for(idleWait);
        }
    }
}
