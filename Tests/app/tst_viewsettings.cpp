/*
 * Changes view options the way a user can, by toggle button, menu item or controller call, and
 * checks that the places showing an option agree. A table-driven test carries most of it: a row
 * supplies a setup step, a change step and a reader for the field, and the test compares the
 * field, the stored setting, the toggle, the menu check and the status line, then launches a
 * second controller to see that the setting was kept. Stored settings are shared by all
 * controllers, so they are cleared before and after each test. The remaining tests check what the
 * options do to lanes, gutter, roll and option menus.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/SidebarToggleButton.h"
#include "SteadyAnalysis.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using Controller = SCORELOOMAppDelegate;
using Step = std::function<void(Controller &)>;
using Read = std::function<QVariant(const Controller &)>;
using Toggle = std::function<SidebarToggleButton *(const Controller &)>;

// Finds an action by its object name, which is the command's name. Several items may share one
// command, as the grid choices do, and are then told apart by the tag in their data. Without a tag
// the first match is returned; with no match the result is null, which callers must check.
QAction *menuItem(const Controller &controller, const QString &action, std::optional<int> tag = {})
{
    for (QAction *candidate : controller.window->menuBar()->findChildren<QAction *>(action)) {
        if (!tag || candidate->data() == QVariant(*tag))
            return candidate;
    }
    return nullptr;
}

// Builds a step that chooses a menu item. The name is kept as a bare pointer, so it must outlive
// the step; the rows pass string literals.
Step chooseFromMenu(const char *action, std::optional<int> tag = {})
{
    return [action, tag](Controller &c) {
        QAction *item = menuItem(c, QString::fromLatin1(action), tag);
        // Inside this lambda QVERIFY returns from the lambda alone. The test is marked as failed,
        // but the caller goes on to its own checks.
        QVERIFY(item);
        // Validation comes first because it brings the enabled state up to date, and triggering a
        // disabled action does nothing.
        c.validateMainMenu();
        QVERIFY(item->isEnabled());
        item->trigger();
    };
}

// The button is looked up when the step runs. Qt Test builds the rows before init() has made a
// controller, so no button exists yet at that time.
Step clickToggle(const Toggle &toggle)
{
    return [toggle](Controller &c) { toggle(c)->click(); };
}

// The state expected of one menu item after the change. It need not be the item that was chosen:
// several rows name a sibling, to show that it is not checked.
struct MenuCheck {
    const char *action = nullptr; // none: the option has no menu item
    std::optional<int> tag;
    bool checked = false;
};

// The controller's view settings as read back by a controller created after them.
const Read autoBeat = [](const Controller &c) { return QVariant(c.autoBeatDetectionOn); };
const Read returnsToCursor = [](const Controller &c) { return QVariant(c.returnsToCursorOnStop); };
const Read grid = [](const Controller &c) { return QVariant(c.pianoRollGridSubdivision); };
const Read snap = [](const Controller &c) { return QVariant(c.pianoRollSnapEnabled); };
const Read noteNames = [](const Controller &c) { return QVariant(c.showsMIDINoteNames); };
const Read lane = [](const Controller &c) { return QVariant(c.showsVelocityLane); };
const Read laneCC = [](const Controller &c) { return QVariant(c.selectedControllerLaneCC); };
// The follow mode is held by the waveform, not by a controller field. Its raw value is text such
// as "page", the same form in which the setting is stored.
const Read follow = [](const Controller &c) {
    return QVariant(WaveformView::rawValue(c.waveform->playbackFollowMode()));
};

} // namespace

// These let the types be used as test data columns. The macro must stand outside any namespace,
// hence its place after the closing brace, and after the full definition of each type.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(Toggle)
Q_DECLARE_METATYPE(MenuCheck)

class ViewSettingsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Controller> controller;

    // Launches a controller and gives it an analysis. It leaves the stored settings alone, so a
    // second call within a test acts as a restart that finds what the first controller stored.
    std::unique_ptr<Controller> launched()
    {
        auto made = std::make_unique<Controller>();
        made->applicationDidFinishLaunching();
        made->waveform->setSnapshot(steadyAnalysis(10));
        return made;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        // Cleared before the launch, since launching reads the stored settings. Otherwise one
        // row's choice would be the next row's starting state.
        QSettings().clear();
        controller = launched();
        // A child widget counts as visible only while its window is shown, and several tests below
        // check isVisible().
        QVERIFY(QTest::qWaitForWindowExposed(controller->window));
    }

    void cleanup()
    {
        // The controller goes first, so that anything it might still store on its way out is
        // cleared as well.
        controller.reset();
        QSettings().clear();
    }

    // Each option from its toggle or its menu item: the field, the stored
    // setting (read by type after a restart, the file keeping only text), the
    // toggle's look, the menu check and the status line agree.
    void optionsStayInStep_data()
    {
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("change");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Read>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Toggle>("toggle");
        QTest::addColumn<bool>("active");
        QTest::addColumn<MenuCheck>("menu");
        QTest::addColumn<QString>("status");

        const Step nothing = [](Controller &) {};
        // An empty function tests as false, and the test then skips its toggle checks.
        const Toggle noToggle;
        // Gives the loosely typed arguments the exact column types. The streaming order must
        // follow the addColumn() order above. Status texts are read as UTF-8 because some contain
        // a middle dot.
        const auto row = [](const char *name, const Step &setup, const Step &change, const char *key, const Read &field,
                            const QVariant &value, const Toggle &toggle, bool active, MenuCheck menu,
                            const char *status) {
            QTest::newRow(name) << setup << change << QString::fromLatin1(key) << field << value << toggle << active
                                << menu << QString::fromUtf8(status);
        };
        const Toggle returnButton = [](const Controller &c) { return c.returnToCursorButton.data(); };
        const Toggle gridButton = [](const Controller &c) { return c.pianoRollGridButton.data(); };
        const Toggle snapButton = [](const Controller &c) { return c.pianoRollSnapButton.data(); };
        const Toggle namesButton = [](const Controller &c) { return c.noteNamesButton.data(); };
        const Toggle laneButton = [](const Controller &c) { return c.velocityLaneButton.data(); };
        const Toggle followButton = [](const Controller &c) { return c.followButton.data(); };
        // Sets the grid directly, without the button's cycle, so it can serve as a starting point
        // and also pass a number that the cycle does not contain.
        const auto gridAt = [](int subdivision) { return Step([subdivision](Controller &c) { c.setPianoRollGrid(subdivision); }); };
        const Step cycle = [gridButton](Controller &c) { gridButton(c)->click(); };
        const Step pageMode = [](Controller &c) { c.setPlaybackFollowMode(PlaybackFollowMode::page); };

        // The menu command flips the option, so ending at false also shows that a launch with no
        // stored settings has it on.
        row("auto beat off from the menu", nothing, chooseFromMenu("toggleAutoBeatDetectionFromMenu"),
            "autoBeatDetectionOnImport", autoBeat, false, noToggle, false, {"toggleAutoBeatDetectionFromMenu", {}, false},
            "Auto beat detection on import disabled");
        row("return to cursor from its toggle", nothing, clickToggle(returnButton), "returnsToCursorOnStop",
            returnsToCursor, true, returnButton, true, {}, "Playback will return to its starting cursor when stopped");
        // The same click is both setup and change: the first turns the option on, the second turns
        // it off again.
        row("return to cursor off again", clickToggle(returnButton), clickToggle(returnButton), "returnsToCursorOnStop",
            returnsToCursor, false, returnButton, false, {}, "Playback will leave the cursor at the stopping position");
        // Off is stored as subdivision 1, not 0. One click from 4 gives 1 and an inactive toggle;
        // in the next row one click from 1 gives 2 and an active one.
        row("grid cycles from 1/16 to off", gridAt(4), cycle, "pianoRollGridSubdivision", grid, 1, gridButton, false,
            {"selectPianoRollGrid:", 1, true}, "Piano roll grid: Off");
        row("grid cycles from off to 1/8", gridAt(1), cycle, "pianoRollGridSubdivision", grid, 2, gridButton, true,
            {"selectPianoRollGrid:", 2, true}, "Piano roll grid: 1/8 Notes");
        // Choosing tag 3 must leave the item with tag 2 unchecked, which shows that the grid items
        // exclude one another.
        row("grid chosen in the menu", nothing, chooseFromMenu("selectPianoRollGrid:", 3), "pianoRollGridSubdivision",
            grid, 3, gridButton, true, {"selectPianoRollGrid:", 2, false}, "Piano roll grid: 1/8 Triplets");
        // The 7 is replaced before it is stored: field, setting and menu all show 1.
        row("grid outside the cycle is off", nothing, gridAt(7), "pianoRollGridSubdivision", grid, 1, gridButton, false,
            {"selectPianoRollGrid:", 1, true}, "Piano roll grid: Off");
        row("snap off from the menu", nothing, chooseFromMenu("togglePianoRollSnapFromMenu"), "pianoRollSnapEnabled",
            snap, false, snapButton, false, {"togglePianoRollSnapFromMenu", {}, false},
            "MIDI note snap disabled · edits use free timing");
        row("note names off from their toggle", nothing, clickToggle(namesButton), "showsMIDINoteNames", noteNames,
            false, namesButton, false, {"toggleMIDINoteNamesFromMenu", {}, false}, "MIDI note names hidden");
        row("controller lane closed from its toggle", nothing, clickToggle(laneButton), "showsVelocityLane", lane, false,
            laneButton, false, {"toggleVelocityLaneFromMenu", {}, false}, "Controller lane closed");
        row("sustain pedal from the menu", nothing, chooseFromMenu("selectControllerLaneFromMenu:", 64),
            "controllerLaneCC", laneCC, 64, noToggle, false, {"selectControllerLaneFromMenu:", 0, false},
            "Sustain Pedal lane · MIDI CC64");
        // The follow toggle is active in page mode and in centered mode alike, so it cannot tell
        // them apart. These two rows therefore check that the menu item of the other mode is
        // unchecked.
        row("page follow from the menu", nothing, chooseFromMenu("selectPageCursor"), "playbackFollowMode", follow,
            QStringLiteral("page"), followButton, true, {"selectCenteredCursor", {}, false},
            "Playback follow: view advances at the screen edge");
        row("centered follow from the toggle", pageMode, clickToggle(followButton), "playbackFollowMode", follow,
            QStringLiteral("centered"), followButton, true, {"selectPageCursor", {}, false},
            "Playback follow: cursor stays centered");
    }

    void optionsStayInStep()
    {
        QFETCH(Step, setup);
        QFETCH(Step, change);
        QFETCH(QString, key);
        QFETCH(Read, field);
        QFETCH(QVariant, value);
        QFETCH(Toggle, toggle);
        QFETCH(bool, active);
        QFETCH(MenuCheck, menu);
        QFETCH(QString, status);

        setup(*controller);
        change(*controller);

        QCOMPARE(field(*controller), value);
        // Compared as text, so it makes no difference whether the setting is still held as a typed
        // value or was read from the file: false gives "false" and 64 gives "64".
        QCOMPARE(QSettings().value(key).toString(), value.toString());
        QCOMPARE(controller->status->stringValue(), status);
        if (toggle) {
            QCOMPARE(toggle(*controller)->isChecked(), active);
            QCOMPARE(toggle(*controller)->look(), toggleLook(active));
        }
        if (menu.action) {
            // The check mark is compared twice. The first time shows that the change itself
            // updated the item, the second that validating the menu does not set it back.
            QAction *item = menuItem(*controller, QString::fromLatin1(menu.action), menu.tag);
            QVERIFY(item);
            QCOMPARE(item->isChecked(), menu.checked);
            controller->validateMainMenu();
            QCOMPARE(item->isChecked(), menu.checked);
        }

        // Settings are written out and the old controller is destroyed before the new one
        // launches, so the value can reach it only through the stored settings.
        QSettings().sync();
        controller.reset();
        const std::unique_ptr<Controller> restarted = launched();
        QCOMPARE(field(*restarted), value);
    }

    // The look of a toggle in either state, from a fresh toggle.
    static SidebarToggleButton::Look toggleLook(bool active)
    {
        // One probe stands for toggles with other icons and titles, so the comparison works only
        // as long as Look holds nothing but what the active state decides.
        SidebarToggleButton probe(QStringLiteral("textformat"), QStringLiteral("Names"), {}, {});
        probe.setActiveAppearance(active);
        return probe.look();
    }

    void viewsFollowTheOptions()
    {
        // The options are set on the controller and read from the views, which keep their own
        // copies for drawing. A setter that changed just its own field would fail here.
        controller->setPianoRollGrid(4);
        QCOMPARE(controller->pianoRoll->gridSubdivision, 4);
        QCOMPARE(controller->pianoRollGridButton->toolTip(), QStringLiteral("Piano Roll Grid: 1/16 Notes"));
        controller->setPianoRollSnapEnabled(false);
        QVERIFY(!controller->pianoRoll->snapsAnnotationsToGrid);
        controller->setMIDINoteNamesVisible(false);
        QVERIFY(!controller->pianoRoll->showsNoteNames);
        controller->setPlaybackFollowMode(PlaybackFollowMode::page);
        QCOMPARE(controller->followButton->toolTip(), QStringLiteral("Playback follow: Page at Screen Edge"));
    }

    // With an analysis the chosen controller shows its lane; without one the
    // choice is kept but both lanes stay hidden.
    void controllerLaneChoiceShowsItsLane_data()
    {
        QTest::addColumn<bool>("analysis");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("velocityShown");
        QTest::addColumn<bool>("pedalShown");
        QTest::addColumn<int>("pickerTag");
        QTest::newRow("pedal with an analysis") << true << 64 << false << true << 64;
        QTest::newRow("velocity with an analysis") << true << 0 << true << false << 0;
        // Only 64 selects the pedal lane. Tag 7 falls back to velocity, and the picker then shows
        // 0, not 7.
        QTest::newRow("another tag is velocity") << true << 7 << true << false << 0;
        // The picker keeps 64 although neither lane is shown, so the choice is not lost while
        // there is nothing to draw.
        QTest::newRow("pedal without an analysis") << false << 64 << false << false << 64;
    }

    void controllerLaneChoiceShowsItsLane()
    {
        QFETCH(bool, analysis);
        QFETCH(int, tag);
        QFETCH(bool, velocityShown);
        QFETCH(bool, pedalShown);
        QFETCH(int, pickerTag);
        // Removes the analysis that launched() supplied, before the lane is chosen.
        if (!analysis)
            controller->waveform->setSnapshot(std::nullopt);
        controller->selectControllerLane(tag);
        QCOMPARE(controller->velocityLane->isVisible(), velocityShown);
        QCOMPARE(controller->pedalLane->isVisible(), pedalShown);
        QCOMPARE(controller->controllerLanePicker->currentData().toInt(), pickerTag);
        // The gutter must reserve the height of the lane that is shown: 62 for velocity, 48 for
        // the pedal and 0 when both are hidden.
        QCOMPARE(controller->editorGutter->velocityLaneHeight,
                 velocityShown ? 62.0 : (pedalShown ? 48.0 : 0.0));
    }

    void hidingTheRollHidesItsPane()
    {
        controller->toggleMIDIRoll();
        QVERIFY(!controller->showsMIDIRoll);
        QVERIFY(!controller->midiRollButton->isChecked());
        // The list type is spelled out because the entries are of different widget types and no
        // common type could be deduced.
        for (QWidget *view : std::initializer_list<QWidget *>{controller->pianoRoll, controller->velocityLane,
                                                              controller->controllerLanePicker,
                                                              controller->editorDivider})
            QVERIFY(!view->isVisible());
        // 14 is the closed gutter, the same width that hiding the keyboard gives; 54 is the open
        // one.
        QCOMPARE(controller->editorGutter->width(), 14);
        QCOMPARE(controller->editorGutter->pianoRollHeight, 0.0);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("MIDI roll closed"));
        // Read without validating the menu first, so closing the roll must itself have unchecked
        // the item.
        QVERIFY(!menuItem(*controller, QStringLiteral("toggleMIDIRollFromMenu"))->isChecked());

        // No source: showing it again asks for no transcription.
        controller->validateMainMenu();
        menuItem(*controller, QStringLiteral("toggleMIDIRollFromMenu"))->trigger();
        QVERIFY(controller->showsMIDIRoll);
        QVERIFY(controller->pianoRoll->isVisible());
        QVERIFY(controller->editorDivider->isVisible());
        QCOMPARE(controller->editorGutter->width(), 54);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("MIDI roll shown"));
    }

    void keyboardLegendSetsTheGutterWidth()
    {
        // Closing the gutter also hides the lane picker, although the roll itself stays open.
        controller->midiVisibilityButton->click();
        QCOMPARE(controller->editorGutter->width(), 14);
        QVERIFY(!controller->midiVisibilityButton->isChecked());
        QVERIFY(!controller->controllerLanePicker->isVisible());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Editor gutter closed"));
        controller->midiVisibilityButton->click();
        QCOMPARE(controller->editorGutter->width(), 54);
        QVERIFY(controller->midiVisibilityButton->isChecked());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Editor gutter shown"));
    }

    void drumNamesFollowTheirMenuItem()
    {
        // The same item is triggered twice, from shown to hidden and back. Roll and gutter each
        // hold their own flag, so both are checked after the hiding.
        QAction *item = menuItem(*controller, QStringLiteral("toggleDrumNoteNames"));
        controller->validateMainMenu();
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!controller->pianoRoll->showsDrumLaneNames);
        QVERIFY(!controller->editorGutter->showsDrumNames);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Drum note names hidden"));
        item->trigger();
        QVERIFY(controller->pianoRoll->showsDrumLaneNames);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Drum note names shown"));

        // Without the item the command always shows them.
        controller->drumNamesMenuItem = nullptr;
        // The names are already shown at this point, so a plain flip would hide them and fail the
        // check.
        controller->toggleDrumNoteNames();
        QVERIFY(controller->pianoRoll->showsDrumLaneNames);
    }

    void normalizationWithoutASource()
    {
        // The toggle switches normalization on and the menu item switches it off again, so both
        // routes must act on one state and keep button and field in step.
        controller->normalizeButton->click();
        QVERIFY(controller->normalizesWaveform);
        QVERIFY(controller->normalizeButton->isChecked());
        QVERIFY(menuItem(*controller, QStringLiteral("toggleNormalizeFromMenu"))->isChecked());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Audio normalization on"));
        controller->validateMainMenu();
        menuItem(*controller, QStringLiteral("toggleNormalizeFromMenu"))->trigger();
        QVERIFY(!controller->normalizesWaveform);
        QVERIFY(!controller->normalizeButton->isChecked());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Audio normalization off"));
    }

    void autoBeatDetectionWithBeatsOnlyChangesTheSetting()
    {
        controller->sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/take.wav"));
        // Switched off first, so that the next call is a real change from off to on.
        controller->setAutoBeatDetection(false);
        controller->setAutoBeatDetection(true);
        // The controller already has beats from its analysis, so switching detection on must not
        // start another one, even with a source set. An active analysis ID would show that it had.
        QVERIFY(!controller->activeAnalysisID);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Auto beat detection on import enabled"));
    }

    // The options menus list their toggles under their titles, checked as the
    // options stand, and choosing one clicks its toggle once.
    void paneOptionsMenus_data()
    {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<bool>>("checks");
        // The follow item is expected unchecked because the test selects page mode first. The
        // checks are those seen when the menu opens, before an item is chosen.
        QTest::newRow("audio") << true
                               << QStringList{"Normalize Audio", "Centered Playback Follow", "Return to Cursor on Stop"}
                               << QList<bool>{false, false, false};
        QTest::newRow("MIDI") << false << QStringList{"Note Names", "Piano Keyboard", "MIDI Roll"}
                              << QList<bool>{true, true, true};
    }

    void paneOptionsMenus()
    {
        QFETCH(bool, audio);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, checks);
        // Page mode: the follow toggle still looks on, its item is not checked.
        controller->setPlaybackFollowMode(PlaybackFollowMode::page);
        QStringList shown;
        QList<bool> checked;
        QAction *first = nullptr;
        // Takes the place of showing the menu, so no popup waits for a user. It refers to local
        // variables and must therefore run before showPaneOptions() returns, as the comparisons
        // after that call also require.
        controller->presentPaneOptions = [&](QMenu &menu) {
            for (QAction *item : menu.actions()) {
                shown.append(item->text());
                checked.append(item->isChecked());
            }
            // Triggered after the loop, because choosing an item changes the state that the loop
            // records.
            first = menu.actions().value(0);
            first->trigger();
        };
        controller->showPaneOptions(audio ? controller->audioPaneOptions : controller->midiPaneOptions,
                                    controller->waveform);
        QCOMPARE(shown, titles);
        QCOMPARE(checked, checks);
        // Normalization starts off and note names start on, so one click reverses each. If
        // choosing the item clicked its toggle twice, the option would be back where it began.
        if (audio)
            QVERIFY(controller->normalizesWaveform);
        else
            QVERIFY(!controller->showsMIDINoteNames);
    }
};

// Supplies main() with a QApplication for the widgets. The moc include comes last because it needs
// the full definition of the test class.
QTEST_MAIN(ViewSettingsTest)
#include "tst_viewsettings.moc"
