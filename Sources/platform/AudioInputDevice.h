#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// One audio input device as the system lists it: its index in the device
// list, the identifier a choice is stored under, its name and one name per
// input channel.
struct AudioInputDevice {
    std::uint32_t id = 0;
    QString uid;
    QString name;
    QStringList channelNames;

    bool operator==(const AudioInputDevice &) const = default;
};
