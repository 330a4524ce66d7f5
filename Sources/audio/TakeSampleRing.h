#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Frames of a take on their way from the input thread to the writer thread:
// one producer, one consumer, allocated once. The producer writes a whole
// block or nothing, so a full ring loses whole blocks, never part of a frame.
class TakeSampleRing {
public:
    TakeSampleRing(std::size_t capacityFrames, std::size_t channels)
        : channels_(channels)
        , capacityFrames_(capacityFrames)
        , samples_(capacityFrames * channels)
    {
    }

    std::size_t channels() const { return channels_; }

    // Producer: room for `frames` more frames.
    bool hasRoomFor(std::size_t frames) const
    {
        return capacityFrames_ - (head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire))
               >= frames;
    }

    // Producer: the slot of frame `offset` past the last published one. The
    // caller has checked the room.
    float *pendingFrame(std::size_t offset)
    {
        return &samples_[((head_.load(std::memory_order_relaxed) + offset) % capacityFrames_) * channels_];
    }

    // Producer: makes `frames` filled frames visible to the consumer.
    void publish(std::size_t frames) { head_.store(head_.load(std::memory_order_relaxed) + frames, std::memory_order_release); }

    // Consumer: copies up to `destination.size() / channels` frames out; the
    // number of frames copied.
    std::size_t take(std::span<float> destination)
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        const std::size_t available = head_.load(std::memory_order_acquire) - tail;
        const std::size_t frames = std::min(available, destination.size() / channels_);
        for (std::size_t f = 0; f < frames; ++f) {
            const float *from = &samples_[((tail + f) % capacityFrames_) * channels_];
            std::copy(from, from + channels_, destination.begin() + static_cast<std::ptrdiff_t>(f * channels_));
        }
        tail_.store(tail + frames, std::memory_order_release);
        return frames;
    }

private:
    std::size_t channels_;
    std::size_t capacityFrames_;
    std::vector<float> samples_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};
