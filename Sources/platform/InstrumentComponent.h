#pragma once

#include <QString>
#include <cstdint>

// One installed instrument plug-in as the host lists it. The three codes stand
// in for a component description: the type is always 'aumu' (a music
// device), the manufacturer code is derived from the plug-in URI up to its
// last '/' or '#' and the subtype from the whole URI (32-bit FNV-1a hashes),
// so one URI always gives the same codes.
struct InstrumentComponent {
    static constexpr std::uint32_t musicDeviceType = 0x61756D75; // 'aumu'

    QString uri;
    QString name;
    QString manufacturerName;
    std::uint32_t type = musicDeviceType;
    std::uint32_t subtype = 0;
    std::uint32_t manufacturer = 0;

    bool operator==(const InstrumentComponent &) const = default;

    static InstrumentComponent fromURI(const QString &uri, const QString &name, const QString &manufacturerName);
};
