#pragma once

#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>

// The machine's MIDI sources by port name, and connections to them. An
// absent MIDI system is a system without sources.
class MIDIInputSystem {
public:
    // Runs on the system's receive thread with the bytes of one packet.
    using PacketHandler = std::function<void(const std::uint8_t *bytes, std::size_t count)>;

    virtual ~MIDIInputSystem() = default;

    // The sources present now, in the system's order.
    virtual QStringList sourceNames() = 0;
    // False when the source is gone or cannot be opened.
    virtual bool connect(const QString &sourceName, PacketHandler handler) = 0;
    virtual void disconnectAll() = 0;
};
