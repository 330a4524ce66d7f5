#pragma once

#include "platform/RenderCycle.h"

#include <atomic>
#include <optional>

// The last rendered cycle as other threads see it. The render thread writes it
// once per cycle without waiting (a sequence lock, all sequentially consistent
// atomics); readers retry while a write is in progress, so they always get
// one cycle's consistent values.
class RenderClock {
public:
    void publish(const RenderCycle &cycle)
    {
        const unsigned sequence = sequence_.load();
        sequence_.store(sequence + 1);
        sampleTime_.store(cycle.sampleTime);
        hostTime_.store(cycle.hostTime);
        frames_.store(cycle.frames);
        sampleRate_.store(cycle.sampleRate);
        nextHostTime_.store(cycle.nextHostTime);
        sequence_.store(sequence + 2);
    }

    void clear()
    {
        publish({});
    }

    // The last rendered cycle, or none before the first cycle since a clear.
    std::optional<RenderCycle> lastCycle() const
    {
        for (;;) {
            const unsigned before = sequence_.load();
            if (before & 1u)
                continue;
            RenderCycle cycle{sampleTime_.load(), hostTime_.load(),
                              frames_.load(), sampleRate_.load(),
                              nextHostTime_.load()};
            if (sequence_.load() != before)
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
