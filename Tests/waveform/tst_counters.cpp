/*
 * Tests the bar, beat, clock, tempo and meter fields of the controller in both directions. Moving
 * the playhead makes the waveform call onPosition, which the fixture routes to updateCounters so
 * that the fields follow. Typing into a field and pressing Return goes the other way: the
 * controller reads the text, moves the playhead or edits the beat map, and sets a status text.
 * Focus decides whether a field is being edited, so the fixture needs an active window before the
 * tests can type.
 */
#include "model/EditDocument.h"
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QVBoxLayout>

namespace {

using EditState = WaveformView::EditState;

// A controller whose counters sit in a shown window beside its waveform, with
// a 20 s analysis: beats every 0.5 s from 1 s, bars of 4, then 3 from beat 8.
struct CounterFixture {
    // Members are destroyed in reverse order, so the window goes before the controller and takes
    // with it the controller's widgets, which became its children through the layout.
    SCORELOOMAppDelegate controller;
    QWidget window;
    QList<BeatMapEdit> edits;
    QList<QString> editNames;

    CounterFixture()
    {
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{controller.barField, controller.beatField, controller.clock,
                                                           controller.tempo, controller.meter, controller.waveform})
            layout->addWidget(w);
        AnalysisSnapshot snapshot;
        snapshot.duration = 20;
        snapshot.bpm = 120;
        snapshot.peaks = {0.5, 0.5};
        // 16 beats from 1.0 to 8.5 s. The bars start at indices 0, 4, 8, 11 and 14, which is 1.0,
        // 3.0, 5.0, 6.5 and 8.0 s.
        for (int i = 0; i < 16; ++i)
            snapshot.beats.append(1 + 0.5 * i);
        snapshot.downbeatIndices = {0, 4, 8, 11, 14};
        WaveformView *view = controller.waveform;
        view->setSnapshot(snapshot);
        // Assigned after the snapshot, so loading it does not reach updateCounters through this
        // handler and the fields keep their initial texts until a test moves the cursor.
        view->onPosition = [this](double t) { controller.updateCounters(t); };
        view->onEdit = [this](const BeatMapEdit &edit) {
            edits.append(edit);
            editNames.append(edit.actionName);
        };
        window.resize(800, 400);
        window.show();
        window.activateWindow();
        // Keyboard focus works only in an active window, so waiting here keeps the later focus
        // checks from depending on timing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Focus starts on the waveform, so that no counter counts as being edited.
        controller.waveform->setFocus(Qt::OtherFocusReason);
    }

    WaveformView &view() { return *controller.waveform; }
    QString status() const { return controller.status->stringValue(); }

    // Types into a counter as a user would: focus, replace the text, Return.
    void type(QLineEdit *field, const QString &text)
    {
        // Focus comes first and is checked, because taking it is what begins the edit in the
        // controller.
        field->setFocus(Qt::MouseFocusReason);
        QCOMPARE(QApplication::focusWidget(), field);
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

} // namespace

class CountersTest : public QObject {
    Q_OBJECT

private slots:
    // Points the standard paths at test locations, so that a run does not touch the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void countersFollowTheCursor_data()
    {
        QTest::addColumn<double>("time");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("beat");
        QTest::addColumn<QString>("tempo");
        QTest::newRow("before the first beat") << 0.5 << "00:00:50" << "1" << "1" << "120.0";
        QTest::newRow("on a beat") << 2.5 << "00:02:50" << "1" << "4" << "120.0";
        QTest::newRow("on a downbeat") << 3.0 << "00:03:00" << "2" << "1" << "120.0";
        // 7.24 s is past index 12 (7.0 s). The fourth bar starts at index 11, so this is its
        // second beat.
        QTest::newRow("in a bar of three") << 7.24 << "00:07:24" << "4" << "2" << "120.0";
        QTest::newRow("last bar") << 8.2 << "00:08:20" << "5" << "1" << "120.0";
        // No beat follows the last one, so there is no interval to compute from. The field keeps
        // the "60" it started with, recognisable by its missing decimal.
        QTest::newRow("last beat keeps the tempo") << 9.0 << "00:09:00" << "5" << "2" << "60";
    }
    void countersFollowTheCursor()
    {
        QFETCH(double, time);
        QFETCH(QString, clock);
        QFETCH(QString, bar);
        QFETCH(QString, beat);
        QFETCH(QString, tempo);
        CounterFixture f;
        f.view().setPlayhead(time);
        QCOMPARE(f.controller.clock->text(), clock);
        QCOMPARE(f.controller.barField->text(), bar);
        QCOMPARE(f.controller.beatField->text(), beat);
        QCOMPARE(f.controller.tempo->text(), tempo);
    }

    // The beats stay 0.5 s apart but become eighths, so a quarter lasts 1 s and the tempo halves
    // from 120 to 60.
    void tempoCountsQuarterNotes()
    {
        CounterFixture f;
        f.view().changeMeter(f.view().meterNumerator(), 8);
        f.controller.updateCounters(2);
        QCOMPARE(f.controller.tempo->text(), QStringLiteral("60.0"));
    }

    // While recordingElapsedSeconds holds a value, the clock shows it and not the cursor time
    // passed in. The bar would be 2 and the tempo 120.0 at 3.0 s, so the old texts show that the
    // other fields were skipped.
    void recordingShowsOnlyTheElapsedTime()
    {
        CounterFixture f;
        f.controller.recordingElapsedSeconds = 61.25;
        f.controller.updateCounters(3.0);
        QCOMPARE(f.controller.clock->text(), QStringLiteral("01:01:25"));
        QCOMPARE(f.controller.barField->text(), QStringLiteral("1"));
        QCOMPARE(f.controller.tempo->text(), QStringLiteral("60"));
    }

    void aCounterBeingEditedIsLeftAlone()
    {
        CounterFixture f;
        f.controller.barField->setFocus(Qt::MouseFocusReason);
        QVERIFY(f.controller.isCounterBeingEdited(f.controller.barField));
        // Nothing is selected by hand here: the text becoming "7" and not "17" means that focusing
        // the field already let the first key replace its content.
        QTest::keyClicks(f.controller.barField, "7");
        f.view().setPlayhead(3.0);
        QCOMPARE(f.controller.barField->text(), QStringLiteral("7"));
        QCOMPARE(f.controller.beatField->text(), QStringLiteral("1"));
        // Escape puts back the text from before the edit and returns the keyboard.
        QTest::keyClick(f.controller.barField, Qt::Key_Escape);
        // The restored "1" is the text saved when the edit began, not bar 2, where the cursor now
        // stands.
        QCOMPARE(f.controller.barField->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), f.controller.waveform.data());
        QVERIFY(f.controller.counterValueBeforeEditing.isEmpty());
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QString>("shown"); // the counter's text afterwards
        // Bar 4 starts at beat index 11, at 1 + 0.5 * 11 = 6.5 s.
        QTest::newRow("bar 4") << "bar" << "4" << "Moved to bar 4, beat 1" << 6.5 << "4";
        QTest::newRow("bar with spaces") << "bar" << " 2\t" << "Moved to bar 2, beat 1" << 3.0 << "2";
        QTest::newRow("bar past the end") << "bar" << "9" << "Enter an available bar and beat" << 0.0 << "1";
        QTest::newRow("bar not a number") << "bar" << "x" << "Enter an available bar and beat" << 0.0 << "1";
        QTest::newRow("beat above the meter") << "beat" << "5" << "Enter an available bar and beat" << 0.0 << "1";
        QTest::newRow("time") << "time" << "0:05:50" << "Moved to entered time" << 5.5 << "00:05:50";
        // Pieces that are not numbers are skipped, which leaves 0, 05 and 50: no minutes, 5 s and
        // 50 hundredths.
        QTest::newRow("time with a skipped piece") << "time" << "0:x:05:50" << "Moved to entered time" << 5.5
                                                   << "00:05:50";
        // Five minutes is past the 20 s of audio, so the time is cut to the end and not refused.
        QTest::newRow("time past the end") << "time" << "5:00:00" << "Moved to entered time" << 20.0 << "00:20:00";
        QTest::newRow("time of two pieces") << "time" << "1:05" << "Enter time as minutes:seconds:hundredths" << 0.0
                                            << "00:00:00";
        QTest::newRow("time of letters") << "time" << "a:b:c" << "Enter time as minutes:seconds:hundredths" << 0.0
                                         << "00:00:00";
        QTest::newRow("tempo with bpm") << "tempo" << "96 bpm" << "Applied 96.0 BPM from the edit cursor" << 0.0
                                        << "96.0";
        // The limit of 400 itself is accepted; 400.1 below is not.
        QTest::newRow("tempo 400") << "tempo" << "400" << "Applied 400.0 BPM from the edit cursor" << 0.0 << "400.0";
        QTest::newRow("tempo 19.9") << "tempo" << "19.9" << "Tempo must be between 20 and 400 BPM" << 0.0 << "120.0";
        QTest::newRow("tempo 400.1") << "tempo" << "400.1" << "Tempo must be between 20 and 400 BPM" << 0.0
                                     << "120.0";
        QTest::newRow("tempo inf") << "tempo" << "inf" << "Tempo must be between 20 and 400 BPM" << 0.0 << "120.0";
        QTest::newRow("meter 6/8") << "meter" << "6/8" << "Meter changed to 6/8" << 0.0 << "6/8";
        // A denominator of 7 names no note value in use, so the meter is refused and the old text
        // returns.
        QTest::newRow("meter 6/7") << "meter" << "6/7" << "Enter a meter such as 4/4, 3/4, or 6/8" << 0.0 << "4/4";
        QTest::newRow("meter 0/4") << "meter" << "0/4" << "Enter a meter such as 4/4, 3/4, or 6/8" << 0.0 << "4/4";
        QTest::newRow("meter 6") << "meter" << "6" << "Enter a meter such as 4/4, 3/4, or 6/8" << 0.0 << "4/4";
    }
    void typedValues()
    {
        QFETCH(QString, counter);
        QFETCH(QString, text);
        QFETCH(QString, status);
        QFETCH(double, playhead);
        QFETCH(QString, shown);
        CounterFixture f;
        // Fills the fields with computed texts first. The refused tempo rows expect to return to
        // "120.0", which the field would not hold without this call.
        f.controller.updateCounters(0);
        QLineEdit *field = counter == "bar"     ? f.controller.barField.data()
                           : counter == "beat"  ? f.controller.beatField.data()
                           : counter == "time"  ? f.controller.clock.data()
                           : counter == "tempo" ? f.controller.tempo.data()
                                                : f.controller.meter.data();
        f.type(field, text);
        QCOMPARE(f.status(), status);
        QCOMPARE(f.view().playhead(), playhead);
        QCOMPARE(field->text(), shown);
    }

    void appliedTempoLaysAConstantGrid()
    {
        CounterFixture f;
        f.view().setPlayhead(5);
        f.type(f.controller.tempo, "120");
        // Beats every 0.5 s from 0 to 20 s make 41, in place of the original 16.
        QCOMPARE(f.view().beats().size(), 41);
        QCOMPARE(f.editNames, QList<QString>{QStringLiteral("Apply Tempo")});
        QCOMPARE(QApplication::focusWidget(), f.controller.waveform.data());
    }

    // The tempo itself is in range, so the status must name the trim range as the reason and not
    // the tempo limits.
    void tempoWithAnEmptyTrimRangeIsRefused()
    {
        CounterFixture f;
        f.view().setTrimEnd(0);
        f.type(f.controller.tempo, "120");
        QCOMPARE(f.status(), QStringLiteral("Tempo not applied · the trim range is empty"));
        QVERIFY(f.editNames.isEmpty());
    }

    void meterChangesAreUndoableWithTheirDenominator()
    {
        CounterFixture f;
        f.type(f.controller.meter, "3/4");
        QCOMPARE(f.controller.document().beatMap().meterNumerator, 3);
        // The uneven bars are laid anew every three beats from index 0; index 15 is the last beat
        // and starts a bar of one.
        QCOMPARE(f.view().barStarts(), (QSet<int>{0, 3, 6, 9, 12, 15}));
        QCOMPARE(f.editNames, QList<QString>{QStringLiteral("Change Meter")});
        QCOMPARE(f.edits.last().before.meterDenominator, 4);
        QCOMPARE(f.edits.last().after.meterDenominator, 4);
        // The denominator alone changes the beat length: one undoable step.
        f.type(f.controller.meter, "3/8");
        QCOMPARE(f.controller.document().beatMap().meterDenominator, 8);
        QCOMPARE(f.editNames.size(), 2);
        QCOMPARE(f.edits.last().before.meterDenominator, 4);
        QCOMPARE(f.edits.last().after.meterDenominator, 8);
        // The beat times are unchanged, but 0.5 s is now an eighth, so the tempo field must
        // refresh although the playhead did not move.
        QCOMPARE(f.controller.tempo->text(), QStringLiteral("60.0"));
        // Nothing changed: nothing recorded.
        f.type(f.controller.meter, "3/8");
        QCOMPARE(f.editNames.size(), 2);
    }
};

// Real widgets, focus and key events need a full application object, which this main creates.
QTEST_MAIN(CountersTest)
#include "tst_counters.moc"
