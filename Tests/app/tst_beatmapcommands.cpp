/*
 * Runs the beat map commands of the app controller and checks what the user sees afterwards:
 * status text, selection, playhead, button and menu state, and how many undo steps were recorded.
 * A fresh controller holding a steady analysis is built before each test row and destroyed after
 * it, so rows share no state and undo counts start at zero. Most tests are table driven: a _data
 * slot fills typed columns, and the slot of the same name fetches them, acts on the controller and
 * compares. The fixture's beats lie half a second apart from 0.0 to 9.5, so beat index 4 is at 2.0
 * s; many expected values follow from that.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "app/ToolButton.h"
#include "model/EditDocument.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>
#include <functional>

namespace {

using Command = std::function<void(SCORELOOMAppDelegate &)>;

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just around every slot. Widgets a
// test parents to the controller's window depend on that window, so they must not be used once the
// controller is reset.
class BeatMapCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;

private slots:
    void initTestCase()
    {
        // Test mode redirects the standard writable locations to separate test directories, away
        // from the user's real settings and files. It is switched on first so that no path is
        // asked for before the redirect holds.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = launchedWithSteadyAnalysis();
        // 2.25 lies midway between the beats at 2.0 and 2.5. The downbeat row needs a cursor with
        // no beat under it, and the cursor tests need a neighbour on both sides.
        controller->waveform->setPlayhead(2.25);
    }

    void cleanup() { controller.reset(); }

    void statusTexts_data()
    {
        // A column only accepts values of exactly its declared type, checked when the row is
        // built. That is why bare member function pointers are wrapped in Command(...) or first
        // stored in a Command before they are streamed.
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("undoSteps");

        // Returns a command that sets the selection and then runs the given one. Both arguments
        // are captured by value because the row runs long after this function has returned.
        const auto selecting = [](QSet<int> beats, Command then) {
            return Command([beats, then](SCORELOOMAppDelegate &c) {
                c.waveform->setSelectedBeatIndices(beats);
                then(c);
            });
        };
        // Types the tempo and creates the grid in one command. Only the pointer is captured, so
        // the argument has to outlive the row; the string literals passed here do.
        const auto steadyGrid = [](const char *typed) {
            return Command([typed](SCORELOOMAppDelegate &c) {
                c.tempo->setText(QString::fromLatin1(typed));
                c.createSteadyGrid();
            });
        };
        // std::function calls a member pointer on its first argument, so the controller reference
        // becomes the object the method runs on.
        const Command deleteBeats = &SCORELOOMAppDelegate::deleteBeats;
        QTest::newRow("delete one") << selecting({3}, deleteBeats)
                                    << QStringLiteral("Deleted 1 beat bar · Undo restores it") << 1;
        QTest::newRow("delete two") << selecting({3, 5}, deleteBeats)
                                    << QStringLiteral("Deleted 2 beat bars · Undo restores them") << 1;
        // Refused commands still set a status text but leave the undo stack empty, hence the
        // expected count of 0 here and in the other refusals.
        QTest::newRow("delete nothing") << deleteBeats
                                        << QStringLiteral("Select one or more beat bars before deleting") << 0;
        QTest::newRow("clear") << Command(&SCORELOOMAppDelegate::clearAllBeats)
                               << QStringLiteral("All beat bars cleared · Undo restores the grid") << 1;
        QTest::newRow("downbeat") << Command(&SCORELOOMAppDelegate::markDownbeat)
                                  << QStringLiteral("Downbeat inserted at cursor") << 1;
        QTest::newRow("insert bar") << Command(&SCORELOOMAppDelegate::insertBar) << QStringLiteral("Insert Beat Bar")
                                    << 1;
        QTest::newRow("spread without a selection")
            << Command(&SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("Select one starting downbeat before using Equal Spread") << 0;
        QTest::newRow("spread from a plain beat")
            << selecting({1}, &SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("The selected beat bar must be a downbeat") << 0;
        // Beat 4 is a downbeat and the bar up to the next one holds three beats. They are already
        // 0.5 s apart, so spreading them would move nothing and no step is recorded.
        QTest::newRow("spread of even beats")
            << selecting({4}, &SCORELOOMAppDelegate::equalSpreadBeatBars)
            << QStringLiteral("The 3 inner beat bars are already equally spaced") << 0;
        // The spaces around the number must be ignored, and the message shows the tempo with one
        // decimal: " 120 " becomes 120.0.
        QTest::newRow("steady grid") << steadyGrid(" 120 ")
                                     << QStringLiteral("Created a steady 120.0 BPM grid from this downbeat") << 1;
        QTest::newRow("steady grid from letters")
            << steadyGrid("fast") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid below 20")
            << steadyGrid("19.9") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid above 400")
            << steadyGrid("400.1") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        // Qt's number parsing accepts "nan" and "inf", so a successful parse is not enough. NaN
        // also compares false with both limits: a test for "below 20 or above 400" would let it
        // through, while "at least 20 and at most 400" rejects it.
        QTest::newRow("steady grid from nan")
            << steadyGrid("nan") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid from inf")
            << steadyGrid("inf") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;
        QTest::newRow("steady grid from a number and letters")
            << steadyGrid("120x") << QStringLiteral("Enter a tempo between 20 and 400 BPM first") << 0;

        // A command that changes nothing says so and records no step.
        const auto twice = [](Command command) {
            // Both runs act on the same controller, so the status checked is the second run's. An
            // undo count of 1 then means the first run recorded its step and the second added
            // none.
            return Command([command](SCORELOOMAppDelegate &c) {
                command(c);
                command(c);
            });
        };
        QTest::newRow("clear an empty map") << twice(&SCORELOOMAppDelegate::clearAllBeats)
                                            << QStringLiteral("There are no beat bars to clear") << 1;
        QTest::newRow("downbeat already there") << twice(&SCORELOOMAppDelegate::markDownbeat)
                                                << QStringLiteral("Downbeat already at cursor") << 1;
        // The first run lays the 120 BPM grid from the playhead; the second starts from the same
        // playhead and tempo and finds that grid in place.
        QTest::newRow("steady grid already there")
            << twice(steadyGrid("120"))
            << QStringLiteral("No steady grid was created · the trim range is empty or already holds this grid") << 1;
        QTest::newRow("steady grid over an empty trim range")
            << Command([steadyGrid](SCORELOOMAppDelegate &c) {
                   // Moving the trim end onto the trim start leaves a range of zero length, so
                   // even the first attempt has no room for a grid and the expected count is 0,
                   // not 1.
                   c.waveform->setTrimEnd(c.waveform->trimStart());
                   steadyGrid("120")(c);
               })
            << QStringLiteral("No steady grid was created · the trim range is empty or already holds this grid") << 0;

        const Command earlier = &SCORELOOMAppDelegate::nudgeBeatBarsEarlier;
        const Command later = &SCORELOOMAppDelegate::nudgeBeatBarsLater;
        QTest::newRow("nudge nothing") << later << QStringLiteral("Select one or more beat bars first") << 0;
        QTest::newRow("nudge one later") << selecting({3}, later)
                                         << QStringLiteral("Moved selected beat bar later by 5 ms") << 1;
        QTest::newRow("nudge two earlier") << selecting({3, 5}, earlier)
                                           << QStringLiteral("Moved selected beat bars earlier by 5 ms") << 1;
        // Beat 0 sits at 0.0, so moving it 5 ms earlier would take it out of the trim range. The
        // command refuses and leaves the undo stack empty.
        QTest::newRow("nudge the first beat before the trim start")
            << selecting({0}, earlier) << QStringLiteral("Selected beat bar cannot move farther in that direction")
            << 0;
    }

    void statusTexts()
    {
        QFETCH(Command, command);
        QFETCH(QString, text);
        QFETCH(int, undoSteps);
        // The commands run synchronously, so the status and the undo stack can be read straight
        // afterwards without waiting on the event loop.
        command(*controller);
        QCOMPARE(controller->status->stringValue(), text);
        QCOMPARE(controller->undoManager()->count(), undoSteps);
    }

    void moveCursorToAdjacentBeat_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("target");
        QTest::newRow("next from between beats") << 2.25 << 1 << 2.5;
        QTest::newRow("previous from between beats") << 2.25 << -1 << 2.0;
        // A playhead within half a microsecond of a beat counts as being on it. From 2.0000005 a
        // plain search for the nearest earlier beat would give 2.0 and the cursor would seem
        // stuck; the expected answer is 1.5.
        QTest::newRow("previous half a microsecond after a beat") << 2.0000005 << -1 << 1.5;
        QTest::newRow("next half a microsecond before a beat") << 1.9999995 << 1 << 2.5;
        QTest::newRow("previous from the first beat stays") << 0.0 << -1 << 0.0;
        QTest::newRow("next from the last beat stays") << 9.5 << 1 << 9.5;
        // With no beat after 9.8, the target is clamped to the last beat, so "next" moves
        // backwards here, to 9.5.
        QTest::newRow("next after the last beat goes back to it") << 9.8 << 1 << 9.5;
    }

    void moveCursorToAdjacentBeat()
    {
        QFETCH(double, playhead);
        QFETCH(int, direction);
        QFETCH(double, target);
        controller->waveform->setPlayhead(playhead);
        controller->moveCursorToAdjacentBeat(direction);
        QCOMPARE(controller->waveform->playhead(), target);
        // The text depends only on the direction. The rows where the cursor stays put, at 0.0 and
        // 9.5, expect the same "Moved to" message as the others.
        QCOMPARE(controller->status->stringValue(), direction < 0 ? QStringLiteral("Moved to previous beat marker")
                                                                  : QStringLiteral("Moved to next beat marker"));
        // Moving the cursor is navigation, not an edit, so it must never add an undo step.
        QCOMPARE(controller->undoManager()->count(), 0);
    }

    void moveCursorWithoutBeats()
    {
        // Clearing leaves the playhead where init() put it, so 2.25 below shows that the failed
        // move did not touch it.
        controller->clearAllBeats();
        controller->moveCursorToAdjacentBeat(1);
        QCOMPARE(controller->waveform->playhead(), 2.25);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("No beat markers are available"));
    }

    void zoomFocus_data()
    {
        QTest::addColumn<QSet<int>>("beats");
        QTest::addColumn<bool>("selectsNote");
        QTest::addColumn<bool>("selectsPedal");
        QTest::addColumn<std::optional<double>>("focus");
        using Focus = std::optional<double>;
        QTest::newRow("nothing selected") << QSet<int>{} << false << false << Focus();
        // The focus is the middle of what is selected: beats 2 and 6 lie at 1.0 and 3.0, which
        // gives 2.0.
        QTest::newRow("two beats") << QSet<int>{2, 6} << false << false << Focus(2.0);
        QTest::newRow("a note wins over beats") << QSet<int>{2, 6} << true << false << Focus(3.5);
        // Beats and pedal events are merged into one span before the middle is taken: from beat 2
        // at 1.0 to the last pedal event at 6 gives 3.5. Averaging the three times would give 4.0
        // instead.
        QTest::newRow("beats and pedal together") << QSet<int>{2} << false << true << Focus(3.5);
        QTest::newRow("pedal alone") << QSet<int>{} << false << true << Focus(5.5);
        // A selected index with no beat behind it must be skipped, not looked up. Only beat 2
        // remains, so the focus is its own time, 1.0.
        QTest::newRow("an index past the beats is left out") << QSet<int>{2, 99} << false << false << Focus(1.0);
    }

    void zoomFocus()
    {
        QFETCH(QSet<int>, beats);
        QFETCH(bool, selectsNote);
        QFETCH(bool, selectsPedal);
        QFETCH(std::optional<double>, focus);
        EditDocument &document = controller->document();
        const MIDINotePreview note = MIDINotePreview::make(3, 4, 60, 100);
        document.setNotes({note});
        // The events have to be in the document before selectAllEvents() runs, since it can only
        // select what is there.
        document.setPedalEvents({{QStringLiteral("A"), 5, 127}, {QStringLiteral("B"), 6, 0}});
        controller->waveform->setSelectedBeatIndices(beats);
        if (selectsNote)
            controller->pianoRoll->selectedAnnotationIDs = {note.id};
        if (selectsPedal)
            controller->pedalLane->selectAllEvents();
        // Optionals are compared with their own ==, so "no focus" must match an empty optional and
        // the times must match exactly; the halves used in the table are exact in binary.
        QCOMPARE(controller->selectedZoomFocusTime(), focus);
        // The hook on the waveform is checked before it is called, so an unset one fails here
        // instead of being invoked. It must give the same answer as the controller.
        QVERIFY(controller->waveform->selectedZoomFocusTime);
        QCOMPARE(controller->waveform->selectedZoomFocusTime(), focus);
    }

    void gridAndCurveFollowTheirButtons_data()
    {
        QTest::addColumn<bool>("curve");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // The limits are inclusive: exactly 600 s (10 minutes) still shows the grid and 601 s does
        // not. The curve has the same rule at 300 s.
        QTest::newRow("grid at 600 s") << false << 600.0 << true << QString();
        QTest::newRow("grid at 601 s") << false << 601.0 << false
                                       << QStringLiteral("Beat Grid is disabled for audio longer than 10 minutes");
        QTest::newRow("curve at 300 s") << true << 300.0 << true << QString();
        QTest::newRow("curve at 301 s") << true << 301.0 << false
                                        << QStringLiteral("Tempo Curve is disabled for audio longer than 5 minutes");
    }

    void gridAndCurveFollowTheirButtons()
    {
        QFETCH(bool, curve);
        QFETCH(double, duration);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        controller->waveform->setSnapshot(steadyAnalysis(duration));
        controller->waveform->setShowsBeats(false);
        controller->waveform->setShowsTempo(false);
        controller->validateMainMenu();
        // Clearing the status makes an empty expected text mean that the command reported nothing,
        // not that an older message happened to remain.
        controller->status->setStringValue(QString());
        auto *button = new QPushButton(controller->window);
        button->setCheckable(true);
        (curve ? controller->curveButton : controller->gridButton) = button;

        // The menu route must leave the view, the button and the menu item in agreement. On a
        // refusal all three end up off, and the status explains why.
        curve ? controller->toggleCurveFromMenu() : controller->toggleGridFromMenu();
        QCOMPARE(curve ? controller->waveform->showsTempo() : controller->waveform->showsBeats(), shown);
        QCOMPARE(button->isChecked(), shown);
        QCOMPARE((curve ? controller->curveMenuItem : controller->gridMenuItem)->isChecked(), shown);
        QCOMPARE(controller->status->stringValue(), text);

        // Switching off is never refused.
        button->setChecked(false);
        // Here the command is called directly with the button as its sender, after the button's
        // state has been changed by hand.
        curve ? controller->toggleCurve(button) : controller->toggleGrid(button);
        QVERIFY(!(curve ? controller->waveform->showsTempo() : controller->waveform->showsBeats()));
    }

    void linkFollowsItsButton()
    {
        // Selected in advance so that the empty selection checked after linking proves that
        // linking cleared it.
        controller->waveform->setSelectedBeatIndices({2});
        controller->toggleBeatLockFromMenu();
        QVERIFY(!controller->waveform->locksBeatGrid()); // no button: nothing happens

        auto *button = new ToolButton(QStringLiteral("link"), QStringLiteral("Link"), {});
        button->setParent(controller->window);
        button->setButtonType(ToolButton::ButtonType::toggle);
        controller->lockButton = button;
        controller->toggleBeatLockFromMenu();
        QVERIFY(controller->waveform->locksBeatGrid());
        QVERIFY(controller->waveform->selectedBeatIndices().isEmpty());
        // The check mark and the highlighted look are separate states of a ToolButton, so both are
        // verified.
        QVERIFY(button->isChecked() && button->activeAppearance);
        QCOMPARE(button->toolTip(), QStringLiteral("Move all beat bars together — L"));
        QVERIFY(controller->linkMenuItem->isChecked());
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Beat grid linked · dragging any beat moves all bars together"));

        controller->toggleBeatLockFromMenu();
        QVERIFY(!controller->waveform->locksBeatGrid());
        QVERIFY(!controller->linkMenuItem->isChecked());
        QCOMPARE(button->toolTip(), QStringLiteral("Move beat bars independently — L"));
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Beat grid unlinked · beat bars can move independently"));
    }
};

// The generated main() creates the application object before the test object runs, so qApp is
// valid in initTestCase().
QTEST_MAIN(BeatMapCommandsTest)
#include "tst_beatmapcommands.moc"
