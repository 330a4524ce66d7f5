// The roll's mapping between points and time or pitch, grid snapping, and the
// hit tests of note edges and bodies.
#include "timeline/GridSnapping.h"
#include "pianoroll/NoteHitTesting.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QTest>
#include <cmath>

namespace {

// Checks the roll's arithmetic on plain values, without creating a widget: points to seconds and
// back, pitches to rows, snapping to beats, and which note or note edge lies under a point.
// makeGeometry builds the PianoRollGeometry that the mapping and hit tests use, and the hit tests
// take it together with a list of notes and a point. Y grows upwards in these calls; toScreen and
// fromScreen convert to and from downward y. The axis gets 1234 as its fourth value, which differs
// from the widths passed by the tests, so a result computed from it instead of the roll's own
// width fails.
PianoRollGeometry makeGeometry(double duration, double zoom, double viewStart, double width,
                               double height = 270, double pitchCenter = 60, double rowHeight = 9)
{
    return PianoRollGeometry(AxisGeometry{duration, zoom, viewStart, 1234}, width, height, pitchCenter,
                             rowHeight);
}

// The id is put together from the values, as in 2-3-60, so two notes with equal times and pitch
// would share one. The hit tests answer with list indexes or a plain yes or no, so the ids play no
// part in the expected results.
MIDINotePreview note(double start, double end, int pitch)
{
    MIDINotePreview n;
    n.id = QStringLiteral("%1-%2-%3").arg(start).arg(end).arg(pitch);
    n.start = start;
    n.end = end;
    n.pitch = pitch;
    return n;
}

// Row 60 in a 270-point roll centred on 60 lies between y = 135 and 144.
constexpr double row60 = 139;

} // namespace

// Qt Test runs the private slots as test functions and first calls the slot with the same name
// plus _data, which fills the table of rows. A failing QCOMPARE or QVERIFY returns from the
// function it stands in, so the checks after it are skipped for that row.
class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void timeMapping_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("viewStart");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("time");
        QTest::newRow("whole file") << 10.0 << 1.0 << 0.0 << 1000.0 << 250.0 << 2.5;
        // The view shows 10 / 4 = 2.5 s, so x 500 of 1000 lies 1.25 s after the view's start at 3.
        QTest::newRow("zoomed and scrolled") << 10.0 << 4.0 << 3.0 << 1000.0 << 500.0 << 4.25;
        // Taken literally, a zoom of 0.5 would spread 20 s over the width and put x 100 at 2 s;
        // held at 1, the span is 10 s and the answer 1 s.
        QTest::newRow("zoom below 1 counts as 1") << 10.0 << 0.5 << 0.0 << 1000.0 << 100.0 << 1.0;
        QTest::newRow("left edge") << 60.0 << 2.0 << 12.0 << 800.0 << 0.0 << 12.0;
    }
    void timeMapping()
    {
        QFETCH(double, duration);
        QFETCH(double, zoom);
        QFETCH(double, viewStart);
        QFETCH(double, width);
        QFETCH(double, x);
        QFETCH(double, time);
        const PianoRollGeometry geometry = makeGeometry(duration, zoom, viewStart, width);
        QVERIFY(geometry.canMapTime());
        QCOMPARE(geometry.timeAtX(x), time);
        // QCOMPARE allows doubles a relative difference of about 1e-12, which leaves no slack at
        // zero: in the "left edge" row xForTime(12) has to be exactly 0.
        QCOMPARE(geometry.xForTime(time), x);
        // A second point, off the table's x, goes through both functions, so they must be inverses
        // and not merely agree at one place. In the "left edge" row 17.5 becomes 12.65625 s and
        // comes back.
        QCOMPARE(geometry.xForTime(geometry.timeAtX(x + 17.5)), x + 17.5);
    }

    void roll_width_is_its_own_not_the_waveforms()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 500);
        QCOMPARE(geometry.width(), 500.0);
        QCOMPARE(geometry.xForTime(5), 250.0);
    }

    void a_roll_narrower_than_one_point_counts_as_one_point_wide()
    {
        // The divisor is held at 1 point: x 0.5 is then half of the 10 s, where the real width of
        // 0.25 would give 20 s. The 30 s for 3 points show that secondsForPoints is not cut to the
        // file's length.
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 0.25);
        QCOMPARE(geometry.timeAtX(0.5), 5.0);
        QCOMPARE(geometry.secondsForPoints(3), 30.0);
    }

    void point_tolerances_become_seconds()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 2, 0, 1000); // 5 s across 1000 points
        QCOMPARE(geometry.secondsForPoints(3), 0.015);
    }

    void no_time_is_mapped_without_a_usable_span_data()
    {
        QTest::addColumn<double>("duration");
        QTest::newRow("no analysis") << 0.0;
        // NaN makes ordinary comparisons false and infinity passes a test for being above 0, so
        // neither is caught by checking for a duration of 0 or less.
        QTest::newRow("not a number") << std::nan("");
        QTest::newRow("infinite") << double(INFINITY);
    }
    void no_time_is_mapped_without_a_usable_span()
    {
        QFETCH(double, duration);
        const PianoRollGeometry geometry = makeGeometry(duration, 1, 0, 1000);
        QVERIFY(!geometry.canMapTime());
        QCOMPARE(geometry.xForTime(3), 0.0);
        // With a 10 s file, x 5 would be 0.05 s and inside this note, so the missing hit comes
        // from the unusable duration alone.
        QVERIFY(!noteHitTesting::noteBodyAt({note(0, 1, 60)}, geometry, {5, row60}));
    }

    void pitchRows_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("pitchCenter");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        // At 9 points a row, 270 points hold 30 rows, so the view reaches 15 rows either side of
        // the centre: 60 gives 45 to 75. The lowest pitch is then held between 0 and 128 minus the
        // row count, here 98, and the highest is cut at 127.
        QTest::newRow("centred on 60") << 270.0 << 60.0 << 45.0 << 75.0;
        QTest::newRow("held at the bottom") << 270.0 << 5.0 << 0.0 << 30.0;
        // Row 127 fills the top band: the highest pitch can be shown whole.
        QTest::newRow("held at the top") << 270.0 << 125.0 << 98.0 << 127.0;
        QTest::newRow("fractional centre") << 270.0 << 50.5 << 35.5 << 65.5;
        // 1800 points have room for 200 rows, which would make the upper limit for the lowest
        // pitch 128 - 200 = -72; the limit at 0 has to win.
        QTest::newRow("taller than all rows") << 1800.0 << 60.0 << 0.0 << 127.0;
    }
    void pitchRows()
    {
        QFETCH(double, height);
        QFETCH(double, pitchCenter);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000, height, pitchCenter);
        QCOMPARE(geometry.lowestVisiblePitch(), lowest);
        QCOMPARE(geometry.highestVisiblePitch(), highest);
    }

    void the_top_pitch_is_shown_when_scrolled_all_the_way_up()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000, 270, 200);
        // A centre of 200 is held so that the lowest pitch is 98. Then y 265 is 29.4 rows up, in
        // row 127, whose lower edge is at 29 * 9 = 261 and whose upper edge meets the roll's top
        // at 270.
        QCOMPARE(geometry.pitchRowAtY(265), 127);
        QCOMPARE(geometry.yForPitch(127), 261.0);
        QCOMPARE(geometry.yForPitch(127) + geometry.rowHeight, 270.0);
        QCOMPARE(geometry.lastPaintedRow(), 127);
    }

    void rows_and_y()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        QCOMPARE(geometry.pitchRowAtY(0), 45);
        QCOMPARE(geometry.pitchRowAtY(8.99), 45);
        QCOMPARE(geometry.pitchRowAtY(9), 46);
        QCOMPARE(geometry.yForPitch(46), 9.0);
        QCOMPARE(geometry.pitchRowAtY(-20), 42);
        const PianoRollGeometry bottom = makeGeometry(10, 1, 0, 1000, 270, 5);
        // Here the lowest pitch is 0 and y -20 lies at -2.2 rows. Rows are rounded down, giving
        // -3; a plain conversion to int cuts towards zero and would give -2. The case above cannot
        // show this, since 42.8 becomes 42 either way.
        QCOMPARE(bottom.pitchRowAtY(-20), -3);
        QCOMPARE(bottom.clampedPitchRowAtY(-20), 0);
    }

    void a_row_height_that_is_not_a_number_gives_no_undefined_rows()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000, 270, 60, std::nan(""));
        // Converting NaN to int is undefined behaviour in C++, so the value has to be caught
        // before the conversion. The painted rows must stay within 0 to 127 as well, because loops
        // over them would otherwise have no sensible bounds.
        QCOMPARE(geometry.clampedPitchRowAtY(10), 0);
        QVERIFY(geometry.firstPaintedRow() >= 0);
        QVERIFY(geometry.lastPaintedRow() <= 127);
    }

    void y_up_and_screen_coordinates()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000, 270);
        QCOMPARE(geometry.toScreen(QPointF(3, 0)), QPointF(3, 270));
        // The rectangle covers y 9 to 18 counted upwards, and its upper edge becomes the top on
        // screen: 270 - 18 = 252. Flipping just the y of its origin would give 261, one rectangle
        // height too low.
        QCOMPARE(geometry.toScreen(QRectF(0, 9, 10, 9)), QRectF(0, 252, 10, 9));
        QCOMPARE(geometry.fromScreen(geometry.toScreen(QPointF(7, 100))), QPointF(7, 100));
    }

    void snapping_data()
    {
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<int>("subdivision");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("time");
        QTest::addColumn<double>("snapped");
        const QList<double> pair{1.0, 1.5};
        // Beats 0.5 s apart in 4 parts give a step of 0.125 s. The time is 2.4 steps after the
        // beat at 1, so it goes to step 2, at 1.25.
        QTest::newRow("nearest step") << pair << 4 << true << 1.30 << 1.25;
        QTest::newRow("half step rounds away from the beat") << pair << 4 << true << 1.3125 << 1.375;
        // Outside the beats the grid goes on with the step of the nearest interval: 0.80 is 1.6
        // steps before the first beat and goes to 2 steps before it.
        QTest::newRow("before the first beat") << pair << 4 << true << 0.80 << 0.75;
        QTest::newRow("after the last beat") << pair << 4 << true << 1.9 << 1.875;
        QTest::newRow("on a beat") << pair << 4 << true << 1.5 << 1.5;
        // The nearest grid point is one step before the beat at 0.1, at -0.025, and a snapped time
        // is not allowed below 0.
        QTest::newRow("raised to 0") << QList<double>{0.1, 0.6} << 4 << true << 0.01 << 0.0;
        // Between 1.0 and 1.4 the step is 0.2. The first interval's step of 0.5 would have led to
        // 1.0 or 1.5 instead.
        QTest::newRow("uses the interval the time lies in")
            << QList<double>{0.0, 1.0, 1.4} << 2 << true << 1.25 << 1.2;
        // One part per beat leaves the time alone; it does not mean snapping to whole beats.
        QTest::newRow("subdivision 1") << pair << 1 << true << 1.3 << 1.3;
        QTest::newRow("snapping off") << pair << 4 << false << 1.3 << 1.3;
        QTest::newRow("one beat") << QList<double>{1.0} << 4 << true << 1.3 << 1.3;
        // Two equal beats give a step of 0, which cannot be divided by, so the time comes back
        // unchanged.
        QTest::newRow("equal beats") << QList<double>{1.0, 1.0} << 4 << true << 1.3 << 1.3;
    }
    void snapping()
    {
        QFETCH(QList<double>, beats);
        QFETCH(int, subdivision);
        QFETCH(bool, enabled);
        QFETCH(double, time);
        QFETCH(double, snapped);
        QCOMPARE(snappedToBeatGrid(time, beats, subdivision, enabled), snapped);
    }

    // 10 s across 1000 points: 100 points a second; a note from 2 to 3 s spans x 200...300.
    void edgeHits_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("edge"); // -1 none, 0 start, 1 end
        QTest::newRow("2 points out of the start") << 198.0 << 0;
        QTest::newRow("2.5 points out of the start") << 197.5 << -1;
        QTest::newRow("7 points into the start") << 207.0 << 0;
        QTest::newRow("8 points into the start") << 208.0 << -1;
        QTest::newRow("7 points into the end") << 293.0 << 1;
        QTest::newRow("2 points out of the end") << 302.0 << 1;
        QTest::newRow("3 points out of the end") << 303.0 << -1;
        QTest::newRow("middle of the note") << 250.0 << -1;
    }
    void edgeHits()
    {
        QFETCH(double, x);
        QFETCH(int, edge);
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        // The edge zones are lopsided: they reach 2 points outside the note but 7 points into it,
        // and the rows on either side of those limits fix where they stop.
        const auto hit = noteHitTesting::resizeEdgeAt({note(2, 3, 60)}, geometry, {x, row60});
        if (edge < 0) {
            QVERIFY(!hit);
        } else {
            // This returns on an empty result, so the lines below do not read an optional without
            // a value.
            QVERIFY(hit);
            QCOMPARE(hit->index, 0);
            QCOMPARE(hit->edge, edge == 0 ? AnnotationResizeEdge::start : AnnotationResizeEdge::end);
        }
    }

    void edges_only_on_the_pointer_row()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        // The x lies exactly on the note's start, so the row is the one thing that rules out a
        // hit.
        QVERIFY(!noteHitTesting::resizeEdgeAt({note(2, 3, 61)}, geometry, {200, row60}));
    }

    void edgeTies_data()
    {
        QTest::addColumn<QList<MIDINotePreview>>("notes");
        QTest::addColumn<double>("x");
        QTest::addColumn<qsizetype>("index");
        QTest::addColumn<int>("edge");
        // Note 0 ends at 3 s (x 300), note 1 starts there.
        const QList<MIDINotePreview> touching{note(2, 3, 60), note(3, 4, 60)};
        QTest::newRow("end beats start at equal distance") << touching << 300.0 << qsizetype(0) << 1;
        const QList<MIDINotePreview> reversed{note(3, 4, 60), note(2, 3, 60)};
        QTest::newRow("end beats start whatever the order") << reversed << 300.0 << qsizetype(1) << 1;
        const QList<MIDINotePreview> sameStart{note(2, 3, 60), note(2, 2.5, 60)};
        // Both notes start at x 200, one point from the pointer, so distance and kind of edge are
        // equal and the higher index decides.
        QTest::newRow("later note wins among equal kinds") << sameStart << 201.0 << qsizetype(1) << 0;
        const QList<MIDINotePreview> apart{note(2, 3, 60), note(3.01, 4, 60)};
        QTest::newRow("the closer edge wins") << apart << 301.0 << qsizetype(1) << 0;
        // The end at 300 is 0.5006 points away and the start at 301 is 0.4994, a lead of 0.0012.
        // In the next row the lead is 0.0008, which counts as a tie, and ties go to the end.
        QTest::newRow("start closer by over 0.001 point") << apart << 300.5006 << qsizetype(1) << 0;
        QTest::newRow("start closer by under 0.001 point") << apart << 300.5004 << qsizetype(0) << 1;
        // A note from 2 to 2.05 s is 5 points long: its start and end zones overlap.
        QTest::newRow("short note: nearer edge") << QList<MIDINotePreview>{note(2, 2.05, 60)} << 204.0
                                                 << qsizetype(0) << 1;
    }
    void edgeTies()
    {
        QFETCH(QList<MIDINotePreview>, notes);
        QFETCH(double, x);
        QFETCH(qsizetype, index);
        QFETCH(int, edge);
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        const auto hit = noteHitTesting::resizeEdgeAt(notes, geometry, {x, row60});
        QVERIFY(hit);
        QCOMPARE(hit->index, index);
        QCOMPARE(hit->edge, edge == 0 ? AnnotationResizeEdge::start : AnnotationResizeEdge::end);
    }

    void bodyHits_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("index"); // -1 none
        QTest::newRow("inside") << 250.0 << row60 << 0;
        // The edge test finds nothing at this x, but the body test reaches further out and still
        // gives the note.
        QTest::newRow("2.5 points left of the start") << 197.5 << row60 << 0;
        QTest::newRow("3 points right of the end") << 302.9 << row60 << 0;
        QTest::newRow("4 points left of the start") << 196.0 << row60 << -1;
        QTest::newRow("row above") << 250.0 << row60 + 9 << -1;
        QTest::newRow("newest of two overlapping notes") << 260.0 << row60 << 1;
    }
    void bodyHits()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, index);
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        // The second note covers x 255 to 270. At x 250 it is out of reach even with the slack, so
        // "inside" gives index 0, while 260 lies in both notes and the later one wins.
        const QList<MIDINotePreview> notes{note(2, 3, 60), note(2.55, 2.7, 60)};
        const auto hit = noteHitTesting::noteBodyAt(notes, geometry, {x, y});
        if (index < 0)
            QVERIFY(!hit);
        else
            QCOMPARE(hit, std::optional<qsizetype>(index));
    }

    void hit_tests_clamp_the_row_and_the_tooltip_does_not()
    {
        // Centred low, so that y below the view lies in rows under 0.
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000, 270, 5);
        const QList<MIDINotePreview> notes{note(2, 3, 0)};
        // Y -5 falls in row -1, which the two hit tests pull up to row 0, where the note is.
        // isOverNoteSpan keeps row -1 and finds nothing until y is 4.
        QVERIFY(noteHitTesting::noteBodyAt(notes, geometry, {250, -5}));
        QVERIFY(noteHitTesting::resizeEdgeAt(notes, geometry, {200, -5}));
        QVERIFY(!noteHitTesting::isOverNoteSpan(notes, geometry, {250, -5}));
        QVERIFY(noteHitTesting::isOverNoteSpan(notes, geometry, {250, 4}));
    }

    void tooltip_area_is_the_exact_span()
    {
        const PianoRollGeometry geometry = makeGeometry(10, 1, 0, 1000);
        const QList<MIDINotePreview> notes{note(2, 3, 60)};
        // Both ends of the span belong to it, but there is no slack: 1 point to the left already
        // misses, though noteBodyAt would accept it.
        QVERIFY(noteHitTesting::isOverNoteSpan(notes, geometry, {200, row60}));
        QVERIFY(noteHitTesting::isOverNoteSpan(notes, geometry, {300, row60}));
        QVERIFY(!noteHitTesting::isOverNoteSpan(notes, geometry, {199, row60}));
    }
};

// No application object is created, which is enough because the tests use no widgets or events.
// The include below is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestGeometry)
#include "tst_geometry.moc"
