#pragma once

#include <atomic>

// The level of one branch of the graph, set from any thread and read by the
// render thread once per cycle.
class GainStage {
public:
    void setVolume(float volume) { volume_.store(volume, std::memory_order_relaxed); }
    float volume() const { return volume_.load(std::memory_order_relaxed); }

private:
    std::atomic<float> volume_{1.0f};
};
