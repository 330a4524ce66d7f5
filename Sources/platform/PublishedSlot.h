#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// A slot holding one immutable value (or nothing) that the main thread
// replaces whole while the render thread reads it.
//
// Every publication, an empty one included, gets the next generation number;
// the generation, never an address, identifies what the render thread serves.
// The render thread stores the generation it read at the start of each cycle,
// and the main thread frees a replaced value only once that number has moved
// past it. The render thread never frees anything.
template <typename T>
class PublishedSlot {
public:
    struct Entry {
        std::uint64_t generation = 0;
        std::unique_ptr<const T> value;
    };

    PublishedSlot() { current_.store(new Entry{0, nullptr}, std::memory_order_release); }
    PublishedSlot(const PublishedSlot &) = delete;
    PublishedSlot &operator=(const PublishedSlot &) = delete;

    ~PublishedSlot()
    {
        delete current_.load(std::memory_order_acquire);
        for (Entry *entry : retired_)
            delete entry;
    }

    // Main thread. Publishes `value` (nothing when null) with one release store
    // and gives its generation.
    std::uint64_t publish(std::unique_ptr<const T> value)
    {
        auto *entry = new Entry{++lastGeneration_, std::move(value)};
        retired_.push_back(current_.exchange(entry, std::memory_order_acq_rel));
        collect();
        return entry->generation;
    }

    std::uint64_t clear() { return publish(nullptr); }

    // Render thread, once per cycle: the current entry, whose generation is
    // recorded as served before it is used.
    const Entry &acquire()
    {
        const Entry *entry = current_.load(std::memory_order_acquire);
        served_.store(entry->generation, std::memory_order_release);
        return *entry;
    }

    // Main thread: frees replaced values the render thread has moved past.
    void collect()
    {
        const std::uint64_t served = served_.load(std::memory_order_acquire);
        std::erase_if(retired_, [served](Entry *entry) {
            if (entry->generation >= served)
                return false;
            delete entry;
            return true;
        });
    }

    // Main thread, while no render cycle can run (the engine is stopped).
    void collectAll()
    {
        for (Entry *entry : retired_)
            delete entry;
        retired_.clear();
    }

    std::size_t retiredCount() const { return retired_.size(); }
    std::uint64_t lastGeneration() const { return lastGeneration_; }

private:
    std::atomic<Entry *> current_{nullptr};
    std::atomic<std::uint64_t> served_{0};
    std::uint64_t lastGeneration_ = 0;
    std::vector<Entry *> retired_;
};
