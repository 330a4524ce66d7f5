/*
 * Sends synthesized keys to the real main window and reads the outcome from the status line, the
 * undo history and the state of the waveform and piano roll. Every test begins with an active
 * window, a steady ten-second analysis, the fixture notes and the status text "ready", so any
 * other text shows that a command answered. Keys enter at the native window and therefore pass
 * through menus, focus, dialogs and popups as typed keys would. The context menus, the order of
 * the binding table and the shortcut reference window are checked as well. Tables in the _data
 * functions feed the tests of the same name.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/ShortcutReferenceWindow.h"
#include "NoteFixtures.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWindow>

namespace {

using App = SCORELOOMAppDelegate;

// The pointer leads into the list passed in, so callers use it within the expression that fetched
// the list; a temporary list would be gone afterwards. It is null when no note has the id.
const MIDINotePreview *findNote(const QList<MIDINotePreview> &notes, const QString &id)
{
    for (const MIDINotePreview &candidate : notes) {
        if (candidate.id == id)
            return &candidate;
    }
    return nullptr;
}

// The search includes nested children, so items owned by submenus are found too. The title must
// match in full, including blanks and symbols.
QAction *findItem(const QMenu &menu, const QString &title)
{
    for (QAction *item : menu.findChildren<QAction *>()) {
        if (item->text() == title)
            return item;
    }
    return nullptr;
}

} // namespace

class ShortcutsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<App> controller;

    QString status() const { return controller->status->stringValue(); }
    // The native window has to exist before it can receive keys; init() waits for it to be
    // exposed.
    QWindow *mainWindow() const { return controller->window->windowHandle(); }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sending to the QWindow instead of a chosen widget leaves it to Qt to try shortcuts first
        // and then deliver the key to whatever has the focus.
        QTest::keyClick(mainWindow(), Qt::Key(key), modifiers);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = std::make_unique<App>();
        controller->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window));
        // Keys go to the focus widget of the active window, so a key sent before activation could
        // be lost.
        QVERIFY(QTest::qWaitForWindowActive(controller->window));
        // The beats this gives lie half a second apart from 0 to 9.5, so beat index 3 is at 1.5 s.
        controller->waveform->setSnapshot(steadyAnalysis(10));
        controller->pianoRoll->setNotes(threeNotes());
        controller->enableProjectAnnotationEditing();
        // 1.75 lies between the beats at 1.5 and 2.0 and inside note A, which suits the beat
        // moves, the downbeat insertion and the split alike.
        controller->waveform->setPlayhead(1.75);
        // With the focus in the waveform, letters and signs act as commands; in a text field they
        // would be typed.
        controller->waveform->setFocus(Qt::OtherFocusReason);
        // Set last, so that messages from the steps above cannot be mistaken for the answer to a
        // key.
        controller->status->setStringValue(QStringLiteral("ready"));
    }

    void cleanup() { controller.reset(); }

    // Each row of the key table from the keyboard, as the platform delivers
    // the key: what the status line says and the undo step it leaves.
    void keysReachTheirCommands_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QList<int>>("beats");
        QTest::addColumn<QString>("status");
        // An empty text means that the key must leave no undo step at all.
        QTest::addColumn<QString>("undo");

        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, command = Qt::ControlModifier;
        const QStringList a{QStringLiteral("A")};
        const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
        const QString same = QStringLiteral("ready");
        QTest::newRow("] note-off later") << int(Qt::Key_BracketRight) << none << a << QList<int>()
                                         << "Adjusted selected note-off position by +10 ms" << "Adjust Note Off";
        // With Shift held, the bracket key arrives as a brace. The message uses the real minus
        // sign U+2212, not the hyphen found in the velocity messages, so the two are not
        // interchangeable in a comparison.
        QTest::newRow("shift-[ note-on earlier")
            << int(Qt::Key_BraceLeft) << shift << a << QList<int>()
            << QStringLiteral("Adjusted selected note-on position by \u221210 ms") << "Adjust Note On";
        // A command that lacks its selection explains itself in the status line and leaves the
        // history alone.
        QTest::newRow("[ without a selection") << int(Qt::Key_BracketLeft) << none << QStringList() << QList<int>()
                                               << "Select one or more MIDI notes first" << "";
        QTest::newRow("command-right nudges notes")
            << int(Qt::Key_Right) << command << a << QList<int>() << "Nudge Notes Later · save the project when ready"
            << "Nudge Notes Later";
        QTest::newRow("command-up transposes") << int(Qt::Key_Up) << command << a << QList<int>()
                                               << "Nudge Notes Up · save the project when ready" << "Nudge Notes Up";
        QTest::newRow("shift-option-right to the next beat")
            << int(Qt::Key_Right) << int(Qt::ShiftModifier | Qt::AltModifier) << a << QList<int>()
            << "Moved selected note to next beat" << "Move Notes to Next Beat";
        QTest::newRow("shift-right nudges beats") << int(Qt::Key_Right) << shift << QStringList() << QList<int>{3}
                                                  << "Moved selected beat bar later by 5 ms" << "Nudge Beat Bars";
        QTest::newRow("shift-left without beats") << int(Qt::Key_Left) << shift << QStringList() << QList<int>()
                                                  << "Select one or more beat bars first" << "";
        QTest::newRow("tab selects the first note") << int(Qt::Key_Tab) << none << QStringList() << QList<int>()
                                                    << "Selected next MIDI note" << "";
        // Qt delivers Shift-Tab as Backtab. Note A is the first note, so there is nothing before
        // it to select.
        QTest::newRow("shift-tab from the first note") << int(Qt::Key_Backtab) << shift << a << QList<int>()
                                                       << "Already at first MIDI note" << "";
        QTest::newRow("o needs two notes") << int(Qt::Key_O) << none << a << QList<int>()
                                           << "Select at least two MIDI notes before removing overlaps" << "";
        // A and B overlap in the fixture, so one overlap is removed in one undo step.
        QTest::newRow("o removes the overlap") << int(Qt::Key_O) << none << ab << QList<int>()
                                               << "Removed 1 selected MIDI-note overlap" << "Remove Note Overlaps";
        QTest::newRow("d marks a downbeat") << int(Qt::Key_D) << none << QStringList() << QList<int>()
                                            << "Downbeat inserted at cursor" << "Insert Downbeat";
        QTest::newRow("shift-d splits") << int(Qt::Key_D) << shift << a << QList<int>()
                                        << "Split 1 selected MIDI note at the playhead" << "Split at Playhead";
        QTest::newRow("shift-delete clears the beats")
            << int(Qt::Key_Delete) << shift << QStringList() << QList<int>()
            << "All beat bars cleared · Undo restores the grid" << "Clear Beat Grid";
        // Both a note and beat 2 are selected, and only the note may go. The test looks at the
        // beat selection again for this key.
        QTest::newRow("delete prefers notes to beats")
            << int(Qt::Key_Backspace) << none << a << QList<int>{2}
            << "Delete Note Annotation · save the project when ready" << "Delete Note Annotation";
        // Shift turns the equals key into plus, which the binding table does not list, so neither
        // the status nor the history changes.
        QTest::newRow("shift-= is + and matches nothing") << int(Qt::Key_Plus) << shift << QStringList()
                                                          << QList<int>() << same << "";
        // Nudging notes needs a selected note. Without one this key is passed on silently, unlike
        // the bracket, which complains.
        QTest::newRow("command-left without a selection passes")
            << int(Qt::Key_Left) << command << QStringList() << QList<int>() << same << "";
    }

    void keysReachTheirCommands()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, notes);
        QFETCH(QList<int>, beats);
        QFETCH(QString, status);
        QFETCH(QString, undo);
        // Both selections are assigned in every row, so an empty list in the table really means
        // that nothing is selected.
        controller->pianoRoll->selectedAnnotationIDs = QSet<QString>(notes.begin(), notes.end());
        controller->waveform->setSelectedBeatIndices(QSet<int>(beats.begin(), beats.end()));
        const QList<MIDINotePreview> before = controller->document().notes();

        press(key, Qt::KeyboardModifiers(modifiers));

        QCOMPARE(this->status(), status);
        QUndoStack *history = controller->undoManager();
        QCOMPARE(history->count(), undo.isEmpty() ? 0 : 1); // one step: the menu's shortcut did not fire too
        if (!undo.isEmpty())
            QCOMPARE(history->undoText(), undo);
        if (key == Qt::Key_Backspace)
            QCOMPARE(controller->waveform->selectedBeatIndices(), QSet<int>{2}); // the beats stayed
    }

    void arrowsMoveTheCursorBetweenBeats_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("target");
        QTest::addColumn<QString>("status");

        QTest::newRow("next") << 1.75 << int(Qt::Key_Right) << 2.0 << "Moved to next beat marker";
        QTest::newRow("previous") << 1.75 << int(Qt::Key_Left) << 1.5 << "Moved to previous beat marker";
        // A beat exactly under the cursor is not its own predecessor: from 1.5 the cursor goes to
        // 1.0.
        QTest::newRow("previous from a beat") << 1.5 << int(Qt::Key_Left) << 1.0 << "Moved to previous beat marker";
        // There is no beat after 9.8, so Right ends on the last one and moves the cursor back to
        // 9.5.
        QTest::newRow("past the last beat") << 9.8 << int(Qt::Key_Right) << 9.5 << "Moved to next beat marker";
        // At the first beat Left has nowhere to go, yet the key is still taken and reported.
        QTest::newRow("before the first beat") << 0.0 << int(Qt::Key_Left) << 0.0 << "Moved to previous beat marker";
    }

    void arrowsMoveTheCursorBetweenBeats()
    {
        QFETCH(double, playhead);
        QFETCH(int, key);
        QFETCH(double, target);
        QFETCH(QString, status);
        controller->waveform->setPlayhead(playhead);
        press(key);
        QCOMPARE(controller->waveform->playhead(), target);
        QCOMPARE(this->status(), status);
    }

    void zoomKeysScaleByOneAndAHalf()
    {
        // Equal multiplies the zoom by 1.5 and Minus divides it again, so the pair returns to 1.0.
        press(Qt::Key_Equal);
        QCOMPARE(controller->waveform->zoom(), 1.5);
        press(Qt::Key_Minus);
        QCOMPARE(controller->waveform->zoom(), 1.0);
    }

    // A key no row takes still reaches the window's own shortcuts.
    void passedKeysReachWindowShortcuts()
    {
        int fired = 0;
        auto *action = new QAction(controller->window);
        // The same keys would nudge a selected note. Nothing is selected at first, so the editors
        // decline and the action on the window fires.
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left));
        controller->window->addAction(action);
        connect(action, &QAction::triggered, this, [&fired] { ++fired; });
        press(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(fired, 1);

        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
        press(Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(fired, 1); // with a selection the editors take it first
        QCOMPARE(controller->undoManager()->undoText(), QStringLiteral("Nudge Notes Earlier"));
    }

    void holdingVTurnsArrowsIntoVelocitySteps()
    {
        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A"), QStringLiteral("B")};
        QTest::keyPress(mainWindow(), Qt::Key_V);
        QVERIFY(controller->velocityShortcutHeld);
        QTest::keyPress(mainWindow(), Qt::Key_V, Qt::NoModifier); // auto-repeat keeps the hold
        press(Qt::Key_Down);
        QCOMPARE(status(), QStringLiteral("Adjusted selected note velocities by -5"));
        // A starts at velocity 90 and one step is 5.
        QCOMPARE(findNote(controller->document().notes(), QStringLiteral("A"))->velocity, 85);
        QTest::keyRelease(mainWindow(), Qt::Key_V);
        QVERIFY(!controller->velocityShortcutHeld);

        // Once V is released, Up no longer touches the velocity, which stays at 85.
        press(Qt::Key_Up);
        QCOMPARE(findNote(controller->document().notes(), QStringLiteral("A"))->velocity, 85);

        // Velocity 1 is the lower limit: a step down changes nothing and says so, while a step up
        // still works with the same hold on V.
        QList<MIDINotePreview> quiet = threeNotes();
        quiet[0].velocity = 1;
        controller->document().setNotes(quiet, EditDocument::Change::loaded);
        // Selected again for the replaced notes. With a single note the message uses the singular,
        // unlike the one for two notes above.
        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
        QTest::keyPress(mainWindow(), Qt::Key_V);
        press(Qt::Key_Down);
        QCOMPARE(status(), QStringLiteral("Selected note velocity is already at its limit"));
        press(Qt::Key_Up);
        QCOMPARE(status(), QStringLiteral("Adjusted selected note velocity by 5"));
    }

    void textFieldsTypeTheEditorKeys()
    {
        // The whole edit state is kept, so a change made by any of the typed keys would show in
        // one comparison.
        const WaveformView::EditState before = controller->waveform->editState();
        QLineEdit *field = controller->tempo;
        field->setFocus(Qt::OtherFocusReason);
        // With everything selected, the first typed character replaces the tempo shown, which is
        // why the field ends up with the four characters alone.
        field->selectAll();
        // V would begin a velocity hold, D insert a downbeat, Minus zoom out and Space act on the
        // transport if the waveform had the focus.
        for (int key : {int(Qt::Key_V), int(Qt::Key_D), int(Qt::Key_Minus), int(Qt::Key_Space)})
            press(key);
        QCOMPARE(field->text(), QStringLiteral("vd- "));
        QVERIFY(!controller->velocityShortcutHeld);
        QCOMPARE(controller->waveform->editState(), before);
        QCOMPARE(controller->waveform->zoom(), 1.0);
    }

    void modalDialogsKeepTheirKeys()
    {
        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
        const WaveformView::EditState before = controller->waveform->editState();
        QDialog dialog(controller->window);
        auto *field = new QLineEdit(&dialog);
        (new QVBoxLayout(&dialog))->addWidget(field);
        // Modal, so that the main window behind it must not act on keys while it is open.
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus(Qt::OtherFocusReason);

        // D would insert a downbeat and Shift-Delete would clear the beat grid if these keys got
        // through to the editor.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_D);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("d"));
        QCOMPARE(controller->waveform->editState(), before);

        // Escape closes the dialog only. Had it reached the editor, note A would be deselected and
        // the status would read "Cleared selection".
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(controller->pianoRoll->selectedAnnotationIDs, QSet<QString>{QStringLiteral("A")});
        QCOMPARE(status(), QStringLiteral("ready"));
    }

    void openMenusKeepTheirKeys()
    {
        controller->waveform->setSelectedBeatIndices({3});
        const WaveformView::EditState before = controller->waveform->editState();
        // The menu deletes itself some time after closing, so a guarded pointer is used: it turns
        // null then, which the last check waits for.
        const QPointer<QMenu> menu = controller->makeBeatContextMenu();
        // popup() returns at once, unlike exec(), so the test can go on and send keys to the open
        // menu.
        menu->popup(controller->window->geometry().center());
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(QApplication::activePopupWidget(), menu.data());
        // In the editor this key would clear all beat bars, and the Escape after it would clear
        // the beat selection.
        QTest::keyClick(menu->windowHandle(), Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
        QCOMPARE(controller->waveform->editState(), before);
        QCOMPARE(controller->waveform->selectedBeatIndices(), QSet<int>{3}); // Escape closed the menu only
        QCOMPARE(status(), QStringLiteral("ready"));
        QTRY_VERIFY(!menu); // a closed menu goes away
    }

    // The rows in the order they are tried, by key and modifiers; Command
    // is Control here, Option is Alt, Control is Meta.
    void bindingsAreTriedInTheTablesOrder()
    {
        using M = Qt::KeyboardModifiers;
        const M none = Qt::NoModifier, shift = Qt::ShiftModifier, command = Qt::ControlModifier;
        const M all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        // Each entry holds the keys, the modifiers a row requires and those it merely allows.
        // Order matters where rows share keys: Left and Right appear in four rows, with Shift and
        // Option, with Command, with Shift, and plain. The table lists neither Backspace, Backtab
        // nor the braces, although keysReachTheirCommands() sends them and gets the matching
        // commands.
        const QList<std::tuple<QList<int>, M, M>> expected = {
            {{Qt::Key_Z}, command, shift},
            {{Qt::Key_E}, command | shift, none},
            {{Qt::Key_Return}, none, all},
            {{Qt::Key_Down, Qt::Key_Up}, none, none},
            {{Qt::Key_Tab}, none, shift | command},
            {{Qt::Key_BracketRight, Qt::Key_BracketLeft}, none, shift},
            {{Qt::Key_Left, Qt::Key_Right}, shift | Qt::AltModifier, none},
            {{Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up}, command, none},
            {{Qt::Key_Left, Qt::Key_Right}, shift, none},
            {{}, none, all},
            {{Qt::Key_Home}, none, shift},
            {{Qt::Key_Space}, none, shift},
            {{Qt::Key_Delete}, none, shift},
            {{Qt::Key_Left, Qt::Key_Right}, none, none},
            {{Qt::Key_A}, none, shift},
            {{Qt::Key_B}, none, shift},
            {{Qt::Key_D}, none, shift},
            {{Qt::Key_S}, none, shift},
            {{Qt::Key_T}, none, shift},
            {{Qt::Key_L}, none, shift},
            {{Qt::Key_M}, none, shift},
            {{Qt::Key_O}, none, shift},
            {{Qt::Key_U}, none, shift},
            {{Qt::Key_G}, none, shift},
            {{Qt::Key_C}, none, shift},
            {{Qt::Key_Minus}, none, shift},
            {{Qt::Key_Equal}, none, shift},
        };
        // Only keys and modifiers are compared, so a new, moved or changed row has to be entered
        // above as well; what a row does is covered by the key tests.
        QList<std::tuple<QList<int>, M, M>> actual;
        for (const App::ShortcutBinding &row : App::shortcutBindings())
            actual.append({row.keys, row.required, row.optional});
        QCOMPARE(actual, expected);
    }

    // Escape reports the first thing it cancels: a value being edited comes before selections, and
    // with neither the status stays as it was.
    void escapeCancelsInOrder_data()
    {
        QTest::addColumn<bool>("editingCounter");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("status");

        QTest::newRow("counter edit") << true << true << "Cancelled value edit";
        QTest::newRow("counter edit, nothing selected") << true << false << "Cancelled value edit";
        QTest::newRow("selections") << false << true << "Cleared selection";
        QTest::newRow("nothing to cancel") << false << false << "ready";
    }

    void escapeCancelsInOrder()
    {
        QFETCH(bool, editingCounter);
        QFETCH(bool, selected);
        QFETCH(QString, status);
        QLineEdit *field = controller->tempo;
        // Kept so that the test can tell whether Escape put the old value back after the typed 9.
        const QString shown = field->text();
        // The selections are made before the field gets the focus, so the first row has both an
        // edit and selections waiting for the same Escape.
        if (selected) {
            controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
            controller->waveform->setSelectedBeatIndices({4});
        }
        if (editingCounter) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
            press(Qt::Key_9);
            // Proves that the edit really began; otherwise the comparison with the old text below
            // would mean nothing.
            QCOMPARE(field->text(), QStringLiteral("9"));
        }

        press(Qt::Key_Escape);

        // These checks hold for every row. In the first one a single Escape therefore restores the
        // value, returns the focus to the waveform and clears both selections, although the status
        // names only the edit.
        QCOMPARE(this->status(), status);
        QCOMPARE(field->text(), shown);
        QVERIFY(controller->waveform->hasFocus());
        QVERIFY(controller->pianoRoll->selectedAnnotationIDs.isEmpty());
        QVERIFY(controller->waveform->selectedBeatIndices().isEmpty());
    }

    void beatMenuSpreadNeedsADownbeatWithBeatsBeforeTheNext_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QList<int>>("barStarts");
        QTest::addColumn<bool>("enabled");

        // Bars begin at beats 0 and 4, so beats 1 to 3 lie between them and can be spread.
        QTest::newRow("downbeat, next four beats on") << QList<int>{0} << QList<int>{0, 4} << true;
        // With bars at 0 and 1 there is no beat in between, and so nothing to spread.
        QTest::newRow("next downbeat is the next beat") << QList<int>{0} << QList<int>{0, 1} << false;
        // Beat 4 is a downbeat, but no later one marks where the spread would end.
        QTest::newRow("no following downbeat") << QList<int>{4} << QList<int>{0, 4} << false;
        QTest::newRow("not a downbeat") << QList<int>{1} << QList<int>{0, 4} << false;
        // Each of the two downbeats would qualify alone, as bars follow at 4 and 8; the command
        // wants exactly one.
        QTest::newRow("two selected") << QList<int>{0, 4} << QList<int>{0, 4, 8} << false;
        QTest::newRow("nothing selected") << QList<int>() << QList<int>{0, 4} << false;
    }

    void beatMenuSpreadNeedsADownbeatWithBeatsBeforeTheNext()
    {
        QFETCH(QList<int>, selected);
        QFETCH(QList<int>, barStarts);
        QFETCH(bool, enabled);
        // The bar starts and the selection are in place before the menu is built, since its items
        // are checked right after building.
        controller->waveform->setBarStarts(QSet<int>(barStarts.begin(), barStarts.end()));
        controller->waveform->setSelectedBeatIndices(QSet<int>(selected.begin(), selected.end()));
        // This menu is never shown, so it does not go away by closing and the test owns it.
        std::unique_ptr<QMenu> menu(controller->makeBeatContextMenu());
        QCOMPARE(findItem(*menu, QStringLiteral("Spread Beats Evenly to Next Downbeat"))->isEnabled(), enabled);
    }

    void beatMenuShowsTheLinkAndNudgesBeats()
    {
        controller->waveform->setSelectedBeatIndices({3});
        std::unique_ptr<QMenu> menu(controller->makeBeatContextMenu());
        QVERIFY(!findItem(*menu, QStringLiteral("Link Beat Bars to Move Together"))->isChecked());
        const double beat = controller->waveform->beats()[3];
        findItem(*menu, QStringLiteral("Nudge Beat Bars Later"))->trigger();
        // The menu item moves the beat by 5 ms, the same step that Shift-Right reports.
        QCOMPARE(controller->waveform->beats()[3], beat + 0.005);

        controller->waveform->setLocksBeatGrid(true);
        // Built anew after the beats are linked, and the item now carries its check mark.
        menu.reset(controller->makeBeatContextMenu());
        QVERIFY(findItem(*menu, QStringLiteral("Link Beat Bars to Move Together"))->isChecked());
    }

    void noteMenuEnablesBySelectionAndPlayhead_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("several");

        QTest::newRow("inside A") << QStringList{"A"} << 1.5 << true << false;
        // Note A runs from 1 to 2 s. At 1.01 and 1.99 the playhead is inside it but only 10 ms
        // from an edge, too close for a split.
        QTest::newRow("near A's start") << QStringList{"A"} << 1.01 << false << false;
        QTest::newRow("near A's end") << QStringList{"A"} << 1.99 << false << false;
        // 2.2 is past the end of A but inside B, and one selected note under the playhead is
        // enough to allow the split.
        QTest::newRow("inside B only") << QStringList{"A", "B"} << 2.2 << true << true;
        QTest::newRow("no selection") << QStringList() << 1.5 << false << false;
    }

    void noteMenuEnablesBySelectionAndPlayhead()
    {
        QFETCH(QStringList, selected);
        QFETCH(double, playhead);
        QFETCH(bool, split);
        QFETCH(bool, several);
        controller->pianoRoll->selectedAnnotationIDs = QSet<QString>(selected.begin(), selected.end());
        controller->waveform->setPlayhead(playhead);
        std::unique_ptr<QMenu> menu(controller->makeNoteContextMenu());
        QCOMPARE(findItem(*menu, QStringLiteral("Split at Playhead"))->isEnabled(), split);
        QCOMPARE(findItem(*menu, QStringLiteral("Remove Overlaps"))->isEnabled(), several);
        QCOMPARE(findItem(*menu, QStringLiteral("Unify Notes by Pitch"))->isEnabled(), several);
    }

    void noteMenuActionsEditTheSelection()
    {
        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
        const QList<MIDINotePreview> before = controller->document().notes();
        // Numbers that belong to no action are ignored and leave the notes untouched.
        for (int tag : {-1, 13, 99})
            controller->performNoteContextAction(tag);
        QCOMPARE(controller->document().notes(), before);

        std::unique_ptr<QMenu> menu(controller->makeNoteContextMenu());
        QAction *earlier = findItem(*menu, QStringLiteral("Move Notes Earlier"));
        // Each item carries its action's number as data, which ties the menu text to the action it
        // performs.
        QCOMPARE(earlier->data().toInt(), int(App::NoteContextAction::moveEarlier));
        earlier->trigger();
        QCOMPARE(controller->undoManager()->undoText(), QStringLiteral("Nudge Notes Earlier"));
        // The step is 1 ms, from 1.0 to 0.999. The tolerance absorbs floating-point rounding.
        QVERIFY(qAbs(findNote(controller->document().notes(), QStringLiteral("A"))->start - 0.999) < 1e-9);

        // The title includes the key hint with its blanks and arrow, and findItem() compares all
        // of it. From 90 the velocity becomes 95.
        findItem(*menu, QStringLiteral("Increase Velocity by 5    (hold V + ↑)"))->trigger();
        QCOMPARE(findNote(controller->document().notes(), QStringLiteral("A"))->velocity, 95);
    }

    void referenceListsFiftyRowsInSixSections()
    {
        const QList<ShortcutReferenceSection> &sections = ShortcutReferenceWindow::sections();
        QList<qsizetype> sizes;
        for (const ShortcutReferenceSection &section : sections)
            sizes.append(section.rows.size());
        // 12 + 7 + 13 + 4 + 8 + 6 makes 50. Adding or moving a row in the reference means changing
        // these sizes too.
        QCOMPARE(sizes, (QList<qsizetype>{12, 7, 13, 4, 8, 6}));
        QCOMPARE(sections[5].rows.last(), std::make_pair(QStringLiteral("Show Keyboard Shortcuts"), QStringLiteral("⌘/")));
    }

    void referenceWindowOpensCentredAndKeepsItsPlace()
    {
        press(Qt::Key_Slash, Qt::ControlModifier);
        ShortcutReferenceWindow *panel = controller->shortcutReferenceWindowController;
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QCOMPARE(panel->windowTitle(), QStringLiteral("Scoreloom Keyboard Shortcuts"));
        QCOMPARE(panel->minimumSize(), QSize(520, 420));
        // The centres of the outer frames are compared, so title bars count.
        QCOMPARE(panel->frameGeometry().center(), controller->window->frameGeometry().center());

        // Moved by hand first, so that a second centring would be noticed.
        panel->move(panel->pos() + QPoint(40, 30));
        const QPoint moved = panel->pos();
        controller->showKeyboardShortcuts();
        QCOMPARE(panel->pos(), moved); // visible: only brought to the front

        // Closing hides the window without destroying it. The next call shows the same object, and
        // centres it again because it was hidden, giving up the place it was moved to.
        panel->close();
        QVERIFY(!panel->isVisible());
        controller->showKeyboardShortcuts();
        QCOMPARE(controller->shortcutReferenceWindowController.data(), panel);
        QCOMPARE(panel->frameGeometry().center(), controller->window->frameGeometry().center());
    }
};

QTEST_MAIN(ShortcutsTest)
#include "tst_shortcuts.moc"
