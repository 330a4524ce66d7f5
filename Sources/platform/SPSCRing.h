#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A preallocated single-producer, single-consumer queue of fixed-size records.
// Neither side locks, allocates or waits: a full ring refuses the push and an
// empty one gives nothing, so callers decide what to do with what did not fit.
template <typename T, std::size_t Capacity>
class SPSCRing {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    bool push(const T &value)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head - tail_.load(std::memory_order_acquire) == Capacity)
            return false;
        slots_[head & (Capacity - 1)] = value;
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // The oldest record, left in place; nullptr when empty. Consumer side.
    const T *front() const
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (head_.load(std::memory_order_acquire) == tail)
            return nullptr;
        return &slots_[tail & (Capacity - 1)];
    }

    void pop() { tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    bool empty() const { return front() == nullptr; }

private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};
