/*
 * Drives the instrument and MIDI input menus of a launched controller, with a fake MIDI system and
 * an offline audio backend in place of real devices. Each test calls launch, which installs the
 * factories for both before the controller starts, then triggers menu items and reads status text,
 * stored settings and connected sources. Notes enter through the shared MIDI state and come out as
 * samples when the test asks the backend for a period. The stored choices are removed before and
 * after each test, while a relaunch inside a test finds them again.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"
#include "audio/AUInstrumentHost.h"
#include "audio/MIDIInputManager.h"
#include "platform/OfflineAudioBackend.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <memory>

namespace {

// A MIDI system the test plugs sources into and plays through.
struct FakeMIDISystem : MIDIInputSystem {
    // Kept apart from the system object because the controller owns that object. The test holds
    // the same state through a shared pointer, so it can plug sources in or out while the
    // controller runs, and the names outlast a relaunch.
    struct State {
        QStringList names;
        QMap<QString, PacketHandler> connected;

        // Runs the handler directly on the calling thread and does nothing for a source that is
        // not connected. The bytes belong to the packet argument, so the pointer is good only
        // during the call.
        void play(const QString &name, const QByteArray &packet)
        {
            if (connected.contains(name))
                connected[name](reinterpret_cast<const std::uint8_t *>(packet.constData()), std::size_t(packet.size()));
        }
    };
    std::shared_ptr<State> state;

    explicit FakeMIDISystem(std::shared_ptr<State> shared) : state(std::move(shared)) {}
    QStringList sourceNames() override { return state->names; }
    // A name that is not plugged in is refused. Connecting a name again replaces its handler, so a
    // source has at most one.
    bool connect(const QString &name, PacketHandler handler) override
    {
        if (!state->names.contains(name))
            return false;
        state->connected[name] = std::move(handler);
        return true;
    }
    // Drops the handlers but leaves the names, so the sources stay listed and can be connected
    // again.
    void disconnectAll() override { state->connected.clear(); }
};

// Lists one menu level, with separators as "-", so that a test can compare order and grouping in
// one step.
QStringList titles(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions())
        list.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return list;
}

// Searches depth first: an item's own title is tested before its submenu is entered, and the first
// match wins. The result is null when the title is nowhere in the tree, so callers can also use it
// to test for presence.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
        if (action->menu()) {
            if (QAction *inner = item(action->menu(), title))
                return inner;
        }
    }
    return nullptr;
}

// Looks at the top level only; ticks inside submenus are not reported.
QStringList checked(const QMenu *menu)
{
    QStringList list;
    for (const QAction *action : menu->actions()) {
        if (action->isChecked())
            list.append(action->text());
    }
    return list;
}

const QString impulseName = QStringLiteral("Impulse");

// Removes just the keys these tests depend on. A missing midiInputUniqueID counts as a choice too:
// it stands for all inputs.
void forgetChoices()
{
    QSettings settings;
    for (const char *key : {"selectedAudioUnitInstrument", "midiInputEnabled", "midiInputUniqueID", "midiPreviewPlaybackMode"})
        settings.remove(QLatin1String(key));
}

} // namespace

// The instrument and MIDI Input submenus through the controller: choosing,
// persisting and restoring, the editor, and live notes on the offline backend.
class InstrumentSelectionTest : public QObject {
    Q_OBJECT

    static constexpr double rate = 48000;
    static constexpr std::uint32_t period = 256;

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // Borrowed pointer: the backend belongs to whoever received it from the factory, and a later
    // launch sets it anew. It must not be used after the controller is reset.
    OfflineAudioBackend *backend = nullptr;
    std::shared_ptr<FakeMIDISystem::State> midi;

    void launch()
    {
        controller = std::make_unique<SCORELOOMAppDelegate>();
        // The factories have to be in place before applicationDidFinishLaunching, or the launch
        // would not use the fakes. The raw pointer is taken before ownership leaves with the
        // return.
        controller->makeAudioBackend = [this] {
            auto made = std::make_unique<OfflineAudioBackend>(rate, period);
            backend = made.get();
            return made;
        };
        controller->makeMIDIInputSystem = [this] { return std::make_unique<FakeMIDISystem>(midi); };
        // An empty handler, so a failed load does not hold up the test run with an alert.
        controller->audioUnitLoadAlert = [](const ScoreloomError &) {};
        controller->applicationDidFinishLaunching();
    }

    void chooseImpulse()
    {
        QAction *impulse = item(controller->audioUnitInstrumentMenu, impulseName);
        QVERIFY(impulse);
        impulse->trigger();
        // The loading text is there as soon as the trigger returns, so it is compared at once. The
        // ready text arrives later through the event loop and gets up to 10 seconds.
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Loading Audio Unit · Impulse…"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->status->stringValue(), QStringLiteral("Audio Unit ready · Impulse"), 10000);
    }

    // Renders one period on request and returns its largest absolute sample, over two samples per
    // frame: 2 * 256 = 512. Without a buffer the result is 0, the same as for silence.
    float peakOfNextPeriod()
    {
        float peak = 0;
        if (const float *frames = backend->renderPeriod()) {
            for (std::uint32_t f = 0; f < 2 * period; ++f)
                peak = std::max(peak, std::fabs(frames[f]));
        }
        return peak;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
        // LV2 hosts look for plug-in bundles along LV2_PATH. Setting it before any launch limits
        // the search to the test bundles, whatever is installed on the machine.
        qputenv("LV2_PATH", SCORELOOM_TEST_LV2_PATH);
    }

    void init()
    {
        forgetChoices();
        midi = std::make_shared<FakeMIDISystem::State>();
    }

    void cleanup()
    {
        // The controller goes first, so that a setting it might write on its way out is removed as
        // well.
        controller.reset();
        forgetChoices();
    }

    void instrumentMenuGroupsTheInstalledInstruments()
    {
        launch();
        const QStringList groups = titles(controller->audioUnitInstrumentMenu);
        // The test bundles name neither an author nor a project.
        QCOMPARE(groups, (QStringList{"Other", "-", "Refresh Audio Units"}));
        QVERIFY(item(controller->audioUnitInstrumentMenu->actions().first()->menu(), impulseName));
        // With no instrument chosen, the editor menu item must be disabled.
        QVERIFY(!controller->validateMenuItem(*controller->audioUnitEditorMenuItem));
    }

    // The choice is stored, ticked, heard (original becomes instrument), and
    // unsaved edits without a project keep their mark.
    void choosingAnInstrumentPersistsAndKeepsTheEditedMark()
    {
        launch();
        // The mark is set before the choice, so the later checks show that neither choosing nor
        // opening the editor clears it.
        controller->window->setWindowModified(true);
        chooseImpulse();
        const auto stored = AUInstrumentIdentity::fromDictionary(
            QSettings().value(QStringLiteral("selectedAudioUnitInstrument")).toMap());
        QVERIFY(stored);
        QCOMPARE(stored->name, impulseName);
        QVERIFY(item(controller->audioUnitInstrumentMenu, impulseName)->isChecked());
        QCOMPARE(controller->midiPreviewPlaybackMode, MIDIPreviewPlaybackMode::instrument);
        QVERIFY(controller->window->isWindowModified());
        QVERIFY(controller->validateMenuItem(*controller->audioUnitEditorMenuItem));

        controller->showAudioUnitEditor();
        QTRY_VERIFY(controller->audioUnitEditorPanel);
        QCOMPARE(controller->audioUnitEditorPanel->windowTitle(), impulseName);
        QVERIFY(controller->window->isWindowModified());
    }

    void theChoiceReturnsAtTheNextLaunch()
    {
        launch();
        chooseImpulse();
        controller.reset();
        launch();
        // Restoring runs in the background, hence the wait. The host's existence is tested first,
        // so auInstrumentHost is reached only once there is one.
        QTRY_VERIFY_WITH_TIMEOUT(controller->hasAUInstrumentHost() && controller->auInstrumentHost().selectedIdentity(), 10000);
        QTRY_VERIFY(item(controller->audioUnitInstrumentMenu, impulseName)->isChecked());
        // A restored choice must come back without announcing itself in the status text.
        QCOMPARE(controller->status->stringValue().contains(QStringLiteral("Audio Unit")), false);
    }

    void anUninstalledChoiceFallsBackSilentlyAndStays()
    {
        // An identity that matches none of the test bundles stands in for an instrument since
        // removed.
        AUInstrumentIdentity gone{InstrumentComponent::musicDeviceType, 1, 2, QStringLiteral("Gone")};
        QSettings().setValue(QStringLiteral("selectedAudioUnitInstrument"), gone.dictionary());
        QSettings().setValue(QStringLiteral("midiPreviewPlaybackMode"),
                             MIDIPreviewPlaybackModes::rawValue(MIDIPreviewPlaybackMode::instrument));
        launch();
        // Launching may already have changed the mode. Setting it again shows that the restore
        // call itself returns it to original, while the stored choice stays as it was.
        controller->midiPreviewPlaybackMode = MIDIPreviewPlaybackMode::instrument;
        controller->restoreLastAudioUnitSelection();
        QCOMPARE(controller->midiPreviewPlaybackMode, MIDIPreviewPlaybackMode::original);
        QCOMPARE(QSettings().value(QStringLiteral("selectedAudioUnitInstrument")).toMap(), gone.dictionary());
    }

    void editorWithoutAnInstrumentSaysSo()
    {
        launch();
        controller->showAudioUnitEditor();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Choose an Audio Unit instrument first."));
        QVERIFY(!controller->audioUnitEditorPanel);
    }

    void editorPanelSizes_data()
    {
        QTest::addColumn<QSize>("preferred");
        QTest::addColumn<QSize>("fitting");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("preferred") << QSize(800, 600) << QSize(10, 10) << QSize(800, 600);
        QTest::newRow("small fitting") << QSize(0, 0) << QSize(300, 200) << QSize(620, 420);
        QTest::newRow("large fitting") << QSize(0, 0) << QSize(900, 700) << QSize(900, 700);
        // Width and height are settled separately, with 620 by 420 as the smallest result: the
        // width of 200 is raised to 620, while the height of 500 is enough and stays.
        QTest::newRow("mixed") << QSize(200, 500) << QSize(100, 100) << QSize(620, 500);
    }

    void editorPanelSizes()
    {
        QFETCH(QSize, preferred);
        QFETCH(QSize, fitting);
        QFETCH(QSize, expected);
        QCOMPARE(SCORELOOMAppDelegate::audioUnitEditorPanelSize(preferred, fitting), expected);
    }

    void noMIDISystemListsNothing()
    {
        launch();
        QCOMPARE(titles(controller->midiInputMenu),
                 (QStringList{"Off", "All MIDI Inputs", "-", "No MIDI Inputs Found", "-", "Refresh MIDI Inputs"}));
        QCOMPARE(checked(controller->midiInputMenu), QStringList{"All MIDI Inputs"});
    }

    // One source chosen, persisted, unplugged (found by polling) and back.
    void chosenSourceIsPersistedAndSurvivesUnplugging()
    {
        midi->names = {QStringLiteral("Keys:Keys MIDI 1 24:0"), QStringLiteral("Pads:Pads MIDI 1 28:0")};
        launch();
        // The first three entries are Off, All MIDI Inputs and a separator, so the sources begin
        // at index 3. Their titles leave out the trailing port numbers.
        QCOMPARE(titles(controller->midiInputMenu).mid(3, 2),
                 (QStringList{"Keys:Keys MIDI 1", "Pads:Pads MIDI 1"}));
        QCOMPARE(midi->connected.size(), 2);

        item(controller->midiInputMenu, QStringLiteral("Pads:Pads MIDI 1"))->trigger();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("MIDI input: Pads:Pads MIDI 1"));
        // Choosing one source must also disconnect the other; both were connected before.
        QCOMPARE(midi->connected.keys(), QStringList{"Pads:Pads MIDI 1 28:0"});
        QCOMPARE(QSettings().value(QStringLiteral("midiInputEnabled")).toBool(), true);
        const qint32 id = QSettings().value(QStringLiteral("midiInputUniqueID")).toInt();
        QCOMPARE(controller->selectedMIDIInputUniqueID, std::optional(id));

        // Replugged under other port numbers: noticed by polling.
        midi->names = {QStringLiteral("Keys:Keys MIDI 1 24:0")};
        QTRY_COMPARE_WITH_TIMEOUT(controller->status->stringValue(),
                                  QStringLiteral("No selected MIDI input is currently connected"), 3000);
        QVERIFY(midi->connected.isEmpty());
        QCOMPARE(checked(controller->midiInputMenu), QStringList{});
        QVERIFY(titles(controller->midiInputMenu).contains(QStringLiteral("Selected Input Unavailable · reconnect to restore")));
        // The source returns as 32:0 instead of 28:0 and must still be recognised, so the stored
        // id cannot depend on the port numbers.
        midi->names.append(QStringLiteral("Pads:Pads MIDI 1 32:0"));
        QTRY_COMPARE_WITH_TIMEOUT(controller->status->stringValue(), QStringLiteral("MIDI input connected · 1 source"), 3000);
        QCOMPARE(midi->connected.keys(), QStringList{"Pads:Pads MIDI 1 32:0"});

        // A new launch reads the choice back.
        controller.reset();
        launch();
        QCOMPARE(controller->selectedMIDIInputUniqueID, std::optional(id));
        QCOMPARE(checked(controller->midiInputMenu), QStringList{"Pads:Pads MIDI 1"});

        item(controller->midiInputMenu, QStringLiteral("Off"))->trigger();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("MIDI input disabled"));
        QVERIFY(midi->connected.isEmpty());
        // Off keeps the id of the chosen source, whereas All MIDI Inputs below removes it.
        QCOMPARE(QSettings().value(QStringLiteral("midiInputUniqueID")).toInt(), id);
        item(controller->midiInputMenu, QStringLiteral("All MIDI Inputs"))->trigger();
        QVERIFY(!QSettings().contains(QStringLiteral("midiInputUniqueID")));
        QCOMPARE(midi->connected.size(), 2);
    }

    void playingWithoutAnInstrumentReportsOnce()
    {
        midi->names = {QStringLiteral("Keys")};
        launch();
        controller->status->setStringValue(QString());
        // Note-on for note 60 with velocity 100. The status text was emptied first, so the message
        // can only come from this note.
        midi->play(QStringLiteral("Keys"), QByteArray::fromHex("903C64"));
        QTRY_COMPARE(controller->status->stringValue(),
                     QStringLiteral("Choose an Audio Unit instrument before playing a MIDI keyboard."));
        controller->status->setStringValue(QString());
        midi->play(QStringLiteral("Keys"), QByteArray::fromHex("903E64"));
        // A message that should not appear cannot be waited for, so the second note gets a fixed
        // 50 ms to produce one.
        QTest::qWait(50);
        QCOMPARE(controller->status->stringValue(), QString());
    }

    // A note-on with a clock byte inside it sounds in the next period rendered.
    void aLiveNoteIsHeardWithinOnePeriod()
    {
        midi->names = {QStringLiteral("Keys")};
        launch();
        chooseImpulse();
        QCOMPARE(controller->auInstrumentHost().engine().start(), std::nullopt);
        // The silent period before the note shows that the peak afterwards comes from the note.
        QCOMPARE(peakOfNextPeriod(), 0.0f);
        // F8 is a MIDI clock byte, which may stand between the bytes of another message. The
        // parser has to pass over it and still read note 60 with velocity 127.
        midi->play(QStringLiteral("Keys"), QByteArray::fromHex("903CF87F"));
        QVERIFY(peakOfNextPeriod() > 0.9f);
    }

    void quittingStopsLiveMIDIInput()
    {
        midi->names = {QStringLiteral("Keys")};
        launch();
        chooseImpulse();
        QVERIFY(controller->midiInputManager->isStarted());
        QCOMPARE(midi->connected.size(), 1);

        controller->applicationWillTerminate();
        QVERIFY(!controller->midiInputManager->isStarted());
        QVERIFY(midi->connected.isEmpty());
        // The controller still exists here, so the backend pointer is good; after quitting it must
        // deliver silence or no buffer.
        QCOMPARE(peakOfNextPeriod(), 0.0f);
    }
};

QTEST_MAIN(InstrumentSelectionTest)
#include "tst_instrumentselection.moc"
