#pragma once

#include "platform/AudioInputDevice.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The choices of the Audio Input submenu and the texts around them. A channel
// list is 0-based; an empty optional means every channel of the input.
namespace AudioInputChoices {

using Channels = std::optional<QList<int>>;

// "all channels", "stereo channels 3–4" or "mono channel 1".
QString channelDescription(const Channels &channels);

// The channels a take records from an input with `inputChannels` channels:
// the chosen ones that exist, in order, else channel 0; all stays all.
Channels recordedChannels(const Channels &chosen, int inputChannels);

// Sorted by name, case-insensitively for the locale; equal names keep their order.
std::vector<AudioInputDevice> sortedByName(std::vector<AudioInputDevice> devices);

// The name of the listed device with `uid`, or "System Default".
QString deviceName(const std::vector<AudioInputDevice> &devices, const std::optional<QString> &uid);

// One row of the submenu: a choice (uid and channels), a separator, a device
// holding its own rows, or the refresh command.
struct MenuRow {
    enum class Kind { choice, separator, device, refresh };
    Kind kind = Kind::choice;
    QString title;
    std::optional<QString> uid;
    Channels channels;
    bool checked = false;
    QList<MenuRow> rows;

    bool operator==(const MenuRow &) const = default;
};

QList<MenuRow> menuRows(const std::vector<AudioInputDevice> &devices, const std::optional<QString> &selectedUID,
                        const Channels &selectedChannels);

// The file name of a take begun at `start`: "Scoreloom Recording " and the
// local date and time, then " 2", " 3", … from the second attempt on.
QString takeFileName(const QDateTime &start, int attempt);

} // namespace AudioInputChoices
