/*
 * Checks tapping a beat grid at two levels. The first tests call the taptempo functions on plain
 * map values: begin cuts the map at the cursor and returns a grid, addBeat takes that grid with
 * the growing map for each tap, and tempo reads a speed from beat times. The last test drives the
 * same sequence through a WaveformView, where beginTappedGrid must come first because its result
 * is what finishTappedGrid compares against. The expected values in the grid tests rest on the one
 * twelve-beat map built below.
 */
#include "waveform/TapTempoGrid.h"
#include "waveform/WaveformView.h"

#include <QTest>

namespace {

// Twelve beats 0.5 s apart from 0 s, bars every four beats, trimmed to 0...20 s.
BeatMapState twelveBeats()
{
    BeatMapState map;
    // Beat i lies at 0.5 * i: index 8 is at 4.0 s, index 9 at 4.5 s and the last, index 11, at 5.5
    // s. The cursor positions in the data rows are chosen around these times.
    for (int i = 0; i < 12; ++i)
        map.beats.append(0.5 * i);
    map.barStarts = {0, 4, 8};
    map.trimEnd = 20;
    return map;
}

// Taps `times` one after the other into the grid begun at `playhead`; the
// map after them, and which of them were taken.
struct Tapped {
    BeatMapState map;
    // One entry per tap in tapping order, refusals included, so it can be longer than the list of
    // beats added.
    QList<bool> taken;
};
Tapped tap(const BeatMapState &before, double playhead, const QList<double> &times)
{
    // The grid is fixed here and reused for each tap; only the map changes from one tap to the
    // next.
    const taptempo::Start start = taptempo::begin(before, playhead);
    Tapped tapped{start.after, {}};
    for (double time : times) {
        // Each tap is judged against the map that the accepted taps before it left behind. An
        // empty result means refused, and the map then stays as it was.
        const std::optional<BeatMapState> after = taptempo::addBeat(tapped.map, start.grid, time);
        tapped.taken.append(after.has_value());
        if (after)
            tapped.map = *after;
    }
    return tapped;
}

} // namespace

class TapTempoGridTest : public QObject {
    Q_OBJECT

private slots:
    void beginKeepsTheBeatsBeforeTheCursor_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QSet<int>>("bars");
        // The last bar start that is kept, or 0 when none is; later bars are counted from it.
        QTest::addColumn<int>("anchor");
        QTest::newRow("between beats 8 and 9") << 4.25 << 9 << QSet<int>{0, 4, 8} << 8;
        // A beat exactly under the cursor goes. Beat 8 at 4.0 s takes its bar start with it, so
        // the anchor falls back to 4.
        QTest::newRow("on beat 8") << 4.0 << 8 << QSet<int>{0, 4} << 4;
        QTest::newRow("before every beat") << -1.0 << 0 << QSet<int>{} << 0;
        // The last beat is at 5.5 s, so nothing is removed and the first removed index equals the
        // beat count, 12.
        QTest::newRow("after every beat") << 9.0 << 12 << QSet<int>{0, 4, 8} << 8;
    }

    void beginKeepsTheBeatsBeforeTheCursor()
    {
        QFETCH(double, playhead);
        QFETCH(int, kept);
        QFETCH(QSet<int>, bars);
        QFETCH(int, anchor);
        const taptempo::Start start = taptempo::begin(twelveBeats(), playhead);
        QCOMPARE(start.after.beats, twelveBeats().beats.first(kept));
        QCOMPARE(start.after.barStarts, bars);
        QCOMPARE(start.grid.preservedBarStarts, bars);
        QCOMPARE(start.grid.barAnchorIndex, anchor);
        QCOMPARE(start.grid.startTime, playhead);
        // The beats are sorted, so the number kept is also the index of the first one removed.
        QCOMPARE(start.firstRemovedBeat, kept);
    }

    void taps_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<bool>>("taken");
        QTest::addColumn<QList<double>>("tappedBeats"); // after the kept ones
        QTest::addColumn<QSet<int>>("bars");
        // Beats 0 to 8 are kept, so the four taps become beats 9 to 12. Counting four on from the
        // anchor 8 makes beat 12 a bar start.
        QTest::newRow("the first tap joins the bar that starts at 8")
            << 4.25 << QList<double>{4.6, 5.1, 5.6, 6.1} << QList<bool>{true, true, true, true}
            << QList<double>{4.6, 5.1, 5.6, 6.1} << QSet<int>{0, 4, 8, 12};
        QTest::newRow("50 ms apart the second is refused")
            << 4.25 << QList<double>{4.6, 4.65} << QList<bool>{true, false} << QList<double>{4.6}
            << QSet<int>{0, 4, 8};
        QTest::newRow("60 ms apart both count")
            << 4.25 << QList<double>{4.6, 4.66} << QList<bool>{true, true} << QList<double>{4.6, 4.66}
            << QSet<int>{0, 4, 8};
        QTest::newRow("exactly 55 ms from a kept beat is refused")
            << 4.25 << QList<double>{4.055} << QList<bool>{false} << QList<double>{} << QSet<int>{0, 4, 8};
        // The nearest kept beat, at 4.0 s, is 200 ms away, so it is the start at 4.25 s that rules
        // this tap out.
        QTest::newRow("before the start is refused")
            << 4.25 << QList<double>{4.2} << QList<bool>{false} << QList<double>{} << QSet<int>{0, 4, 8};
        // Both taps are pulled back to the trim end at 20 s. The second then has no distance to
        // the first and is refused.
        QTest::newRow("after the trim end lands on it once")
            << 4.25 << QList<double>{25, 26} << QList<bool>{true, false} << QList<double>{20}
            << QSet<int>{0, 4, 8};
        QTest::newRow("times are kept to microseconds")
            << 4.25 << QList<double>{4.6000004} << QList<bool>{true} << QList<double>{4.6} << QSet<int>{0, 4, 8};
        // Nothing is kept and the anchor is 0, so the taps are beats 0 to 4 and bars fall on 0 and
        // 4.
        QTest::newRow("without kept bars the bars count from beat 0")
            << -1.0 << QList<double>{1, 2, 3, 4, 5} << QList<bool>{true, true, true, true, true}
            << QList<double>{1, 2, 3, 4, 5} << QSet<int>{0, 4};
    }

    void taps()
    {
        QFETCH(double, playhead);
        QFETCH(QList<double>, times);
        QFETCH(QList<bool>, taken);
        QFETCH(QList<double>, tappedBeats);
        QFETCH(QSet<int>, bars);
        const BeatMapState before = twelveBeats();
        const Tapped tapped = tap(before, playhead, times);
        // begin is repeated only to learn how many beats were kept; what follows them in the map
        // came from taps.
        const qsizetype kept = taptempo::begin(before, playhead).after.beats.size();
        QCOMPARE(tapped.taken, taken);
        QCOMPARE(tapped.map.beats.mid(kept), tappedBeats);
        QCOMPARE(tapped.map.barStarts, bars);
    }

    void tempo_data()
    {
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<std::optional<double>>("bpm");
        using Bpm = std::optional<double>;
        QTest::newRow("half a second in quarters") << QList<double>{1, 1.5, 2} << 4 << Bpm(120);
        // The same 0.5 s interval is now an eighth: 120 eighths a minute are 60 quarters.
        QTest::newRow("half a second in eighths") << QList<double>{1, 1.5, 2} << 8 << Bpm(60);
        // The intervals 0.25, 0.75, 0.5 and 1.0 sort to 0.25, 0.5, 0.75 and 1.0. With an even
        // count the upper of the middle two is used: 60 / 0.75 = 80.
        QTest::newRow("the median of uneven taps") << QList<double>{0, 0.25, 1.0, 1.5, 2.5} << 4 << Bpm(80);
        QTest::newRow("one beat has no interval") << QList<double>{1} << 4 << Bpm();
        // An interval of zero gives no tempo, where dividing 60 by it would give infinity.
        QTest::newRow("equal beats have none") << QList<double>{1, 1} << 4 << Bpm();
    }

    void tempo()
    {
        QFETCH(QList<double>, beats);
        QFETCH(int, denominator);
        QFETCH(std::optional<double>, bpm);
        QCOMPARE(taptempo::tempo(beats, denominator), bpm);
    }

    // The view's side: the map changes with each tap, and finishing reports
    // one edit from the state before, or restores it.
    void viewReportsTheWholeGridOnce_data()
    {
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<int>("edits");
        QTest::newRow("taps after the cursor") << 4.25 << QList<double>{4.6, 5.1} << 1;
        // Beginning already removed beats 9 to 11, so finishing without a tap is still one edit.
        QTest::newRow("no tap with beats after the cursor") << 4.25 << QList<double>{} << 1;
        QTest::newRow("no tap and no beat after the cursor") << 9.0 << QList<double>{} << 0;
    }

    void viewReportsTheWholeGridOnce()
    {
        QFETCH(double, playhead);
        QFETCH(QList<double>, times);
        QFETCH(int, edits);
        AnalysisSnapshot snapshot;
        snapshot.duration = 20;
        snapshot.bpm = 120;
        snapshot.peaks = {0.5, 0.5};
        snapshot.beats = twelveBeats().beats;
        snapshot.downbeatIndices = {0, 4, 8};
        WaveformView view;
        view.setSnapshot(snapshot);
        view.setPlayhead(playhead);
        // Beat 2 survives both cursors; beat 9 at 4.5 s survives only the cursor at 9.0 s.
        view.setSelectedBeatIndices({2, 9});
        QList<BeatMapEdit> reported;
        view.onEdit = [&](const BeatMapEdit &edit) { reported.append(edit); };

        const WaveformView::EditState before = view.beginTappedGrid();
        QCOMPARE(before.beats, twelveBeats().beats);
        // An index whose beat was removed must leave the selection too.
        QCOMPARE(view.selectedBeatIndices().contains(9), playhead > 4.5);
        QVERIFY(reported.isEmpty());
        for (double time : times)
            QVERIFY(view.addTappedBeat(time));
        // Read before finishing, so the reported edit can be compared with the map as the last tap
        // left it.
        const WaveformView::EditState tapped = view.editState();
        view.finishTappedGrid(before);

        QCOMPARE(reported.size(), edits);
        if (edits) {
            QCOMPARE(reported.front().actionName, QStringLiteral("Tap Beat Grid"));
            QCOMPARE(reported.front().before, before);
            QCOMPARE(reported.front().after, tapped);
        } else {
            QCOMPARE(view.editState(), before);
        }
    }
};

QTEST_MAIN(TapTempoGridTest)
#include "tst_taptempogrid.moc"
