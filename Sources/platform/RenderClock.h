#pragma once

#include "platform/RenderCycle.h"

#include <atomic>
#include <optional>

// The last rendered cycle as other threads see it. The render thread writes it
// once per cycle without waiting (a sequence lock); readers retry while a
// write is in progress, so they always get one cycle's consistent values.
class RenderClock {
public:
    void publish(const RenderCycle &cycle)
    {
        const unsigned sequence = sequence_.load(std::memory_order_relaxed);
        sequence_.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        sampleTime_.store(cycle.sampleTime, std::memory_order_relaxed);
        hostTime_.store(cycle.hostTime, std::memory_order_relaxed);
        frames_.store(cycle.frames, std::memory_order_relaxed);
        sampleRate_.store(cycle.sampleRate, std::memory_order_relaxed);
        nextHostTime_.store(cycle.nextHostTime, std::memory_order_relaxed);
        sequence_.store(sequence + 2, std::memory_order_release);
    }

    void clear()
    {
        publish({});
    }

    // The last rendered cycle, or none before the first cycle since a clear.
    std::optional<RenderCycle> lastCycle() const
    {
        for (;;) {
            const unsigned before = sequence_.load(std::memory_order_acquire);
            if (before & 1u)
                continue;
            RenderCycle cycle{sampleTime_.load(std::memory_order_relaxed), hostTime_.load(std::memory_order_relaxed),
                              frames_.load(std::memory_order_relaxed), sampleRate_.load(std::memory_order_relaxed),
                              nextHostTime_.load(std::memory_order_relaxed)};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence_.load(std::memory_order_relaxed) != before)
                continue;
            if (!(cycle.sampleRate > 0))
                return std::nullopt;
            return cycle;
        }
    }

private:
    std::atomic<unsigned> sequence_{0};
    std::atomic<std::int64_t> sampleTime_{0};
    std::atomic<std::uint64_t> hostTime_{0};
    std::atomic<std::uint32_t> frames_{0};
    std::atomic<double> sampleRate_{0};
    std::atomic<std::uint64_t> nextHostTime_{0};
};
