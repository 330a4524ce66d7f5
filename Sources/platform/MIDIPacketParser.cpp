/*
 * Walks one packet with a single index, deciding from each byte's value whether to emit, skip or
 * collect. Position and running status live only inside the call. Real-time bytes leave running
 * status alone, while system messages and interrupted channel messages clear it.
 */
#include "platform/MIDIPacketParser.h"

#include <optional>

namespace {

bool isRealTime(std::uint8_t byte)
{
    return byte >= 0xF8;
}

bool isChannelStatus(std::uint8_t byte)
{
    return byte >= 0x80 && byte <= 0xEF;
}

// Valid for channel statuses only: program change (0xC5 gives kind 0xC) and channel pressure (0xD)
// carry one data byte, the others two.
int dataByteCount(std::uint8_t status)
{
    const int kind = status >> 4;
    return kind == 0xC || kind == 0xD ? 1 : 2;
}

// Bytes a system-common status and its data occupy.
std::size_t systemCommonLength(std::uint8_t status)
{
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

} // namespace

QList<QByteArray> MIDIPacketParser::parse(const std::uint8_t *bytes, std::size_t count)
{
    QList<QByteArray> messages;
    std::optional<std::uint8_t> runningStatus;
    std::size_t p = 0;
    while (p < count) {
        const std::uint8_t b = bytes[p];
        if (isRealTime(b)) {
            messages.append(QByteArray(1, char(b)));
            ++p;
            continue;
        }
        if (b == 0xF0) {
            std::size_t q = p + 1;
            while (q < count && bytes[q] != 0xF7)
                ++q;
            // Without a closing 0xF7 only the 0xF0 itself is skipped, so a later status byte in
            // the packet is still parsed.
            p = q < count ? q + 1 : p + 1;
            runningStatus.reset();
            continue;
        }
        if (b >= 0xF1) {
            // A truncated message moves the position to the packet's end, never past it.
            p += std::min(systemCommonLength(b), count - p);
            runningStatus.reset();
            continue;
        }
        std::uint8_t status = 0;
        if (isChannelStatus(b)) {
            status = b;
            ++p;
        } else if (runningStatus) {
            status = *runningStatus;
        } else {
            ++p; // a data byte that no status claims
            continue;
        }

        // Collect the data bytes. Real-time bytes among them go out on their
        // own; any other status byte abandons the message and starts anew.
        QByteArray message(1, char(status));
        const int needed = dataByteCount(status);
        bool interrupted = false;
        while (message.size() <= needed && p < count) {
            const std::uint8_t d = bytes[p];
            if (isRealTime(d)) {
                messages.append(QByteArray(1, char(d)));
                ++p;
            } else if (d >= 0x80) {
                interrupted = true;
                break;
            } else {
                message.append(char(d));
                ++p;
            }
        }
        if (interrupted) {
            // The position stays on the interrupting status byte, which the outer loop then
            // handles.
            runningStatus.reset();
            continue;
        }
        if (message.size() <= needed)
            break; // cut off at the end of the packet
        messages.append(message);
        // Lets 90 3C 40 3E 40 yield 90 3C 40 and 90 3E 40.
        runningStatus = status;
    }
    return messages;
}

QList<QByteArray> MIDIPacketParser::parse(const QByteArray &packet)
{
    return parse(reinterpret_cast<const std::uint8_t *>(packet.constData()), std::size_t(packet.size()));
}
