#pragma once

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>

// Splits the bytes of one received MIDI packet into complete MIDI 1.0
// messages: single real-time bytes and channel messages with their status
// byte (restored when running status was used). System-exclusive and
// system-common messages are passed over, and so is anything cut off at the
// end of the packet; no state carries over from one packet to the next.
namespace MIDIPacketParser {

QList<QByteArray> parse(const std::uint8_t *bytes, std::size_t count);
QList<QByteArray> parse(const QByteArray &packet);

} // namespace MIDIPacketParser
