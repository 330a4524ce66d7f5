/*
 * Prepares what the user sees when choosing an audio input: sorted devices, channel texts, the
 * menu rows and the file name of a take. Channel numbers are zero-based in the data and one-based
 * in the texts. An absent channel list stands for all channels, and an absent device identifier
 * for the system default.
 */
#include "audio/AudioInputChoices.h"

#include <QCollator>
#include <algorithm>

namespace AudioInputChoices {

QString channelDescription(const Channels &channels)
{
    if (!channels || channels->isEmpty())
        return QStringLiteral("all channels");
    // The list {0, 1} reads as channels 1–2, and {3} as mono channel 4.
    if (channels->size() == 2)
        return QStringLiteral("stereo channels %1–%2").arg(channels->at(0) + 1).arg(channels->at(1) + 1);
    return QStringLiteral("mono channel %1").arg(channels->first() + 1);
}

// Fits a stored choice to the device in use. With two inputs, {0, 5} becomes {0}, while {4, 5}
// loses both entries and falls back to the first channel. An absent choice stays absent, meaning
// all channels.
Channels recordedChannels(const Channels &chosen, int inputChannels)
{
    if (!chosen)
        return std::nullopt;
    QList<int> kept;
    for (int channel : *chosen) {
        if (channel >= 0 && channel < inputChannels)
            kept.append(channel);
    }
    if (kept.isEmpty())
        kept.append(0);
    return kept;
}

std::vector<AudioInputDevice> sortedByName(std::vector<AudioInputDevice> devices)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps devices whose names compare as equal in their incoming order.
    std::stable_sort(devices.begin(), devices.end(), [&](const AudioInputDevice &a, const AudioInputDevice &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return devices;
}

QString deviceName(const std::vector<AudioInputDevice> &devices, const std::optional<QString> &uid)
{
    if (uid) {
        for (const AudioInputDevice &device : devices) {
            if (device.uid == *uid)
                return device.name;
        }
    }
    // Also reached when the chosen device is no longer in the list.
    return QStringLiteral("System Default");
}

namespace {

MenuRow choice(const QString &title, const std::optional<QString> &uid, const Channels &channels,
               const std::optional<QString> &selectedUID, const Channels &selectedChannels)
{
    // A row is selected only if device and channels both match; two absent values count as equal,
    // so the system default and all-channels rows can match.
    return {MenuRow::Kind::choice, title, uid, channels, uid == selectedUID && channels == selectedChannels, {}};
}

MenuRow separator()
{
    return {MenuRow::Kind::separator, {}, {}, {}, false, {}};
}

} // namespace

QList<MenuRow> menuRows(const std::vector<AudioInputDevice> &devices, const std::optional<QString> &selectedUID,
                        const Channels &selectedChannels)
{
    QList<MenuRow> rows{choice(QStringLiteral("System Default · Stereo 1–2"), std::nullopt, QList<int>{0, 1},
                               selectedUID, selectedChannels)};
    if (!devices.empty())
        rows.append(separator());
    for (const AudioInputDevice &device : devices) {
        const QStringList &names = device.channelNames;
        const int count = static_cast<int>(names.size());
        MenuRow row{MenuRow::Kind::device, device.name, device.uid, {}, false, {}};
        // Pairs do not overlap: five channels give 1–2 and 3–4, and the fifth is offered only as
        // mono. The signed count keeps the limit valid for a device with no channels.
        for (int u = 0; u < count - 1; u += 2) {
            // Both names are filled in by one call, so a percent sign and digit inside the first
            // name is not taken for a placeholder.
            row.rows.append(choice(QStringLiteral("Stereo %1–%2 · %3 / %4").arg(u + 1).arg(u + 2).arg(names[u], names[u + 1]),
                                   device.uid, QList<int>{u, u + 1}, selectedUID, selectedChannels));
        }
        // Separators follow only groups that have rows, so a device without channels shows just
        // the all-channels row.
        if (count > 1)
            row.rows.append(separator());
        for (int u = 0; u < count; ++u) {
            row.rows.append(choice(QStringLiteral("Mono %1 · %2").arg(u + 1).arg(names[u]), device.uid, QList<int>{u},
                                   selectedUID, selectedChannels));
        }
        if (count >= 1)
            row.rows.append(separator());
        row.rows.append(choice(QStringLiteral("All Input Channels"), device.uid, std::nullopt, selectedUID,
                               selectedChannels));
        rows.append(row);
    }
    rows.append(separator());
    rows.append({MenuRow::Kind::refresh, QStringLiteral("Refresh Inputs"), {}, {}, false, {}});
    return rows;
}

// The first attempt has no suffix; attempt 2 adds " 2" before the extension, which gives a second
// name for the same start time.
QString takeFileName(const QDateTime &start, int attempt)
{
    QString name = QStringLiteral("Scoreloom Recording ") + start.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    if (attempt > 1)
        name += QStringLiteral(" %1").arg(attempt);
    return name + QStringLiteral(".wav");
}

} // namespace AudioInputChoices
