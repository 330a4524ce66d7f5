#pragma once

#include "audio/MIDIInputSource.h"
#include "platform/MIDIInputSystem.h"

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

// Keeps the list of MIDI sources, connects every source or the chosen one,
// and hands each complete message to `onMessage` on the receive thread.
// Sources come and go: the list is polled and a change refreshes everything.
// Main thread, except `onMessage`.
class MIDIInputManager {
public:
    using SystemFactory = std::function<std::unique_ptr<MIDIInputSystem>()>;

    static constexpr int pollInterval = 1000; // milliseconds

    explicit MIDIInputManager(SystemFactory makeSystem);
    ~MIDIInputManager();
    MIDIInputManager(const MIDIInputManager &) = delete;
    MIDIInputManager &operator=(const MIDIInputManager &) = delete;

    // Stores both settings, opens the MIDI system on the first call, refreshes.
    void start(bool enabled, std::optional<std::int32_t> selectedUniqueID);
    // Re-reads the sources, reconnects by the settings and reports the list.
    void refresh();
    void stop();
    bool isStarted() const { return system_ != nullptr; }

    // The sources now present, sorted by display name (case-insensitive).
    QList<MIDIInputSource> availableSources();
    const QList<MIDIInputSource> &sources() const { return sources_; }

    // Take effect at the next refresh().
    bool isEnabled = true;
    std::optional<std::int32_t> selectedUniqueID; // none: every source

    // Set once before start().
    std::function<void(const QList<MIDIInputSource> &)> onSourcesChanged;
    std::function<void(const QByteArray &message)> onMessage;

private:
    void pollForChanges();

    SystemFactory makeSystem_;
    std::unique_ptr<MIDIInputSystem> system_;
    QStringList lastPortNames_;
    QList<MIDIInputSource> sources_;
    QTimer pollTimer_;
};
