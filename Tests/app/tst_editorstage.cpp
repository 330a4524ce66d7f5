/*
 * Checks how the editor stage shares its height between waveform and piano roll, first as plain
 * arithmetic and then in a running window. The tests with data rows for heights and limits call
 * the EditorStageMetrics functions directly and need no window. The later tests each build and
 * launch a fresh SCORELOOMAppDelegate, call its commands or the drag callbacks of its widgets, and
 * read the outcome from widget geometry, the gutter and the status text. The last one fills the
 * stage with made-up notes and saves a picture of it.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/EditorStageMetrics.h"
#include "app/RoundedPanel.h"
#include "app/SidebarToggleButton.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace Metrics = EditorStageMetrics;

namespace {

// Derives every value from the index, so the saved images show the same notes at each run. Notes
// start 0.5 apart and last 0.4, leaving a gap of 0.1. Pitch wraps at 17 and stays within 60 to 76:
// index 4 gives 60 + 20 % 17 = 63. Velocity stays within 60 to 119.
MIDINotePreview note(int index)
{
    MIDINotePreview made;
    made.id = QStringLiteral("n%1").arg(index);
    made.start = 0.5 * index;
    made.end = made.start + 0.4;
    made.pitch = 60 + (index * 5) % 17;
    made.velocity = 60 + (index * 7) % 60;
    return made;
}

} // namespace

class EditorStageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
        // A default QSettings finds its store through the application's names, so the clearing
        // comes after configureApplication. Values left by an earlier run could otherwise reach
        // the launches below.
        QSettings().clear();
    }

    void pianoRollHeightAfterADrag_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("stack");
        QTest::addColumn<double>("lanes");
        QTest::addColumn<double>("height");
        QTest::newRow("within the limits") << 190.0 << 30.0 << 700.0 << 0.0 << 220.0;
        // The drag asks for 500 + 200 = 700, but the roll may take at most the stack less 142,
        // here 558. The next row takes off the 62 of the lanes as well, which gives 496.
        QTest::newRow("up to the limit, no lanes") << 500.0 << 200.0 << 700.0 << 0.0 << 558.0;
        QTest::newRow("the lanes lower the limit") << 500.0 << 200.0 << 700.0 << 62.0 << 496.0;
        QTest::newRow("never below 80") << 100.0 << -60.0 << 700.0 << 0.0 << 80.0;
        // The upper limit is 150 - 142 - 62 = -54 here, below the minimum, so the minimum of 80
        // has to win over it.
        QTest::newRow("a short stage still gives 80") << 190.0 << 30.0 << 150.0 << 62.0 << 80.0;
    }

    void pianoRollHeightAfterADrag()
    {
        QFETCH(double, current);
        QFETCH(double, dy);
        QFETCH(double, stack);
        QFETCH(double, lanes);
        QFETCH(double, height);
        QCOMPARE(Metrics::resizedPianoRollHeight(current, dy, stack, lanes), height);
    }

    void balancedHeight_data()
    {
        QTest::addColumn<double>("stack");
        QTest::addColumn<double>("lanes");
        QTest::addColumn<double>("height");
        // Balancing takes 42 and the lanes off the stack and halves the rest: (700 - 42) / 2 = 329
        // and (700 - 42 - 62) / 2 = 298. On the short stage the half would be 30, so the minimum
        // of 80 applies.
        QTest::newRow("no lanes") << 700.0 << 0.0 << 329.0;
        QTest::newRow("velocity lane") << 700.0 << 62.0 << 298.0;
        QTest::newRow("short stage") << 150.0 << 48.0 << 80.0;
    }

    void balancedHeight()
    {
        QFETCH(double, stack);
        QFETCH(double, lanes);
        QFETCH(double, height);
        QCOMPARE(Metrics::balancedPianoRollHeight(stack, lanes), height);
    }

    void handleLimits_data()
    {
        QTest::addColumn<int>("which"); // 0 lane height, 1 pitch row height, 2 gain
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("result");
        QTest::newRow("lane dragged short") << 0 << 20.0 << 38.0;
        QTest::newRow("lane dragged tall") << 0 << 400.0 << 180.0;
        QTest::newRow("lane within") << 0 << 90.0 << 90.0;
        // A pitch row is 9 high per unit of zoom, so zoom 3 gives 27. At the ends, 4.5 comes out
        // as 5, and 3.2 * 9 = 28.8 is held at 28.
        QTest::newRow("zoom 0.5") << 1 << 0.5 << 5.0;
        QTest::newRow("zoom 3") << 1 << 3.0 << 27.0;
        QTest::newRow("zoom above 28/9") << 1 << 3.2 << 28.0;
        QTest::newRow("gain 0.2") << 2 << 0.2 << 0.5;
        QTest::newRow("gain 10") << 2 << 10.0 << 8.0;
    }

    void handleLimits()
    {
        QFETCH(int, which);
        QFETCH(double, value);
        QFETCH(double, result);
        const double got = which == 0   ? Metrics::controllerLaneHeight(value)
                           : which == 1 ? Metrics::pitchRowHeight(value)
                                        : Metrics::verticalGain(value);
        QCOMPARE(got, result);
    }

    void paneColumns_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("lane");
        QTest::addColumn<double>("glass");
        // One more row adds 29, from 146 to 175. A lane of 100 cannot hold 146, so the glass
        // shrinks to 84, which is 16 less than the lane.
        QTest::newRow("audio column, room to spare") << 3 << 400.0 << 146.0;
        QTest::newRow("MIDI column, room to spare") << 4 << 400.0 << 175.0;
        QTest::newRow("a 100-point lane") << 3 << 100.0 << 84.0;
    }

    void paneColumns()
    {
        QFETCH(int, rows);
        QFETCH(double, lane);
        QFETCH(double, glass);
        QCOMPARE(Metrics::paneGlassHeight(rows, lane), glass);
    }

    // The divider, the grow commands and the balance command on the stage of
    // the window at its default size.
    void commandsShareTheStage()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        // The menu bar takes its height from the window, so it is added to leave 720 for the
        // content.
        controller.window->resize(QSize(1120, 720 + controller.window->menuBar()->sizeHint().height()));
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        const int stack = controller.pianoRoll->parentWidget()->height();

        controller.growPianoRoll();
        QCOMPARE(controller.pianoRoll->height(), 220);
        controller.growWaveform();
        controller.growWaveform();
        // Each waveform step takes 30 from the roll: 220 - 2 * 30 = 160.
        QCOMPARE(controller.pianoRoll->height(), 160);
        // A drag far beyond the stage must stop at the same limit as in the data rows, with no
        // lanes to subtract.
        controller.editorDivider->onDrag(5000);
        QCOMPARE(controller.pianoRoll->height(), stack - 142);
        // The gutter carries the roll's height in a field of its own, so a drag has to update
        // both.
        QCOMPARE(controller.editorGutter->pianoRollHeight, double(stack - 142));

        controller.editorDivider->onDoubleClick();
        QCOMPARE(controller.pianoRoll->height(), qRound((stack - 42) * 0.5));
        QCOMPARE(controller.status->stringValue(), QStringLiteral("Waveform and piano roll balanced"));
        // The 42 left out of the balancing is 6 + 36. With both panes added, the parts must fill
        // the stack exactly, even when halving needed rounding.
        QCOMPARE(controller.waveform->height() + 6 + 36 + controller.pianoRoll->height(), stack);

        controller.toggleMIDIRoll();
        // After the toggle, balancing answers with a message and growing has no effect, so the
        // height read here must still hold at the end.
        const int kept = controller.pianoRoll->height();
        controller.balanceEditors();
        QCOMPARE(controller.status->stringValue(),
                 QStringLiteral("Load and transcribe audio before balancing the editors"));
        controller.growPianoRoll();
        QCOMPARE(controller.pianoRoll->height(), kept);
    }

    // Each pane's control column floats at the right edge of its lane, as tall
    // as it wants when the lane has room.
    void paneColumnsSitOnTheirLanes()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        controller.window->resize(QSize(1120, 720 + controller.window->menuBar()->sizeHint().height()));
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        // Searching direct children only keeps a panel nested deeper from being taken for the
        // column. Without a match value(0) gives null, which the QVERIFY in the loop stops before
        // it is used.
        const auto glassOf = [](QWidget *lane) { return lane->findChildren<RoundedPanel *>(Qt::FindDirectChildrenOnly).value(0); };
        for (const auto &[lane, height] : {std::pair<QWidget *, int>{controller.waveform, 117},
                                           {controller.pianoRoll, 146}}) {
            const RoundedPanel *glass = glassOf(lane);
            QVERIFY(glass);
            QVERIFY(glass->isVisible());
            // The column is 42 wide, ends 9 short of the right edge and is centred in whole
            // pixels: 117 in a lane of 200 would start at 41.
            QCOMPARE(glass->geometry(),
                     QRect(lane->width() - 9 - 42, (lane->height() - height) / 2, 42, height));
        }
        QVERIFY(glassOf(controller.pianoRoll)->isAncestorOf(controller.pianoRollGridButton));
        QVERIFY(!controller.noteNamesButton->parentWidget());
    }

    void laneResizeIsLimited()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        // The callback receives the wanted height, not a distance: 400 is cut to 180 and 20 is
        // raised to 38.
        controller.velocityLane->onResize(400);
        QCOMPARE(controller.velocityLane->height(), 180);
        QCOMPARE(controller.editorGutter->velocityLaneHeight, 180.0);
        controller.velocityLane->onResize(20);
        QCOMPARE(controller.velocityLane->height(), 38);
    }

    // Images of the whole window with a transcription, kept in the build tree.
    void windowImages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default") << QSize(1120, 720);
        QTest::newRow("minimum") << QSize(850, 560);
    }

    void windowImages()
    {
        QFETCH(QSize, size);
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        controller.waveform->setSnapshot(steadyAnalysis(10));
        QList<MIDINotePreview> notes;
        for (int i = 0; i < 18; ++i)
            notes.append(note(i));
        controller.document().setNotes(notes);
        // The notes go straight into the document here, so the lanes are brought up to date by an
        // explicit call before the window is shown.
        controller.updateControllerLaneVisibility();
        controller.window->resize(size + QSize(0, controller.window->menuBar()->sizeHint().height()));
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        QTest::qWait(50);
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("editorstage-%1x%2.png").arg(size.width()).arg(size.height()));
        // The test fails only if the image cannot be written; its pixels are compared with
        // nothing. The name carries the content size without the menu bar, as in
        // editorstage-850x560.png.
        QVERIFY(controller.window->grab().save(path));
    }
};

QTEST_MAIN(EditorStageTest)
#include "tst_editorstage.moc"
