#include "waveform/WaveformView.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

namespace {

using EditState = WaveformView::EditState;
using Kind = WaveformView::DragTarget::Kind;

constexpr int W = 800;
constexpr int H = 200;

struct RecordedEdit {
    EditState before;
    EditState after;
    QString name;
};

// A shown view of 20 s over 800 points (40 points a second), beats every 0.5 s
// from 0.5 s, bars every four beats. Positions below are in the view's upward
// coordinates; `at` turns them into Qt's.
struct InputFixture {
    WaveformView view;
    QList<RecordedEdit> edits;
    int positionReports = 0;

    InputFixture()
    {
        AnalysisSnapshot snapshot;
        snapshot.duration = 20;
        snapshot.bpm = 120;
        snapshot.peaks = {0.5, 0.5};
        for (int i = 0; i < 12; ++i)
            snapshot.beats.append(0.5 + 0.5 * i);
        snapshot.downbeatIndices = {0, 4, 8};
        view.resize(W, H);
        view.setSnapshot(snapshot);
        view.onEdit = [this](const BeatMapEdit &edit) { edits.append({edit.before, edit.after, edit.actionName}); };
        view.onPosition = [this](double) { ++positionReports; };
        view.show();
    }

    static QPoint at(double x, double upwardY) { return QPoint(qRound(x), H - qRound(upwardY)); }
    static double xOf(double t) { return t * 40; }

    void press(QPoint p, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&view, Qt::LeftButton, modifiers, p);
    }
    void move(QPoint p)
    {
        QMouseEvent event(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void release(QPoint p) { QTest::mouseRelease(&view, Qt::LeftButton, {}, p); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, modifiers);
        const QPoint middle = (from + to) / 2;
        move(middle);
        move(to);
        release(to);
    }
    // A beat flag's hit band is 18 to 35 points up.
    static QPoint beatFlag(double t) { return at(xOf(t), 26); }

    void wheel(QPoint angleDelta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF pos(W / 2.0, H / 2.0);
        QWheelEvent event(pos, view.mapToGlobal(pos), QPoint(), angleDelta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    }
};

} // namespace

class InputTest : public QObject {
    Q_OBJECT

private slots:
    void beatDragStopsBeforeTheNextBeat()
    {
        InputFixture f;
        f.drag(f.beatFlag(3.0), f.at(f.xOf(4.0), 26));
        // Beat 5 (3.0 s) stops 0.01 s before beat 6 (3.5 s).
        QVERIFY(std::abs(f.view.beats()[5] - 3.49) < 1e-9);
        QCOMPARE(f.view.playhead(), 3.0);
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0].name, QStringLiteral("Move Beat"));
        QCOMPARE(f.edits[0].before.beats[5], 3.0);
        QCOMPARE(f.edits[0].after, f.view.editState());
        QCOMPARE(f.view.dragTarget().kind, Kind::none);
        QVERIFY(f.view.activelyDraggedBeatIndices().isEmpty());
    }

    void draggedSelectionMovesTogether()
    {
        InputFixture f;
        for (double t : {3.0, 3.5, 4.5}) { // toggles beats 5, 6 and 9 in, no drag
            f.press(f.beatFlag(t), Qt::ShiftModifier);
            f.release(f.beatFlag(t));
        }
        f.press(f.beatFlag(4.5), Qt::ControlModifier); // and beat 9 out again
        f.release(f.beatFlag(4.5));
        QCOMPARE(f.view.selectedBeatIndices(), (QSet<int>{5, 6}));
        QCOMPARE(f.edits.size(), 0);
        f.drag(f.beatFlag(3.0), f.at(f.xOf(5.0), 26));
        QVERIFY(std::abs(f.view.beats()[6] - 3.99) < 1e-9); // beat 6 within 0.01 s of beat 7
        QVERIFY(std::abs(f.view.beats()[5] - 3.49) < 1e-9);
        QCOMPARE(f.edits.size(), 1);
    }

    void rippleDragDropsBeatsPastTheTrimEnd()
    {
        InputFixture f;
        f.view.setTrimEnd(6.2);
        f.view.setSelectedBeatIndices({});
        f.drag(f.beatFlag(3.0), f.at(f.xOf(4.0), 26), Qt::AltModifier);
        // Beats 5 to 11 move by at most 6.2 − 5.5 (beat 10 stops at the trim
        // end); beat 11 goes past it and is dropped.
        QCOMPARE(f.view.beats().size(), 11);
        QVERIFY(std::abs(f.view.beats()[10] - 6.2) < 1e-9);
        QVERIFY(std::abs(f.view.beats()[5] - 3.7) < 1e-9);
        QCOMPARE(f.view.barStarts(), (QSet<int>{0, 4, 8}));
        for (int index : f.view.selectedBeatIndices())
            QVERIFY(index < 11);
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0].name, QStringLiteral("Move Beat"));
        QCOMPARE(f.edits[0].before.beats.size(), 12);
    }

    void linkedGridMovesEveryBeat()
    {
        InputFixture f;
        f.view.setLocksBeatGrid(true);
        f.drag(f.beatFlag(3.0), f.at(f.xOf(2.0), 26));
        QCOMPARE(f.view.selectedBeatIndices().size(), 12);
        QVERIFY(std::abs(f.view.beats()[0] - (-0.5)) < 1e-9); // unlimited
        QCOMPARE(f.edits.size(), 1);
    }

    void trimFlagsKeepTheirDistance()
    {
        InputFixture f;
        f.view.setTrimEnd(10);
        f.view.setPlayhead(2);
        // The start flag's hit box is (x − 4, maxY − 16, 18, 18); drag it past the end flag.
        f.drag(f.at(f.xOf(0) + 2, H - 4), f.at(f.xOf(15), H - 4));
        QVERIFY(std::abs(f.view.trimStart() - 9.95) < 1e-9);
        QCOMPARE(f.view.playhead(), f.view.trimStart()); // dragged along
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0].name, QStringLiteral("Adjust Trim"));
        // The end flag dragged back past the start stays 0.05 s after it.
        f.drag(f.at(f.xOf(10) - 2, H - 4), f.at(f.xOf(1), H - 4));
        QVERIFY(std::abs(f.view.trimEnd() - 10.0) < 1e-9);
        QCOMPARE(f.edits.size(), 2);
        // A click on a flag without movement records nothing.
        f.press(f.at(f.xOf(10) - 2, H - 4));
        f.release(f.at(f.xOf(10) - 2, H - 4));
        QCOMPARE(f.edits.size(), 2);
    }

    void clicksPlaceTheCursorInsideTheTrimRange()
    {
        InputFixture f;
        f.view.setTrimStart(5);
        f.view.setSelectedBeatIndices({1});
        const int before = f.positionReports;
        f.press(f.at(f.xOf(2), 100));
        f.release(f.at(f.xOf(2), 100));
        QCOMPARE(f.view.playhead(), 5.0);
        QVERIFY(f.view.selectedBeatIndices().isEmpty());
        QCOMPARE(f.positionReports, before + 2); // the click and the mouse-up
        // At zoom 1 a drag from the empty area does not pan.
        f.drag(f.at(f.xOf(8), 100), f.at(f.xOf(4), 100));
        QCOMPARE(f.view.viewStart(), 0.0);
        QCOMPARE(f.edits.size(), 0);
    }

    void dragPansWhenZoomedIn()
    {
        InputFixture f;
        f.view.setPlayhead(10);
        f.view.setZoom(4); // span 5 s, 10 s in the middle: view start 7.5
        QCOMPARE(f.view.viewStart(), 7.5);
        f.drag(f.at(400, 100), f.at(240, 100)); // 160 points = 1 s
        QCOMPARE(f.view.viewStart(), 8.5);
        QCOMPARE(f.edits.size(), 0);
    }

    void zoomButtonsAndWheelZoomAroundTheFocus()
    {
        InputFixture f;
        f.view.setPlayhead(10);
        f.press(f.at(W - 17 + 5, 5)); // zoom in
        f.release(f.at(W - 17 + 5, 5));
        QCOMPARE(f.view.zoom(), 1.5);
        QVERIFY(std::abs(f.view.axisGeometry().xForTime(10) - W / 2.0) < 1e-6);
        f.press(f.at(W - 34 + 5, 5)); // zoom out
        f.release(f.at(W - 34 + 5, 5));
        QCOMPARE(f.view.zoom(), 1.0);
        // Ctrl and ten wheel steps multiply the zoom by 1.08^10.
        f.wheel(QPoint(0, 1200), Qt::ControlModifier);
        QVERIFY(std::abs(f.view.zoom() - std::pow(1.08, 10)) < 1e-9);
        QVERIFY(std::abs(f.view.axisGeometry().xForTime(10) - W / 2.0) < 1e-6);
        // Alt+wheel that arrives as a horizontal delta zooms too.
        f.wheel(QPoint(-1200, 0), Qt::AltModifier);
        QVERIFY(std::abs(f.view.zoom() - 1.0) < 1e-9);
        QCOMPARE(f.edits.size(), 0);
    }

    void wheelPansAndScrollbarFollowsThePointer()
    {
        InputFixture f;
        f.view.setPlayhead(10);
        f.view.setZoom(4);
        f.wheel(QPoint(0, -120 * 42), {}); // 42 steps of span / 420 each: 0.5 s
        QVERIFY(std::abs(f.view.viewStart() - 7.0) < 1e-9);
        // The thumb (766 / 4 = 191.5 points) centres on the pointer.
        f.press(f.at(90, 7));
        QCOMPARE(f.view.viewStart(), 0.0);
        f.move(f.at(383, 7)); // the middle of the track
        QVERIFY(std::abs(f.view.viewStart() - 7.5) < 1e-9);
        f.move(f.at(700, 7));
        f.release(f.at(700, 7));
        QCOMPARE(f.view.viewStart(), 15.0);
        QCOMPARE(f.edits.size(), 0);
    }

    void deleteKeysRemoveTheSelectedBeats()
    {
        InputFixture f;
        QTest::keyClick(&f.view, Qt::Key_Backspace);
        QCOMPARE(f.edits.size(), 0);
        f.view.setSelectedBeatIndices({0, 1});
        QTest::keyClick(&f.view, Qt::Key_Delete);
        QCOMPARE(f.view.beats().size(), 10);
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0].name, QStringLiteral("Delete Beats"));
    }

    void hitZones_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("beat");
        QTest::newRow("beat flag within 6 points") << 26.0 << 18.0 << int(Kind::beat) << 0;
        QTest::newRow("beat flag top edge") << 14.0 << 35.0 << int(Kind::beat) << 0;
        QTest::newRow("beat flag 7 points off") << 27.0 << 26.0 << int(Kind::none) << 0;
        QTest::newRow("above the beat band") << 20.0 << 35.5 << int(Kind::none) << 0;
        QTest::newRow("trim start box left edge") << -4.0 << double(H - 16) << int(Kind::trimStart) << 0;
        QTest::newRow("trim start box right edge excluded") << 14.0 << double(H - 16) << int(Kind::none) << 0;
        QTest::newRow("trim end box") << double(W - 14) << double(H - 10) << int(Kind::trimEnd) << 0;
    }
    void hitZones()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, kind);
        QFETCH(int, beat);
        InputFixture f;
        const auto hit = f.view.hitEditFlag(QPointF(x, y));
        QCOMPARE(hit ? int(hit->kind) : int(Kind::none), kind);
        if (hit && hit->kind == Kind::beat)
            QCOMPARE(hit->beatIndex, beat);
    }
};

QTEST_MAIN(InputTest)
#include "tst_input.moc"
