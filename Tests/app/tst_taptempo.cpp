/*
 * Takes the application delegate through tap mode and checks the beat map, the undo stack and the
 * status text at each stage. The first tapBeat enters the mode, remembers the map in tapStartState
 * and drops the beats after the playhead; later calls add a beat at the playback position. The map
 * changes live while the undo stack stays untouched, and finishing records the whole change as one
 * step. The mode ends through finishTapMode, undo, stop or the end of playback, and init gives
 * each test a newly launched controller.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"

#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>

namespace {

const QString tapModeText = QStringLiteral("Tap mode: press T or Return on each beat · stop playback to finish");
const QString completeText = QStringLiteral("Tapped grid complete · designate a downbeat if needed");

} // namespace

// Tap mode over a 10 s analysis with twenty beats 0.5 s apart and bars every
// four beats. Playback counts as starting, so that no audio device is needed;
// each tap is placed through the playback position.
class TapTempoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    BeatMapState original;

    void tapAt(double seconds)
    {
        // The position has to be set before the tap, since tapBeat places the beat where playback
        // stands at that moment.
        controller->waveform->setPlaybackPosition(seconds);
        controller->tapBeat();
    }

    QUndoStack &undo() { return *controller->undoManager(); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = launchedWithSteadyAnalysis();
        controller->sourceURL = QUrl::fromLocalFile(QStringLiteral("/nonexistent/source.wav"));
        controller->isStartingPlayback = true;
        // 4.25 s falls between the beats at 4.0 and 4.5 s, so entering tap mode keeps the nine
        // beats from 0 to 4.0 s.
        controller->waveform->setPlayhead(4.25);
        original = controller->document().beatMap();
    }

    void cleanup() { controller.reset(); }

    void needsAnAnalysisAndSourceAudio()
    {
        controller->sourceURL.clear();
        controller->tapBeat();
        QVERIFY(!controller->isTapMode);
        QVERIFY(!controller->tapStartState);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Load audio before recording a tap grid"));
        QCOMPARE(controller->document().beatMap(), original);
    }

    void tappedGridIsOneUndoStep()
    {
        controller->tapBeat();
        QVERIFY(controller->isTapMode);
        QCOMPARE(controller->tapStartState, std::optional(original));
        QCOMPARE(controller->status->stringValue(), tapModeText);
        QCOMPARE(controller->document().beatMap().beats.size(), 9); // 0 ... 4 s kept

        tapAt(4.6);
        // Nine kept beats make this the tenth. The last gap alone (0.6 s) would give 100 BPM and
        // the mean gap (4.6 s over nine gaps) about 117.4; the eight kept gaps of 0.5 s still
        // decide the shown 120.0.
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Tap 10 recorded · 120.0 BPM · press T/Return again"));
        QCOMPARE(controller->tempo->text(), QStringLiteral("120.0"));
        tapAt(4.62); // too near: ignored without a word
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Tap 10 recorded · 120.0 BPM · press T/Return again"));
        tapAt(5.2);
        QCOMPARE(controller->document().beatMap().beats.size(), 11);
        // The bar starts at beats 0, 4 and 8 survive with the kept beats; the taps, which are
        // beats 9 and 10, add none.
        QCOMPARE(controller->document().beatMap().barStarts, (QSet<int>{0, 4, 8}));
        QCOMPARE(undo().count(), 0);

        controller->finishTapMode();
        QVERIFY(!controller->isTapMode);
        QVERIFY(!controller->tapStartState);
        QCOMPARE(controller->status->stringValue(), completeText);
        QCOMPARE(undo().count(), 1);
        QCOMPARE(undo().text(0), QStringLiteral("Tap Beat Grid"));

        const BeatMapState tapped = controller->document().beatMap();
        controller->undoEdit();
        QCOMPARE(controller->document().beatMap(), original);
        controller->redoEdit();
        QCOMPARE(controller->document().beatMap(), tapped);
    }

    void firstTapWithoutKeptBeatsHasNoTempo()
    {
        controller->waveform->setPlayhead(0);
        // A recognisable value: with a single beat there is no gap to measure, so the tempo field
        // must keep what it held.
        controller->tempo->setText(QStringLiteral("60"));
        controller->tapBeat();
        tapAt(0.3);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Tap 1 recorded · — BPM · press T/Return again"));
        QCOMPARE(controller->tempo->text(), QStringLiteral("60"));
    }

    void finishingWithoutTaps_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<int>("undoSteps");
        QTest::addColumn<int>("beatsLeft");
        QTest::newRow("beats after the cursor go, as one step") << 4.25 << 1 << 9;
        // The last beat lies at 9.5 s, so a cursor at 9.75 s drops nothing; the map equals its
        // start state and no undo step is pushed.
        QTest::newRow("no beat after the cursor: nothing recorded") << 9.75 << 0 << 20;
    }

    void finishingWithoutTaps()
    {
        QFETCH(double, playhead);
        QFETCH(int, undoSteps);
        QFETCH(int, beatsLeft);
        controller->waveform->setPlayhead(playhead);
        controller->tapBeat();
        controller->finishTapMode();
        QCOMPARE(undo().count(), undoSteps);
        QCOMPARE(controller->document().beatMap().beats.size(), beatsLeft);
        QCOMPARE(controller->status->stringValue(), completeText);
    }

    void restartWaitsASecond()
    {
        controller->tapBeat();
        controller->finishTapMode();
        // The margin of 0.9 instead of 1 leaves room for the time that passes between finishing
        // and this check.
        QVERIFY(controller->tapModeRestartAllowedAt > SCORELOOMAppDelegate::systemUptime() + 0.9);

        // A tap within the waiting time is ignored silently: the mode stays off and the completion
        // text stays in place.
        controller->tapBeat();
        QVERIFY(!controller->isTapMode);
        QCOMPARE(controller->status->stringValue(), completeText);

        controller->tapModeRestartAllowedAt = SCORELOOMAppDelegate::systemUptime(); // the second has passed
        controller->tapBeat();
        QVERIFY(controller->isTapMode);
        QCOMPARE(controller->status->stringValue(), tapModeText);
    }

    // Undo or redo ends tap mode first: the tapped grid is its own step and
    // the undo takes it back whole.
    void undoFinishesTapModeFirst()
    {
        controller->tapBeat();
        tapAt(4.6);
        controller->undoEdit();
        QVERIFY(!controller->isTapMode);
        QVERIFY(!controller->tapStartState);
        QCOMPARE(controller->document().beatMap(), original);
        // Index 0 means the grid's step was pushed by finishing and then undone, so nothing is
        // applied any more.
        QCOMPARE(undo().index(), 0);
    }

    void stopAndEndOfPlaybackFinish_data()
    {
        QTest::addColumn<bool>("atEnd");
        QTest::addColumn<QString>("text");
        QTest::newRow("stop") << false << completeText;
        QTest::newRow("end of playback") << true
                                         << QStringLiteral("Tapped grid complete · playback stopped at end");
    }

    void stopAndEndOfPlaybackFinish()
    {
        QFETCH(bool, atEnd);
        QFETCH(QString, text);
        controller->tapBeat();
        tapAt(4.6);
        atEnd ? controller->finishPlaybackAtEnd(10) : controller->stopPlayback();
        QVERIFY(!controller->isTapMode);
        QCOMPARE(undo().count(), 1);
        QCOMPARE(controller->status->stringValue(), text);
    }
};

QTEST_MAIN(TapTempoTest)
#include "tst_taptempo.moc"
