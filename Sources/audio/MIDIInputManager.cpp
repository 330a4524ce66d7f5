/*
 * Opens the MIDI system on demand, lists its ports and connects those the settings allow. A timer
 * compares the port names with the last ones read, and a difference runs refresh(), which drops
 * the connections and builds them anew. Incoming bytes are parsed into messages inside the
 * connection's callback.
 */
#include "audio/MIDIInputManager.h"

#include "platform/MIDIPacketParser.h"

#include <algorithm>

MIDIInputManager::MIDIInputManager(SystemFactory makeSystem)
    : makeSystem_(std::move(makeSystem))
{
    pollTimer_.setInterval(pollInterval);
    QObject::connect(&pollTimer_, &QTimer::timeout, [this] { pollForChanges(); });
}

MIDIInputManager::~MIDIInputManager()
{
    stop();
}

void MIDIInputManager::start(bool enabled, std::optional<std::int32_t> selected)
{
    isEnabled = enabled;
    selectedUniqueID = selected;
    if (!system_) {
        system_ = makeSystem_();
        // Without a system the timer stays off and isStarted() false; a later start() tries the
        // factory again.
        if (!system_)
            return;
        pollTimer_.start();
    }
    refresh();
}

QList<MIDIInputSource> MIDIInputManager::availableSources()
{
    if (!system_)
        return {};
    // Kept in the system's order, because endpoint is a 1-based index into this list.
    lastPortNames_ = system_->sourceNames();
    QList<MIDIInputSource> list;
    for (qsizetype i = 0; i < lastPortNames_.size(); ++i)
        list.append(MIDIInputSource::fromPortName(lastPortNames_[i], std::uint32_t(i + 1)));
    std::stable_sort(list.begin(), list.end(), [](const MIDIInputSource &a, const MIDIInputSource &b) {
        return QString::localeAwareCompare(a.displayName().toCaseFolded(), b.displayName().toCaseFolded()) < 0;
    });
    return list;
}

void MIDIInputManager::refresh()
{
    if (!system_)
        return;
    // Clears the old connections first, so a source that is still present is not connected twice.
    system_->disconnectAll();
    sources_ = availableSources();
    if (isEnabled) {
        for (const MIDIInputSource &source : std::as_const(sources_)) {
            if (selectedUniqueID && source.uniqueID != *selectedUniqueID)
                continue;
            // Sorting has moved the sources, so the port is found by endpoint: endpoint 3 is
            // lastPortNames_[2], wherever it stands in the menu.
            const QString &portName = lastPortNames_[qsizetype(source.endpoint) - 1];
            system_->connect(portName, [this](const std::uint8_t *bytes, std::size_t count) {
                for (const QByteArray &message : MIDIPacketParser::parse(bytes, count)) {
                    if (onMessage)
                        onMessage(message);
                }
            });
        }
    }
    if (onSourcesChanged)
        onSourcesChanged(sources_);
}

void MIDIInputManager::stop()
{
    pollTimer_.stop();
    if (!system_)
        return;
    system_->disconnectAll();
    // sources_ is left as it was and no change is reported; the next start() makes a new system.
    system_.reset();
}

void MIDIInputManager::pollForChanges()
{
    if (system_ && system_->sourceNames() != lastPortNames_)
        refresh();
}
