/*
 * Drives a WaveformView through its beat map edits and checks the resulting beats, bars, meter,
 * selection and playhead. EditFixture loads a known map into the view and collects what the view
 * reports through onEdit, so a test can compare the recorded before and after states with the view
 * and hand the before state back to apply() as an undo. Most edits run through the table in
 * edits_data; the separate tests cover snapping, trimming, refusals and the context menu. An edit
 * that changes nothing, or is refused, must leave no record.
 */
#include "waveform/WaveformView.h"

#include <QMenu>
#include <QTest>

namespace {

using EditState = WaveformView::EditState;
using SpreadKind = WaveformView::EqualBeatSpreadResult::Kind;

// A copy of what one BeatMapEdit carried, kept so that it can be inspected after the callback has
// returned.
struct RecordedEdit {
    EditState before;
    EditState after;
    QString name;
};

// The default first beat is 0.5 s here, so beat i lies at 0.5 * (i + 1): index 3 is 2.0 s and
// index 11 is 6.0 s. The expected numbers below rest on this.
QList<double> evenBeats(int count, double first = 0.5, double step = 0.5)
{
    QList<double> beats;
    for (int i = 0; i < count; ++i)
        beats.append(first + i * step);
    return beats;
}

// A view over 20 s of audio with the given beat map; every edit it reports is
// kept in `edits`.
struct EditFixture {
    WaveformView view;
    QList<RecordedEdit> edits;

    explicit EditFixture(QList<double> beats = evenBeats(12), QSet<int> bars = {0, 4, 8}, double bpm = 120)
    {
        AnalysisSnapshot snapshot;
        snapshot.duration = 20;
        snapshot.bpm = bpm;
        snapshot.peaks = {0.5, 0.5};
        snapshot.beats = beats;
        // QSet iterates in no fixed order, so the downbeat indices may reach the snapshot
        // unsorted.
        for (int bar : bars)
            snapshot.downbeatIndices.append(bar);
        // 800 points over 20 s give 40 points a second, which the context menu test relies on for
        // its x positions.
        view.resize(800, 200);
        view.setSnapshot(snapshot);
        // Set after the snapshot is loaded, so the list holds only what a test does. The handler
        // captures this, which ties it to the fixture's address.
        view.onEdit = [this](const BeatMapEdit &edit) { edits.append({edit.before, edit.after, edit.actionName}); };
    }

    // Every reported edit must start from the state before it and end at the
    // state the view now shows.
    void verifyLastEditMatches(const EditState &before) const
    {
        // The list must be known to have an element before last() is called on it.
        QVERIFY(!edits.isEmpty());
        QCOMPARE(edits.last().before, before);
        QCOMPARE(edits.last().after, view.editState());
    }
};

} // namespace

class BeatMapEditsTest : public QObject {
    Q_OBJECT

private slots:
    // One row per edit: the map before (12 beats 0.5 s apart from 0.5 s, bars
    // {0, 4, 8}, meter 4), what is done, and the beats, bars and meter after.
    void edits_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("playhead");
        QTest::addColumn<QSet<int>>("selection");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<QSet<int>>("bars");
        QTest::addColumn<int>("meter");
        QTest::addColumn<QString>("undoName"); // empty: no undo step

        const QList<double> beats = evenBeats(12);
        auto with = [&](std::initializer_list<std::pair<int, double>> changes) {
            QList<double> changed = beats;
            for (auto [index, time] : changes)
                changed[index] = time;
            return changed;
        };
        // 2.77 s falls between index 4 (2.5 s) and index 5 (3.0 s), so the new beat becomes index
        // 5 and the map grows to 13 beats.
        QList<double> inserted = beats;
        inserted.insert(5, 2.77);

        QTest::newRow("insert bar snaps onto a beat 3 ms away, meter 3")
            << "insertBar" << 2.003 << QSet<int>{} << 0.0 << 3 << beats << QSet<int>{0, 3, 6, 9} << 3
            << "Insert Beat Bar";
        // The bars are laid every four beats over the 13 beats, so the inserted beat at index 5 is
        // the second beat of bar 2 and not a downbeat. Marking a downbeat at the same place,
        // further down, does make index 5 a bar start.
        QTest::newRow("insert bar between beats") << "insertBar" << 2.77 << QSet<int>{} << 0.0 << 4 << inserted
                                                  << QSet<int>{0, 4, 8, 12} << 4 << "Insert Beat Bar";
        QTest::newRow("insert bar on a regular map changes nothing")
            << "insertBar" << 2.0 << QSet<int>{} << 0.0 << 4 << beats << QSet<int>{0, 4, 8} << 4 << "";
        // 3.5 s is index 6. Bars before it stay at 0 and 4, the old start at 8 goes, and counting
        // by the meter resumes from 6, which gives 10.
        QTest::newRow("downbeat at beat 6 re-lays the later bars")
            << "markDownbeat" << 3.5 << QSet<int>{} << 0.0 << 0 << beats << QSet<int>{0, 4, 6, 10} << 4
            << "Insert Downbeat";
        // The bar from index 4 is cut to a single beat. Counting on from 5 gives 9; the next would
        // be 13, one past the last index.
        QTest::newRow("downbeat between beats inserts one") << "markDownbeat" << 2.77 << QSet<int>{} << 0.0 << 0
                                                            << inserted << QSet<int>{0, 4, 5, 9} << 4
                                                            << "Insert Downbeat";
        QTest::newRow("clear") << "clear" << 0.0 << QSet<int>{2} << 0.0 << 0 << QList<double>{} << QSet<int>{} << 4
                               << "Clear Beat Grid";
        // Indices 1 and 2 go, and 40 names no beat and is ignored. The bars are laid anew every
        // four beats; carrying the old ones along would have given 0, 2 and 6.
        QTest::newRow("delete drops custom downbeats")
            << "delete" << 0.0 << QSet<int>{1, 2, 40} << 0.0 << 0
            << QList<double>{0.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6} << QSet<int>{0, 4, 8} << 4 << "Delete Beats";
        // Beat 3 may go from 2.0 to 2.49 s at most, with beat 4 at 2.5 s. A shortened move still
        // counts as a success.
        QTest::newRow("nudge stops 10 ms before the next beat")
            << "nudge" << 0.0 << QSet<int>{3} << 0.5 << 0 << with({{3, 2.49}}) << QSet<int>{0, 4, 8} << 4
            << "Nudge Beat Bars";
        // Beats that move together do not limit each other, so both shift by the full 0.2 s and
        // keep their distance.
        QTest::newRow("nudge of two neighbours together")
            << "nudge" << 0.0 << QSet<int>{3, 4} << -0.2 << 0 << with({{3, 1.8}, {4, 2.3}}) << QSet<int>{0, 4, 8}
            << 4 << "Nudge Beat Bars";
        // The beats and bars columns stay empty here because edits() works out the expected grid
        // itself.
        QTest::newRow("steady grid in eighths from beat 8") << "steadyGrid" << 4.6 << QSet<int>{} << 120.0 << 8
                                                            << QList<double>() << QSet<int>() << 4
                                                            << "Create Steady Grid";
        QTest::newRow("equal spread") << "spread" << 0.0 << QSet<int>{4} << 0.0 << 0 << beats << QSet<int>{0, 4, 8}
                                      << 4 << "";
        QTest::newRow("meter 3 from the first downbeat") << "changeMeter" << 0.0 << QSet<int>{} << 0.0 << 3 << beats
                                                         << QSet<int>{0, 3, 6, 9} << 3 << "Change Meter";
        QTest::newRow("same meter, regular bars") << "changeMeter" << 0.0 << QSet<int>{} << 0.0 << 4 << beats
                                                  << QSet<int>{0, 4, 8} << 4 << "";
        // One beat a second through 5 s, extended both ways, covers 0 to 20 s: 21 beats. The old
        // half-second beats are replaced, not merged.
        QTest::newRow("manual tempo 60 in quarters through 5 s")
            << "manualTempo" << 5.0 << QSet<int>{3} << 60.0 << 4 << evenBeats(21, 0, 1)
            << QSet<int>{0, 4, 8, 12, 16, 20} << 4 << "Apply Tempo";
    }
    // Playhead and selection are set before the state is captured, so the captured state is the
    // one the edit itself starts from. The value and count columns change meaning with the
    // operation: count is the meter for insertBar and changeMeter, but the note value for the two
    // tempo grids.
    void edits()
    {
        QFETCH(QString, operation);
        QFETCH(double, playhead);
        QFETCH(QSet<int>, selection);
        QFETCH(double, value);
        QFETCH(int, count);
        QFETCH(QList<double>, beats);
        QFETCH(QSet<int>, bars);
        QFETCH(int, meter);
        QFETCH(QString, undoName);

        EditFixture f;
        f.view.setPlayhead(playhead);
        f.view.setSelectedBeatIndices(selection);
        const EditState before = f.view.editState();
        if (operation == "insertBar")
            f.view.insertBar(count);
        else if (operation == "markDownbeat")
            f.view.markDownbeatAtCursor();
        else if (operation == "clear")
            QVERIFY(f.view.clearAllBeats());
        else if (operation == "delete")
            f.view.deleteSelectedBeats();
        else if (operation == "nudge")
            QVERIFY(f.view.nudgeSelectedBeats(value));
        else if (operation == "steadyGrid") {
            QVERIFY(f.view.createSteadyGridFromCursor(value, count));
            // Kept: the beats before beat 8 (4.5 s); then 0.25 s steps to 20 s.
            beats = evenBeats(8);
            // Steps of 0.25 are exact in binary, so the last beat, at k = 62, equals 20 and passes
            // the inclusive test.
            for (int k = 0; 4.5 + 0.25 * k <= 20; ++k)
                beats.append(4.5 + 0.25 * k);
            // Bars of the kept part stay, and counting restarts at beat 8, where the grid begins.
            // The grid starts on that beat at 4.5 s although the playhead is at 4.6 s.
            bars = {0, 4};
            for (int i = 8; i < beats.size(); i += 4)
                bars.insert(i);
            QCOMPARE(f.view.selectedBeatIndices(), QSet<int>{8});
        } else if (operation == "spread")
            QCOMPARE(f.view.equallySpreadBeatsToNextDownbeat(), (WaveformView::EqualBeatSpreadResult{SpreadKind::alreadyEven, 3}));
        else if (operation == "changeMeter")
            f.view.changeMeter(count, 4);
        else if (operation == "manualTempo") {
            f.view.setTrimEnd(20);
            QVERIFY(f.view.applyManualTempo(value, count));
            QVERIFY(f.view.selectedBeatIndices().isEmpty());
        }

        QCOMPARE(f.view.beats(), beats);
        QCOMPARE(f.view.barStarts(), bars);
        QCOMPARE(f.view.meterNumerator(), meter);
        // Rows without an undo name end here, since the checks below read the last recorded edit.
        if (undoName.isEmpty()) {
            QCOMPARE(f.edits.size(), 0);
            return;
        }
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits.last().name, undoName);
        f.verifyLastEditMatches(before);
        // Undoing brings back exactly the map before.
        f.view.apply(f.edits.last().before);
        QCOMPARE(f.view.editState(), before);
    }

    // The tolerance scales with the map: the same 3 ms offset snaps onto a beat in edits_data,
    // where beats are 0.5 s apart. The playhead also has to stay on the inserted time.
    void snapToleranceFollowsTheMedianInterval()
    {
        // Beats 0.2 s apart: the tolerance is 2 ms, so 3 ms away inserts.
        EditFixture f(evenBeats(10, 0.2, 0.2), {0});
        f.view.setPlayhead(1.003);
        f.view.insertBar(4);
        QCOMPARE(f.view.beats().size(), 11);
        QVERIFY(f.view.beats().contains(1.003));
        QCOMPARE(f.view.playhead(), 1.003);
    }

    void insertingIntoAnEmptyMapStartsBarOne()
    {
        EditFixture f({}, {});
        // A time with seven decimals shows that the stored beat is rounded to microseconds.
        f.view.setPlayhead(1.2345678);
        QVERIFY(f.view.markDownbeatAtCursor());
        QCOMPARE(f.view.beats(), QList<double>{1.234568});
        QCOMPARE(f.view.barStarts(), QSet<int>{0});
        // The left side runs first, so the count on the right already includes the clear: one edit
        // for the downbeat and one for clearing it.
        QVERIFY(!f.view.clearAllBeats() || f.edits.size() == 2);
        f.edits.clear();
        QVERIFY(!f.view.clearAllBeats()); // an empty map records nothing
        QCOMPARE(f.edits.size(), 0);
    }

    // Bars at 0, 3 and 7 follow no single meter and could not be worked out again from the beats,
    // so undo depends on the edit carrying the full earlier state.
    void insertBarUndoBringsBackCustomDownbeatsAndMeter()
    {
        EditFixture f(evenBeats(12), {0, 3, 7});
        f.view.setPlayhead(2.77);
        f.view.insertBar(4);
        QCOMPARE(f.edits.size(), 1);
        f.view.apply(f.edits.first().before);
        QCOMPARE(f.view.barStarts(), (QSet<int>{0, 3, 7}));
        QCOMPARE(f.view.meterNumerator(), 4);
    }

    void nudgeWithTheLinkedGridMovesEverything()
    {
        EditFixture f;
        f.view.setLocksBeatGrid(true);
        f.view.setSelectedBeatIndices({3});
        f.view.setTrimStart(0.2);
        QList<double> positions;
        f.view.onPosition = [&](double t) { positions.append(t); };
        // A move of -1 s is cut to -0.3 s, because the first beat goes from 0.5 s only as far as
        // the trim start at 0.2 s. With the grid linked, the unselected beats shift as well, and
        // the playhead ends on the selected beat at 2.0 - 0.3 = 1.7 s.
        QVERIFY(f.view.nudgeSelectedBeats(-1));
        QCOMPARE(f.view.beats(), evenBeats(12, 0.2)); // stopped by the trim start
        QCOMPARE(f.view.playhead(), 1.7);
        QVERIFY(!positions.isEmpty());
        f.edits.clear();
        QVERIFY(!f.view.nudgeSelectedBeats(-0.005)); // nothing left to move
        QVERIFY(!f.view.nudgeSelectedBeats(0));
        QCOMPARE(f.edits.size(), 0);
    }

    // The playhead is on beat 7 at 4.0 s, past the trim end, so there is no room for a new beat.
    // The call still succeeds: it drops beats from 4.0 s on and keeps the seven before, including
    // 3.5 s, which also lies past the trim end.
    void steadyGridBeyondTheTrimEndKeepsTheEarlierBeats()
    {
        EditFixture f;
        f.view.setTrimEnd(3.0);
        f.view.setPlayhead(4.0);
        QVERIFY(f.view.createSteadyGridFromCursor(120, 4));
        QCOMPARE(f.view.beats(), evenBeats(7));
        QCOMPARE(f.view.selectedBeatIndices(), QSet<int>{0});
    }

    void refusedGridsRecordNothing_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<bool>("emptyTrim");
        QTest::newRow("tempo below 20") << 19.9 << false;
        QTest::newRow("tempo above 400") << 400.1 << false;
        QTest::newRow("empty trim range") << 120.0 << true;
    }
    void refusedGridsRecordNothing()
    {
        QFETCH(double, bpm);
        QFETCH(bool, emptyTrim);
        EditFixture f;
        if (emptyTrim)
            f.view.setTrimEnd(0);
        // Captured after the trim change, so only the two refused calls could make the states
        // differ.
        const EditState before = f.view.editState();
        QVERIFY(!f.view.createSteadyGridFromCursor(bpm, 4));
        QVERIFY(!f.view.applyManualTempo(bpm, 4));
        QCOMPARE(f.view.editState(), before);
        QCOMPARE(f.edits.size(), 0);
    }

    void manualTempoThroughTheCursorCoversTheTrimRange()
    {
        EditFixture f;
        f.view.setTrimEnd(10);
        f.view.setPlayhead(5);
        QVERIFY(f.view.applyManualTempo(120, 4));
        // The playhead fixes where the grid falls, and the grid reaches back to 0 as well as on to
        // 10 s.
        QCOMPARE(f.view.beats(), evenBeats(21, 0, 0.5));
        // The same grid again changes nothing and records nothing.
        QVERIFY(f.view.applyManualTempo(120, 4));
        QCOMPARE(f.edits.size(), 1);
    }

    // The kind travels as an int, which needs no metatype or printing support of its own. A
    // selected index beyond the 12 beats counts as no selection.
    void equalSpread_data()
    {
        QTest::addColumn<QSet<int>>("bars");
        QTest::addColumn<QSet<int>>("selection");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("inner");
        QTest::newRow("spread") << QSet<int>{0, 4, 8} << QSet<int>{0} << int(SpreadKind::spread) << 3;
        QTest::newRow("two selected") << QSet<int>{0, 4} << QSet<int>{0, 4} << int(SpreadKind::needsOneSelectedBeat)
                                      << 0;
        QTest::newRow("selection past the end") << QSet<int>{0} << QSet<int>{30}
                                                << int(SpreadKind::needsOneSelectedBeat) << 0;
        QTest::newRow("not a downbeat") << QSet<int>{0, 4} << QSet<int>{1} << int(SpreadKind::notADownbeat) << 0;
        QTest::newRow("last downbeat") << QSet<int>{0, 8} << QSet<int>{8} << int(SpreadKind::noFollowingDownbeat)
                                       << 0;
        QTest::newRow("adjacent downbeats") << QSet<int>{0, 1} << QSet<int>{0} << int(SpreadKind::noInnerBeats) << 0;
    }
    void equalSpread()
    {
        QFETCH(QSet<int>, bars);
        QFETCH(QSet<int>, selection);
        QFETCH(int, kind);
        QFETCH(int, inner);
        // Beats 1 and 3 are pushed off the even grid, so the first bar has something to correct.
        // Spreading beats 1 to 3 between the fixed ends at 0.5 and 2.5 s puts them back at 1.0,
        // 1.5 and 2.0 s.
        QList<double> beats = evenBeats(12);
        beats[1] = 0.6;
        beats[3] = 1.95;
        EditFixture f(beats, bars);
        f.view.setSelectedBeatIndices(selection);
        const auto result = f.view.equallySpreadBeatsToNextDownbeat();
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.innerBeats, inner);
        QCOMPARE(f.edits.size(), kind == int(SpreadKind::spread) ? 1 : 0);
        if (kind == int(SpreadKind::spread))
            QCOMPARE(f.view.beats().mid(0, 5), evenBeats(5));
    }

    // The numerator stays 4, yet the uneven bars are laid anew from the first downbeat at index 1,
    // giving 5 and 9. That is a real change and must be recorded; a numerator of 0 is refused.
    void changeMeterAtTheSameNumeratorKeepsCustomBarsUndoable()
    {
        EditFixture f(evenBeats(12), {1, 3, 7});
        QVERIFY(f.view.changeMeter(4, 4));
        QCOMPARE(f.view.barStarts(), (QSet<int>{1, 5, 9}));
        QCOMPARE(f.edits.size(), 1);
        f.view.apply(f.edits.first().before);
        QCOMPARE(f.view.barStarts(), (QSet<int>{1, 3, 7}));
        QVERIFY(!f.view.changeMeter(0, 4));
    }

    void detectedRhythmKeepsTheViewAndClearsTheSelection()
    {
        EditFixture f;
        f.view.setZoom(4);
        f.view.setViewStart(3);
        f.view.setTrimStart(1);
        f.view.setPlayhead(6);
        f.view.setSelectedBeatIndices({2, 3});
        int viewports = 0;
        f.view.onViewport = [&] { ++viewports; };
        // Downbeats are passed as times, not indices: 1.6 s is the second beat, hence bar start 1.
        // Detection is not an edit, so nothing is recorded for undo.
        f.view.applyDetectedRhythm(100, {1.0, 1.6, 2.2, 2.8}, {1.6});
        QCOMPARE(f.view.beats(), (QList<double>{1.0, 1.6, 2.2, 2.8}));
        QCOMPARE(f.view.barStarts(), QSet<int>{1});
        QCOMPARE(f.view.trimStart(), 1.0);
        QCOMPARE(f.view.playhead(), 6.0);
        QCOMPARE(f.view.zoom(), 4.0);
        QCOMPARE(f.view.viewStart(), 3.0);
        QVERIFY(f.view.selectedBeatIndices().isEmpty());
        QCOMPARE(viewports, 1);
        QCOMPARE(f.edits.size(), 0);
    }

    void contextMenuPicksTheBeatWithinSixPoints()
    {
        EditFixture f; // 800 points over 20 s: 40 points a second
        QMenu menu;
        int asked = 0;
        f.view.onBeatContextMenu = [&] {
            ++asked;
            return &menu;
        };
        f.view.setSelectedBeatIndices({1, 2});
        // x 27 is 7 points from beat 0 and 13 from beat 1, so no beat is hit, the selection stays
        // and the menu is not even asked for.
        QCOMPARE(f.view.beatContextMenu(20 + 7), nullptr); // beat 0 at x 20
        QCOMPARE(f.view.selectedBeatIndices(), (QSet<int>{1, 2}));
        QCOMPARE(asked, 0);
        // Exactly 6 points away still hits. Beat 1 is already part of the selection, so both beats
        // stay selected and the playhead moves to the one that was hit.
        QCOMPARE(f.view.beatContextMenuAtX(40 + 6), &menu); // beat 1 at x 40
        QCOMPARE(f.view.selectedBeatIndices(), (QSet<int>{1, 2}));
        QCOMPARE(f.view.playhead(), 1.0);
        // Beat 0 is not in the selection, so hitting it replaces the selection.
        QCOMPARE(f.view.beatContextMenu(20 + 5), &menu);
        QCOMPARE(f.view.selectedBeatIndices(), QSet<int>{0});
    }
};

// The view is a widget and needs an application object, which this main provides.
QTEST_MAIN(BeatMapEditsTest)
#include "tst_beatmapedits.moc"
