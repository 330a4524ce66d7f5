#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// One complete MIDI message held inline, so it can cross to the render thread
// without an allocation.
struct MIDIMessage {
    static constexpr std::size_t maximumSize = 32;

    std::uint8_t size = 0;
    std::array<std::uint8_t, maximumSize> bytes{};

    // False when the message does not fit the inline storage.
    static bool make(const std::uint8_t *data, std::size_t count, MIDIMessage &message)
    {
        if (count > maximumSize)
            return false;
        message.size = static_cast<std::uint8_t>(count);
        std::memcpy(message.bytes.data(), data, count);
        return true;
    }
};
