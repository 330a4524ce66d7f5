// Live MIDI input: the MIDI Input submenu, the manager's reports, and the
// messages played through the instrument.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "audio/AUInstrumentHost.h"
#include "audio/LiveMIDIRoute.h"
#include "audio/MIDIInputManager.h"
#include "platform/RtMidiInputSystem.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace {

const QString enabledKey = QStringLiteral("midiInputEnabled");
const QString uniqueIDKey = QStringLiteral("midiInputUniqueID");

// Gives "1 source" for one and "2 sources" for two; zero gets its own sentence.
QString connectedText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No selected MIDI input is currently connected");
    return QStringLiteral("MIDI input connected · %1 source%2").arg(count).arg(count == 1 ? "" : "s");
}

} // namespace

// Creates the manager once; later calls return at the first test. The callbacks are assigned
// before `start`, so a source report made while starting is not lost.
void SCORELOOMAppDelegate::configureMIDIInput()
{
    if (midiInputManager)
        return;
    // The factory is copied now, so changing `makeMIDIInputSystem` afterwards does not affect this
    // manager. With no factory set, RtMidi is used.
    midiInputManager = std::make_unique<MIDIInputManager>([factory = makeMIDIInputSystem]() -> std::unique_ptr<MIDIInputSystem> {
        if (factory)
            return factory();
        return std::make_unique<RtMidiInputSystem>();
    });
    // Messages go to the instrument straight from the receive thread, for the
    // least latency; only the status line waits for the main thread.
    liveMIDIRoute = std::make_shared<LiveMIDIRoute>();
    // Without an instrument host the route starts unattached.
    if (hasAUInstrumentHost())
        liveMIDIRoute->attach(auInstrumentHost_);
    const QPointer<SCORELOOMAppDelegate> weak(this);
    // The callback keeps its own shared hold on the route, so the route stays alive as long as the
    // callback does, even if the delegate's member is replaced.
    midiInputManager->onMessage = [this, route = liveMIDIRoute, weak](const QByteArray &message) {
        const std::optional<ScoreloomError> error = route->send(message);
        // Only a change of state is passed on. A failure after a reported failure, or a success
        // with nothing reported, ends here, so a stream of notes does not flood the main thread's
        // event queue. The flag is read off the main thread, which is why it is loaded atomically.
        if (error.has_value() == hasReportedMissingAudioUnitForMIDI.load())
            return;
        QMetaObject::invokeMethod(this, [weak, error] {
            if (!weak)
                return;
            // Success rearms the report, so a later failure is announced again.
            if (!error) {
                // Several failures can be queued before the first of them runs. `exchange` lets
                // the first one through and turns the others away: with three queued, one writes
                // the status line and two find the flag already set.
                weak->hasReportedMissingAudioUnitForMIDI = false;
            } else if (!weak->hasReportedMissingAudioUnitForMIDI.exchange(true)) {
                weak->status->setStringValue(error->message);
            }
        }, Qt::QueuedConnection);
    };
    midiInputManager->onSourcesChanged = [this](const QList<MIDIInputSource> &sources) {
        // Whatever was held on a source that went away must not keep sounding.
        if (hasAUInstrumentHost())
            auInstrumentHost().allNotesOff();
        rebuildMIDIInputMenu();
        // The first report is the state at startup, not a change, so it fills the menu without
        // touching the status line.
        if (hasInitializedMIDISources) {
            // Without a chosen source each connected one counts; with one, only a matching ID
            // does. Three sources connected and one chosen gives 1, or 0 if the chosen one is
            // absent. Disabled input always counts 0.
            const auto count = midiInputEnabled ? std::count_if(sources.begin(), sources.end(), [this](const MIDIInputSource &source) {
                return !selectedMIDIInputUniqueID || source.uniqueID == *selectedMIDIInputUniqueID;
            }) : 0;
            status->setStringValue(connectedText(count));
        }
        hasInitializedMIDISources = true;
    };
    midiInputManager->start(midiInputEnabled, selectedMIDIInputUniqueID);
}

// Refills the submenu from current state, so it can be called after any change. It does nothing
// until the main menu has been built and stored `midiInputMenu`.
void SCORELOOMAppDelegate::rebuildMIDIInputMenu()
{
    if (!midiInputMenu)
        return;
    QMenu *menu = midiInputMenu;
    menu->clear();
    QList<MIDIInputSource> sources;
    if (midiInputManager) {
        sources = midiInputManager->sources();
        // Before the first source report the manager's own list may still be empty, so the
        // available sources are shown instead. After that report an empty list is taken at its
        // word.
        if (sources.isEmpty() && !hasInitializedMIDISources)
            sources = midiInputManager->availableSources();
    }

    // The tag tells `selectMIDIInput` what was picked: 0 is off, 1 is all inputs, 2 is the single
    // source whose ID comes along.
    const auto addChoice = [&](const QString &title, int tag, std::optional<qint32> uniqueID, bool checked) {
        QAction *item = menu->addAction(title);
        item->setObjectName(QStringLiteral("selectMIDIInput:"));
        item->setCheckable(true);
        item->setChecked(checked);
        if (uniqueID)
            item->setData(*uniqueID);
        connect(item, &QAction::triggered, this, [this, tag, uniqueID] { selectMIDIInput(tag, uniqueID); });
    };
    addChoice(QStringLiteral("Off"), 0, std::nullopt, !midiInputEnabled);
    addChoice(QStringLiteral("All MIDI Inputs"), 1, std::nullopt, midiInputEnabled && !selectedMIDIInputUniqueID);
    menu->addSeparator();
    bool chosenListed = false;
    for (const MIDIInputSource &source : std::as_const(sources)) {
        const bool chosen = selectedMIDIInputUniqueID == source.uniqueID;
        chosenListed = chosenListed || chosen;
        addChoice(source.displayName(), 2, source.uniqueID, midiInputEnabled && chosen);
    }
    if (sources.isEmpty())
        menu->addAction(QStringLiteral("No MIDI Inputs Found"))->setEnabled(false);
    // When the chosen source is unplugged no source row is checked, so this disabled row shows
    // that the choice is still remembered.
    if (midiInputEnabled && selectedMIDIInputUniqueID && !chosenListed)
        menu->addAction(QStringLiteral("Selected Input Unavailable · reconnect to restore"))->setEnabled(false);
    menu->addSeparator();
    QAction *refresh = menu->addAction(QStringLiteral("Refresh MIDI Inputs"));
    refresh->setObjectName(QStringLiteral("refreshMIDIInputs"));
    connect(refresh, &QAction::triggered, this, &SCORELOOMAppDelegate::refreshMIDIInputs);
}

// Applies a choice in order: settings and members, then the manager, then the menu and status
// line. Choosing all inputs forgets the single source; choosing off keeps it, both in memory and
// in the settings.
void SCORELOOMAppDelegate::selectMIDIInput(int tag, std::optional<qint32> uniqueID)
{
    QSettings settings;
    if (tag == 1) {
        midiInputEnabled = true;
        selectedMIDIInputUniqueID.reset();
        settings.remove(uniqueIDKey);
    } else if (tag == 0) {
        midiInputEnabled = false;
    } else {
        // Leaves before anything is changed or saved.
        if (!uniqueID)
            return;
        midiInputEnabled = true;
        selectedMIDIInputUniqueID = uniqueID;
        settings.setValue(uniqueIDKey, *uniqueID);
    }
    settings.setValue(enabledKey, midiInputEnabled);
    if (midiInputManager) {
        // Both fields are set before `refresh`, so the refresh works with the new choice.
        midiInputManager->isEnabled = midiInputEnabled;
        midiInputManager->selectedUniqueID = selectedMIDIInputUniqueID;
        midiInputManager->refresh();
    }
    // A new choice may report a missing instrument again, even if that was already announced for
    // the old one.
    hasReportedMissingAudioUnitForMIDI = false;
    rebuildMIDIInputMenu();

    QString text = QStringLiteral("MIDI input: all connected sources");
    if (!midiInputEnabled) {
        text = QStringLiteral("MIDI input disabled");
    } else if (selectedMIDIInputUniqueID && midiInputManager) {
        for (const MIDIInputSource &source : midiInputManager->sources()) {
            if (source.uniqueID == *selectedMIDIInputUniqueID) {
                text = QStringLiteral("MIDI input: ") + source.displayName();
                break;
            }
        }
    }
    status->setStringValue(text);
}

void SCORELOOMAppDelegate::refreshMIDIInputs()
{
    if (midiInputManager)
        midiInputManager->refresh();
    status->setStringValue(QStringLiteral("MIDI input search refreshed"));
}
