/*
 * Checks the state a WaveformView derives from a snapshot and keeps between calls, then the
 * PeakPyramid on its own. The view tests load a snapshot, change bars, trim, gain, selection or
 * playhead through the setters, and read the limited or reset values back. Callbacks are attached
 * after the preparation where only later reports should count. The pyramid tests cover how levels
 * are built, read between two peaks and chosen for a number of columns.
 */
#include "waveform/PeakPyramid.h"
#include "waveform/WaveformView.h"

#include <QTest>

namespace {

AnalysisSnapshot snapshotOf(qsizetype beatCount, qint64 downbeatIndex = 0, QList<qint64> downbeatIndices = {})
{
    AnalysisSnapshot s;
    s.duration = 20;
    s.peaks = {0.1, 0.4, 0.25};
    // Beat i lies at 0.5 * (i + 1), so the first is at 0.5 s and not at 0.
    for (qsizetype i = 0; i < beatCount; ++i)
        s.beats.append(0.5 * double(i + 1));
    s.downbeatIndex = downbeatIndex;
    s.downbeatIndices = std::move(downbeatIndices);
    return s;
}

// A braced list cannot be an operand of <<, so the data rows need a call that yields a typed set.
QSet<int> indices(std::initializer_list<int> list)
{
    return QSet<int>(list);
}

} // namespace

class ViewStateTest : public QObject {
    Q_OBJECT

private slots:
    void barsComeFromTheSnapshot_data()
    {
        QTest::addColumn<qsizetype>("beats");
        QTest::addColumn<qint64>("downbeatIndex");
        QTest::addColumn<QList<qint64>>("downbeatIndices");
        QTest::addColumn<QSet<int>>("barStarts");
        // Index 7 is limited to the last of the four beats, 3, and no fourth beat follows it.
        QTest::newRow("downbeat index past the end") << qsizetype(4) << qint64(7) << QList<qint64>{} << indices({3});
        QTest::newRow("every fourth from the downbeat")
            << qsizetype(10) << qint64(1) << QList<qint64>{} << indices({1, 5, 9});
        // -2 is limited to 0 before counting in fours, so the bars do not start at 2.
        QTest::newRow("negative downbeat index") << qsizetype(6) << qint64(-2) << QList<qint64>{} << indices({0, 4});
        // Detected downbeats are taken as they are, uneven distances included, and the index 1 is
        // ignored.
        QTest::newRow("detected downbeats win") << qsizetype(10) << qint64(1) << QList<qint64>{0, 3, 7}
                                                << indices({0, 3, 7});
        QTest::newRow("no beats") << qsizetype(0) << qint64(0) << QList<qint64>{} << indices({});
    }
    void barsComeFromTheSnapshot()
    {
        QFETCH(qsizetype, beats);
        QFETCH(qint64, downbeatIndex);
        QFETCH(QList<qint64>, downbeatIndices);
        QFETCH(QSet<int>, barStarts);
        WaveformView view;
        view.setSnapshot(snapshotOf(beats, downbeatIndex, downbeatIndices));
        QCOMPARE(view.barStarts(), barStarts);
        QCOMPARE(view.beats().size(), beats);
    }

    void loadingResetsTheAxisAndTheSelection()
    {
        WaveformView view;
        view.resize(800, 200);
        view.setSnapshot(snapshotOf(8));
        // Each value is moved away from its default first, as a reset could not be seen otherwise.
        view.setZoom(10);
        view.setViewStart(5);
        view.setPlayhead(7);
        view.setTrimStart(2);
        view.setSelectedBeatIndices({6, 7});
        QList<double> positions;
        view.onPosition = [&](double t) { positions.append(t); };
        int viewports = 0;
        view.onViewport = [&] { ++viewports; };

        view.setSnapshot(snapshotOf(3));
        QCOMPARE(view.zoom(), 1.0);
        QCOMPARE(view.viewStart(), 0.0);
        QCOMPARE(view.playhead(), 0.0);
        QCOMPARE(view.trimStart(), 0.0);
        QCOMPARE(view.trimEnd(), 20.0);
        // Loading puts the playhead back to 0 and reports that exactly once.
        QCOMPARE(positions, QList<double>{0.0});
        QCOMPARE(viewports, 0); // the edge is stored directly
        // Beat indices of the old map would point at unrelated beats of the new one.
        QVERIFY(view.selectedBeatIndices().isEmpty());

        // Removing the snapshot empties the map and takes the trim end from 20 back to 0.
        view.setSnapshot(std::nullopt);
        QVERIFY(view.beats().isEmpty());
        QVERIFY(view.barStarts().isEmpty());
        QCOMPARE(view.trimEnd(), 0.0);
    }

    void normalisationGain()
    {
        WaveformView view;
        AnalysisSnapshot silent = snapshotOf(0);
        silent.peaks = {0, 0, 0};
        view.setSnapshot(silent);
        // The gain is one over the largest peak. Silence would divide by zero, so the gain stops
        // at a million, as for a peak of 0.000001.
        QCOMPARE(view.waveformNormalizationGain(), 1000000.0);
        AnalysisSnapshot loud = snapshotOf(0);
        loud.peaks = {0.1, 0.5, 0.25};
        view.setSnapshot(loud);
        // The largest peak is 0.5, and 1 / 0.5 = 2 lifts it to full height.
        QCOMPARE(view.waveformNormalizationGain(), 2.0);
        loud.peaks.clear();
        view.setSnapshot(loud);
        // No peaks at all is a different case from silent ones and leaves the gain at 1.
        QCOMPARE(view.waveformNormalizationGain(), 1.0);
    }

    void meterNumeratorRelaysTheBars_data()
    {
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QSet<int>>("barStarts");
        QTest::newRow("three") << 3 << 3 << indices({0, 3});
        // The numerator is raised to 1, so each of the five beats starts a bar. A step of 0 would
        // never get past the first beat.
        QTest::newRow("zero") << 0 << 1 << indices({0, 1, 2, 3, 4});
        QTest::newRow("negative") << -3 << 1 << indices({0, 1, 2, 3, 4});
    }
    void meterNumeratorRelaysTheBars()
    {
        QFETCH(int, numerator);
        QFETCH(int, stored);
        QFETCH(QSet<int>, barStarts);
        WaveformView view;
        // The detected bars 1 and 2 are there to be replaced: setting the numerator lays the bars
        // out again from beat 0.
        view.setSnapshot(snapshotOf(5, 0, {1, 2}));
        view.setMeterNumerator(numerator);
        QCOMPARE(view.meterNumerator(), stored);
        QCOMPARE(view.barStarts(), barStarts);
    }

    void verticalGainIsLimited()
    {
        WaveformView view;
        view.setVerticalGain(20);
        QCOMPARE(view.verticalGain(), 8.0);
        view.setVerticalGain(0.1);
        QCOMPARE(view.verticalGain(), 0.5);
        // NaN passes plain comparisons against both limits, so it needs its own handling; the gain
        // stays at 0.5.
        view.setVerticalGain(std::nan(""));
        QCOMPARE(view.verticalGain(), 0.5);
    }

    void applyRestoresAStateWithoutRecording()
    {
        WaveformView view;
        view.setSnapshot(snapshotOf(8));
        // Beyond the trim end of 9 in the state applied below, so applying it has to move the
        // playhead.
        view.setPlayhead(15);
        // Index 1 would still exist in the new three-beat map; the selection is dropped all the
        // same.
        view.setSelectedBeatIndices({1});
        bool edited = false;
        view.onEdit = [&](const BeatMapEdit &) { edited = true; };
        const WaveformView::EditState state{{1, 2, 3}, 1.5, 9, {0, 2}, 2};
        view.apply(state);
        QCOMPARE(view.editState(), state); // the stored bars override the re-laid ones
        QVERIFY(view.selectedBeatIndices().isEmpty());
        QCOMPARE(view.playhead(), 9.0); // kept inside the trim range
        QVERIFY(!edited);

        // Inverted trim from a damaged file: the lower bound wins, no crash.
        view.apply({{}, 5, 3, {}, 4});
        // The playhead comes in at 9; limiting it to 3 and then raising it to 5 ends on 5.
        // std::clamp is undefined when its bounds are reversed, so the order of the two limits
        // matters.
        QCOMPARE(view.playhead(), 5.0);
    }

    void clearSelectionReportsWhetherThereWasOne()
    {
        WaveformView view;
        // The result tells whether anything was selected, so a caller can distinguish a real
        // change from a call without effect.
        QVERIFY(!view.clearSelection());
        view.setSelectedBeatIndices({2});
        QVERIFY(view.clearSelection());
        QVERIFY(view.selectedBeatIndices().isEmpty());
    }

    void everyPlayheadAssignmentReportsAndRestartsThePulse()
    {
        double now = 100;
        WaveformView view;
        // The view reads this variable through the callback, so the test moves time forward by
        // adding to it, without waiting.
        view.setClock([&] { return now; });
        int reports = 0;
        view.onPosition = [&](double) { ++reports; };
        view.setPlayhead(2);
        // The same value again must still report, so the setter cannot return early on an
        // unchanged playhead.
        view.setPlayhead(2);
        QCOMPARE(reports, 2);
        QCOMPARE(view.editCursorPulseOpacity(), 1.0);
        now += 1.55 / 2;
        // Halfway through the 1.55 s cycle the remaining half is raised to 1.35, about 0.39.
        QVERIFY(std::abs(view.editCursorPulseOpacity() - std::pow(0.5, 1.35)) < 1e-12);
        now += 1.55 / 2; // a new cycle
        // After a full cycle the phase wraps to 0, so the opacity is back at 1 and does not stay
        // faded out.
        QVERIFY(std::abs(view.editCursorPulseOpacity() - 1.0) < 1e-9);
        view.setPlayhead(3);
        QCOMPARE(view.editCursorPulseOpacity(), 1.0);
    }

    void liveRecordingPeaksAreLimited()
    {
        WaveformView view;
        view.appendLiveRecordingPeak(0.5); // before the recording began: nothing
        QVERIFY(!view.liveRecordingPeaks());
        view.beginLiveRecording();
        view.appendLiveRecordingPeak(1.7);
        view.appendLiveRecordingPeak(-0.2);
        view.appendLiveRecordingPeak(0.4);
        // Peaks are limited to 0...1 as they arrive: 1.7 is stored as 1 and -0.2 as 0.
        QCOMPARE(*view.liveRecordingPeaks(), (QList<double>{1, 0, 0.4}));
        view.endLiveRecording();
        // Ending leaves no list at all, which is distinct from a recording that has no peaks yet.
        QVERIFY(!view.liveRecordingPeaks());
    }

    void activelyDraggedBeatsOnlyDuringABeatDrag()
    {
        WaveformView view;
        view.setSelectedBeatIndices({1, 2});
        // Selected beats alone do not count as dragged.
        QVERIFY(view.activelyDraggedBeatIndices().isEmpty());
    }

    void peakPyramidLevels()
    {
        const PeakPyramid pyramid(QList<double>{0.1, 0.9, 0.3, 0.2, 0.7});
        // Each level holds the larger of each pair below, and an odd last value is carried up: 0.1
        // and 0.9 give 0.9, 0.3 and 0.2 give 0.3, and 0.7 stays. Taking the maximum keeps short
        // peaks visible when zoomed out.
        const std::vector<std::vector<double>> expected{{0.1, 0.9, 0.3, 0.2, 0.7}, {0.9, 0.3, 0.7}, {0.9, 0.7}};
        QCOMPARE(pyramid.levels(), expected);
        QVERIFY(PeakPyramid(QList<double>{}).isEmpty());
        // Reduction stops at two values, so two peaks have only their own level.
        QCOMPARE(PeakPyramid(QList<double>{0.5, 0.6}).levels().size(), size_t(1));
    }

    void peakInterpolation()
    {
        const std::vector<double> level{0, 1, 0.5};
        // The position is scaled to the gaps between values: 2.5 / 10 * (3 - 1) = 0.5, halfway
        // between 0 and 1.
        QCOMPARE(PeakPyramid::interpolatedPeak(level, 2.5, 10), 0.5);  // q = 0.5
        QCOMPARE(PeakPyramid::interpolatedPeak(level, 7.5, 10), 0.75); // q = 1.5
        QCOMPARE(PeakPyramid::interpolatedPeak(level, -3, 10), 0.0);   // limited to the first
        QCOMPARE(PeakPyramid::interpolatedPeak(level, 30, 10), 0.5);   // and the last
        QCOMPARE(PeakPyramid::interpolatedPeak({}, 3, 10), 0.0);
        // One value has no neighbour to blend with and answers for each position.
        QCOMPARE(PeakPyramid::interpolatedPeak({0.7}, 3, 10), 0.7);
    }

    void levelChoiceBlendsAdjacentLevels_data()
    {
        QTest::addColumn<double>("span");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("base");
        QTest::addColumn<int>("next");
        QTest::addColumn<double>("blend");
        // 1,025 peaks over 10 s give 11 levels (1025, 513, ..., 3, 2).
        QTest::newRow("fewer peaks than columns") << 10.0 << 2050 << 0 << 1 << 0.0;
        QTest::newRow("one peak a column") << 10.0 << 1025 << 0 << 1 << 0.0;
        // The integer division gives 341 columns, about 3.006 peaks each. Its base-two logarithm
        // is about 1.588, so level 1 is the base and 0.588 the share of level 2.
        QTest::newRow("three peaks a column") << 10.0 << 1025 / 3 << 1 << 2 << std::log2(1025.0 / (1025 / 3)) - 1;
        // The logarithm of 1025 is just over 10, the last index, so next cannot go higher and the
        // blend is 0.
        QTest::newRow("beyond the top") << 10.0 << 1 << 10 << 10 << 0.0;
    }
    void levelChoiceBlendsAdjacentLevels()
    {
        QFETCH(double, span);
        QFETCH(int, columns);
        QFETCH(int, base);
        QFETCH(int, next);
        QFETCH(double, blend);
        QList<double> peaks(1025, 0.5);
        const PeakPyramid pyramid(peaks);
        QCOMPARE(pyramid.levels().size(), size_t(11));
        // Span and duration are both 10 s here, so all 1025 peaks are spread over the columns.
        const PeakPyramid::LevelChoice choice = pyramid.chooseLevels(span, 10, columns);
        QCOMPARE(choice.base, base);
        QCOMPARE(choice.next, next);
        QVERIFY(std::abs(choice.blend - blend) < 1e-12);
    }
};

QTEST_MAIN(ViewStateTest)
#include "tst_viewstate.moc"
