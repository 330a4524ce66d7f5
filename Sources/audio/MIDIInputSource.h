#pragma once

#include <QString>
#include <cstdint>

// One MIDI source as the MIDI Input menu lists it.
struct MIDIInputSource {
    std::uint32_t endpoint = 0; // 1-based position in the system's list
    std::int32_t uniqueID = 0;  // the same for a port name across replugging
    QString name;
    QString manufacturer;
    QString model;

    bool operator==(const MIDIInputSource &) const = default;

    // The name, then " · " and the manufacturer and model where they say more.
    QString displayName() const;

    // A source from a system port name. ALSA appends the client and port
    // numbers ("Keys:Keys MIDI 1 24:0"), which change on replugging; they are
    // left out of the name and the ID.
    static MIDIInputSource fromPortName(const QString &portName, std::uint32_t endpoint);
};
