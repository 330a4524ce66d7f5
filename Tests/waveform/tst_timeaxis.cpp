/*
 * Checks how time maps to horizontal position, first on plain AxisGeometry and beatIndexRange
 * values, then through a WaveformView that zooms, scrolls, pans and follows playback. Nearly all
 * expected numbers come from one rule: the visible span is the duration divided by the zoom, so
 * 100 s at zoom 4 shows 25 s. The view tests depend on call order, since setting the zoom also
 * moves the left edge around the focus. Tests that count viewport reports reset or sample the
 * counter after their preparation.
 */
#include "timeline/AxisGeometry.h"
#include "waveform/WaveformView.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {

AnalysisSnapshot snapshotOf(double duration, QList<double> beats = {})
{
    AnalysisSnapshot s;
    s.duration = duration;
    s.peaks = {0.2, 0.5, 0.3};
    s.beats = std::move(beats);
    return s;
}

// A view of the given width holding an analysis, counting its viewport reports.
struct AxisFixture {
    WaveformView view;
    // Reports since construction, or since a test last set it to 0.
    int viewportReports = 0;

    // With the default width and a duration of 100 s, zoom 4 makes one point 0.025 s.
    AxisFixture(double duration, int width = 1000)
    {
        view.resize(width, 200);
        view.setSnapshot(snapshotOf(duration));
        // Installed last, so the first resize and the loading are not counted. The callback
        // captures this, so a fixture must not be copied or moved.
        view.onViewport = [this] { ++viewportReports; };
    }
};

} // namespace

class TimeAxisTest : public QObject {
    Q_OBJECT

private slots:
    void mappingAndInverse_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("viewStart");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("x");
        QTest::newRow("zoom 1") << 100.0 << 1.0 << 0.0 << 1000.0 << 25.0 << 250.0;
        QTest::newRow("zoomed, left edge") << 100.0 << 4.0 << 50.0 << 1000.0 << 50.0 << 0.0;
        QTest::newRow("zoomed, right edge") << 100.0 << 4.0 << 50.0 << 1000.0 << 75.0 << 1000.0;
        // The mapping does not stop at the edges: (45 - 50) / 25 * 1000 = -200.
        QTest::newRow("before the view") << 100.0 << 4.0 << 50.0 << 1000.0 << 45.0 << -200.0;
        // Taken literally, 0.5 would span 200 s and put 50 s at 250; limited to 1 the span is 100
        // s and the result 500.
        QTest::newRow("zoom below 1 counts as 1") << 100.0 << 0.5 << 0.0 << 1000.0 << 50.0 << 500.0;
    }
    void mappingAndInverse()
    {
        QFETCH(double, duration);
        QFETCH(double, zoom);
        QFETCH(double, viewStart);
        QFETCH(double, width);
        QFETCH(double, time);
        QFETCH(double, x);
        const AxisGeometry axis{duration, zoom, viewStart, width};
        QCOMPARE(axis.xForTime(time), x);
        QCOMPARE(axis.timeForX(x), time);
    }

    void degenerateAxes()
    {
        // Zero width: x of any time is 0 and time of x uses a width of 1.
        const AxisGeometry narrow{10, 1, 0, 0};
        QCOMPARE(narrow.xForTime(5), 0.0);
        // With the width taken as 1, 0.5 is half of the 10 s span.
        QCOMPARE(narrow.timeForX(0.5), 5.0);
        // Zero or non-finite span: the mappings refuse instead of dividing by zero.
        for (double duration : {0.0, -3.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
            const AxisGeometry empty{duration, 1, 2, 500};
            QVERIFY(!empty.isUsable());
            QCOMPARE(empty.xForTime(1), 0.0);
            // With no usable span each x answers the view start, here 2.
            QCOMPARE(empty.timeForX(100), 2.0);
        }
    }

    // The range is half open in indices though both times are inclusive: lower is the first beat
    // at or after `from`, upper the first beat after `to`.
    void beatIndexRangeIncludesBothEnds_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<qsizetype>("lower");
        QTest::addColumn<qsizetype>("upper");
        QTest::newRow("exact ends") << 1.0 << 3.0 << qsizetype(1) << qsizetype(4);
        QTest::newRow("between beats") << 1.5 << 2.5 << qsizetype(2) << qsizetype(3);
        // An empty range still tells where it lies: both ends are 2, the first beat after 1.2.
        QTest::newRow("nothing inside") << 1.2 << 1.8 << qsizetype(2) << qsizetype(2);
        QTest::newRow("to infinity") << 2.0 << std::numeric_limits<double>::infinity() << qsizetype(2)
                                     << qsizetype(5);
        // The first beat after 1 is index 2, which lies below lower; upper is raised to 3 so that
        // the size cannot become negative.
        QTest::newRow("reversed is empty") << 3.0 << 1.0 << qsizetype(3) << qsizetype(3);
    }
    void beatIndexRangeIncludesBothEnds()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(qsizetype, lower);
        QFETCH(qsizetype, upper);
        const QList<double> beats{0, 1, 2, 3, 4};
        QCOMPARE(beatIndexRange(beats, from, to), (BeatIndexRange{lower, upper}));
    }

    void zoomIsLimited_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("zoom");
        QTest::newRow("below 1") << 30.0 << 0.2 << 1.0;
        // At 120 the view shows 0.25 s of the 30 s. The same span would need only zoom 20 in the 5
        // s file, where the limit is 64 instead.
        QTest::newRow("30 s file") << 30.0 << 1000.0 << 120.0;
        QTest::newRow("5 s file") << 5.0 << 1000.0 << 64.0;
        // A NaN must not be stored, as it would spread into each later position.
        QTest::newRow("not a number") << 30.0 << std::nan("") << 1.0;
        QTest::newRow("inside") << 30.0 << 7.5 << 7.5;
    }
    void zoomIsLimited()
    {
        QFETCH(double, duration);
        QFETCH(double, requested);
        QFETCH(double, zoom);
        AxisFixture f(duration);
        f.view.setZoom(requested);
        QCOMPARE(f.view.zoom(), zoom);
        QVERIFY(f.viewportReports >= 1); // every zoom reports, moved or not
    }

    void zoomKeepsTheFocusAtTheMiddle()
    {
        AxisFixture f(100);
        f.view.setPlayhead(40);
        f.view.setZoom(4);
        // The span is 25 s, so half of it lies left of the playhead.
        QCOMPARE(f.view.viewStart(), 40 - 12.5);

        // A focus callback that answers wins over the playhead; one beyond the
        // end is limited to the duration first (and the edge then to its maximum).
        f.view.selectedZoomFocusTime = [] { return std::optional<double>(60); };
        f.view.setZoom(5);
        QCOMPARE(f.view.viewStart(), 60 - 10.0);
        f.view.selectedZoomFocusTime = [] { return std::optional<double>(500); };
        f.view.setZoom(8);
        // The focus 500 becomes 100, which would put the edge at 100 - 6.25 = 93.75; the last edge
        // that still fills the view is 87.5.
        QCOMPARE(f.view.viewStart(), 100 - 100 / 8.0);
        // A callback that returns nothing gives the choice back to the playhead at 40.
        f.view.selectedZoomFocusTime = [] { return std::optional<double>(); };
        f.view.setZoom(10);
        QCOMPARE(f.view.viewStart(), 40 - 5.0);
    }

    void viewStartIsClampedAndIgnoresTinyMoves()
    {
        AxisFixture f(100);
        // The whole file is visible, so the only possible edge is 0; nothing moves and nothing is
        // reported.
        f.view.setViewStart(30); // zoom 1: always 0
        QCOMPARE(f.view.viewStart(), 0.0);
        QCOMPARE(f.viewportReports, 0);

        f.view.setZoom(4);
        f.viewportReports = 0;
        f.view.setViewStart(90);
        // The largest edge is the duration less the span, 100 - 25.
        QCOMPARE(f.view.viewStart(), 75.0);
        f.view.setViewStart(-5);
        QCOMPARE(f.view.viewStart(), 0.0);
        f.view.setViewStart(std::nan(""));
        QCOMPARE(f.view.viewStart(), 0.0);
        // The moves to 75 and back to 0 report; the NaN leaves the edge at 0 and adds no report.
        QCOMPARE(f.viewportReports, 2);

        f.view.setViewStart(10);
        f.viewportReports = 0;
        // A tenth of a microsecond is dropped without a report, while the full microsecond below
        // counts as a move.
        f.view.setViewStart(10 + 0.0000001);
        QCOMPARE(f.view.viewStart(), 10.0);
        QCOMPARE(f.viewportReports, 0);
        f.view.setViewStart(10 + 0.000001);
        QCOMPARE(f.viewportReports, 1);
    }

    void nothingMovesWithoutAnAnalysis()
    {
        WaveformView view;
        view.resize(400, 100);
        int reports = 0;
        view.onViewport = [&] { ++reports; };
        // Without an analysis there is no duration to zoom or scroll in, so the requests are
        // dropped and the callback stays silent.
        view.setZoom(4);
        view.setViewStart(3);
        view.panHorizontally(0, -100);
        QCOMPARE(view.zoom(), 1.0);
        QCOMPARE(view.viewStart(), 0.0);
        QCOMPARE(reports, 0);
        QVERIFY(!view.timeAxis().hasAnalysis());
        QCOMPARE(view.axisGeometry().duration, 0.0);
    }

    void panMovesOnlyWhenZoomed()
    {
        AxisFixture f(100);
        f.view.panHorizontally(0, -200);
        QCOMPARE(f.view.viewStart(), 0.0);
        f.view.setZoom(4); // playhead 0: edge 0
        // The first argument is the edge the pan starts from, not the current one. Moving 200
        // points to the left adds 200 * 0.025 = 5 s, so 10 becomes 15.
        f.view.panHorizontally(10, -200); // 200 points of a 25 s span over 1000 points
        QCOMPARE(f.view.viewStart(), 15.0);
    }

    void centringTheEditCursor()
    {
        AxisFixture f(100);
        f.view.setPlayhead(50);
        f.view.centerEditCursorIfOffscreen(); // zoom 1: nothing
        f.view.centerEditCursor();
        QCOMPARE(f.view.viewStart(), 0.0);

        f.view.setZoom(4); // edge 37.5, visible to 62.5
        f.view.setViewStart(10); // visible 10 ... 35
        f.view.setPlayhead(35); // exactly at the right edge: visible
        f.view.centerEditCursorIfOffscreen();
        QCOMPARE(f.view.viewStart(), 10.0);
        f.view.setPlayhead(10); // exactly at the left edge
        f.view.centerEditCursorIfOffscreen();
        QCOMPARE(f.view.viewStart(), 10.0);
        // One second past the right edge at 35, so the view recentres.
        f.view.setPlayhead(36);
        f.view.centerEditCursorIfOffscreen();
        QCOMPARE(f.view.viewStart(), 36 - 12.5);
        // 30 is already visible in 23.5 to 48.5, yet this call centres without asking.
        f.view.setPlayhead(30);
        f.view.centerEditCursor();
        QCOMPARE(f.view.viewStart(), 30 - 12.5);
    }

    void pageFollowTurnsThePageAtTheEnd()
    {
        AxisFixture f(100);
        f.view.setPlaybackFollowMode(WaveformView::PlaybackFollowMode::page);
        f.view.setPlaybackPosition(50); // zoom 1: nothing follows
        QCOMPARE(f.view.viewStart(), 0.0);
        f.view.setZoom(4); // playhead 0: edge 0, span 25
        f.view.setPlaybackPosition(24.8); // below 99.5 % of the span
        QCOMPARE(f.view.viewStart(), 0.0);
        // The page turns at 0.995 * 25 = 24.875, and the new page begins at the playback position
        // itself.
        f.view.setPlaybackPosition(24.875); // 99.5 %
        QCOMPARE(f.view.viewStart(), 24.875);
        f.view.setPlaybackPosition(3); // before the view: jump back
        QCOMPARE(f.view.viewStart(), 3.0);
        // Losing the position leaves the page where it is.
        f.view.setPlaybackPosition(std::nullopt);
        QCOMPARE(f.view.viewStart(), 3.0);
    }

    void centredFollowKeepsTheLineInTheMiddleInWholePixels()
    {
        AxisFixture f(100, 1000);
        f.view.setPlaybackFollowMode(WaveformView::PlaybackFollowMode::centered);
        f.view.setZoom(4); // span 25 s over 1000 points: 0.025 s a pixel
        // Centring would need an edge of -0.1, which is limited to 0.
        f.view.setPlaybackPosition(12.4);
        QCOMPARE(f.view.viewStart(), 0.0);
        // 0.0126 / 0.025 is 0.504 pixels, which rounds up to one.
        f.view.setPlaybackPosition(12.5 + 0.0126); // target 0.0126 → one pixel
        QVERIFY(std::abs(f.view.viewStart() - 0.025) < 1e-12);
        // 7.5124 / 0.025 is 300.496 pixels, which rounds down to 300.
        f.view.setPlaybackPosition(20.0 + 0.0124); // target 7.5124 → 300 pixels
        QVERIFY(std::abs(f.view.viewStart() - 7.5) < 1e-12);
    }

    void followModeRawValues()
    {
        using Mode = WaveformView::PlaybackFollowMode;
        QCOMPARE(WaveformView::rawValue(Mode::centered), QStringLiteral("centered"));
        QCOMPARE(WaveformView::rawValue(Mode::page), QStringLiteral("page"));
        QCOMPARE(WaveformView::playbackFollowModeFromRawValue("page"), std::optional<Mode>(Mode::page));
        QCOMPARE(WaveformView::playbackFollowModeFromRawValue("centered"), std::optional<Mode>(Mode::centered));
        // The match is case sensitive, and an unknown text gives an empty result, not a default
        // mode.
        QCOMPARE(WaveformView::playbackFollowModeFromRawValue("Page"), std::optional<Mode>());
        QCOMPARE(WaveformView().playbackFollowMode(), Mode::centered);
    }

    void resizingReportsTheViewport()
    {
        AxisFixture f(10, 300);
        f.view.resize(500, 200);
        QCoreApplication::sendPostedEvents();
        f.view.show();
        // Qt holds back the resize event of a hidden widget until it is shown. Sampling after
        // show() keeps that event out of the comparison; a visible widget gets the next one at
        // once.
        const int before = f.viewportReports;
        f.view.resize(600, 200);
        QVERIFY(f.viewportReports > before);
        QCOMPARE(f.view.axisGeometry().width, 600.0);
    }
};

QTEST_MAIN(TimeAxisTest)
#include "tst_timeaxis.moc"
