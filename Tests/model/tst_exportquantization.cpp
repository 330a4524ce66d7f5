/*
 * Checks the two steps that align notes to a grid for export: suggestedGrid picks a number of
 * steps per beat, and quantized moves note starts and ends toward that grid. Both build their grid
 * by dividing the intervals between the beats, or from the tempo when there are fewer than two
 * beats. Each table row gives notes, beats and the expected outcome.
 */
#include "model/ExportQuantization.h"

#include <QTest>
#include <cmath>
#include <limits>

using ExportNotes = QList<MIDIExportNote>;
using Beats = QList<double>;
// Lets QtTest keep the list in a data column. The macro has to stand outside any namespace and
// before the first use of the type in addColumn.
Q_DECLARE_METATYPE(ExportNotes)

namespace {

MIDIExportNote note(double start, double end)
{
    return {start, end, 60, 90, {}};
}

// Ends lie 0.2 s after the starts and mostly off the grid, yet rows still expect 2, so the
// suggestion rests on the starts.
ExportNotes startingAt(std::initializer_list<double> starts)
{
    ExportNotes notes;
    for (double start : starts)
        notes.append(note(start, start + 0.2));
    return notes;
}

Beats evenBeats(double interval, int count)
{
    Beats beats;
    for (int i = 0; i < count; ++i)
        beats.append(i * interval);
    return beats;
}

} // namespace

class ExportQuantizationTest : public QObject {
    Q_OBJECT

private slots:
    // The result is the number of steps per beat: 2, 4 or 8 in these rows. A grid is judged by a
    // high rank among the sorted distances, not by the worst one, so a single stray note in ten
    // doesn't force a finer grid.
    void suggestsTheCoarsestFittingGrid_data()
    {
        QTest::addColumn<ExportNotes>("notes");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<int>("grid");

        QTest::newRow("no notes") << ExportNotes{} << Beats{} << 120.0 << 4;
        QTest::newRow("every note on a beat") << startingAt({0, 0.5, 1.5, 2.0}) << evenBeats(0.5, 6) << 120.0 << 2;
        QTest::newRow("sixteenths, 30 % between the eighths")
            << startingAt({0, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 0.125, 0.625, 1.375}) << evenBeats(0.5, 5) << 120.0
            << 4;
        // The 32nd step is 0.25 s here and each start lies 0.1 s from the nearest step; the answer
        // is still 8.
        QTest::newRow("scattered past even the 32nd grid")
            << startingAt({0.1, 2.1, 4.1, 6.35, 8.6}) << evenBeats(2.0, 6) << 30.0 << 8;
        QTest::newRow("ten notes: nine on the grid give 2")
            << startingAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9.2}) << evenBeats(1.0, 11) << 60.0 << 2;
        // Two starts are 0.2 s off the half-second steps, so the ninth-smallest distance is 0.2
        // and 2 fails. With quarter-second steps it drops to 0.05, and 4 fits.
        QTest::newRow("ten notes: the ninth-smallest distance decides")
            << startingAt({0, 1, 2, 3, 4, 5, 6, 7, 8.2, 9.2}) << evenBeats(1.0, 11) << 60.0 << 4;
        // 1.99 is 0.01 s from the beat at 2; without that end point its nearest step would be 1.5.
        QTest::newRow("an interval's end counts as a grid point")
            << startingAt({1.99, 1.0}) << Beats{0, 1, 2} << 60.0 << 2;
        QTest::newRow("uniform grid from the tempo") << startingAt({0, 0.25, 0.75, 1.25}) << Beats{} << 120.0 << 2;
        // The lone beat at 0.3 is ignored: the starts are multiples of 0.125 s counted from 0, the
        // sixteenth at 120 bpm.
        QTest::newRow("one beat counts as no beats")
            << startingAt({0.125, 0.375, 0.625}) << Beats{0.3} << 120.0 << 4;
    }

    void suggestsTheCoarsestFittingGrid()
    {
        QFETCH(ExportNotes, notes);
        QFETCH(Beats, beats);
        QFETCH(double, bpm);
        QFETCH(int, grid);
        QCOMPARE(EditedMIDIWriter::suggestedGrid(notes, beats, bpm), grid);
    }

    // With the beats in three and subdivision 2 the grid points are 0, 0.25, 0.5, 0.75 and 1.
    // Start and end move separately by strength times the distance to their nearest point, then
    // the start is raised to at least 0 and the end to at least start + 0.03.
    void movesNotesTowardTheGrid_data()
    {
        QTest::addColumn<MIDIExportNote>("note");
        QTest::addColumn<int>("subdivision");
        QTest::addColumn<double>("strength");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");

        const Beats three{0, 0.5, 1.0};
        QTest::newRow("ties go to the earlier point") << note(0.125, 0.375) << 2 << 1.0 << three << 0.0 << 0.25;
        QTest::newRow("after the last beat pulled back to it") << note(1.4, 1.6) << 2 << 1.0 << three << 1.0 << 1.03;
        QTest::newRow("strength 0 still lifts a negative start and a short end")
            << note(-0.2, -0.19) << 2 << 0.0 << three << 0.0 << 0.03;
        QTest::newRow("strength 1.5 acts as 1") << note(0.2, 0.3) << 2 << 1.5 << three << 0.25 << 0.28;
        QTest::newRow("strength -1 acts as 0") << note(0.2, 0.4) << 2 << -1.0 << three << 0.2 << 0.4;
        QTest::newRow("both ends to one point keep 0.03 s") << note(0.49, 0.51) << 2 << 1.0 << three << 0.5 << 0.53;
        // At 120 bpm a sixteenth is 0.125 s: 0.3 heads for 0.25 and stops at 0.275, 0.7 heads for
        // 0.75 and stops at 0.725.
        QTest::newRow("half strength moves halfway") << note(0.3, 0.7) << 4 << 0.5 << Beats{} << 0.275 << 0.725;
        QTest::newRow("uniform sixteenths at 120 bpm") << note(0.3, 0.55) << 4 << 1.0 << Beats{} << 0.25 << 0.5;
        QTest::newRow("subdivision 0 leaves the note") << note(-0.3, -0.31) << 0 << 1.0 << three << -0.3 << -0.31;
        // The points are built as 1, 0.5, 0, 0.25, 0.5. The start at 0.75 is equally far from 1
        // and 0.5 and takes 1, the first in the list, not the earlier in time.
        QTest::newRow("grid in list order when the beats fall")
            << note(0.75, 0.9) << 2 << 1.0 << Beats{1.0, 0.0, 0.5} << 1.0 << 1.03;
    }

    void movesNotesTowardTheGrid()
    {
        QFETCH(MIDIExportNote, note);
        QFETCH(int, subdivision);
        QFETCH(double, strength);
        QFETCH(Beats, beats);
        QFETCH(double, start);
        QFETCH(double, end);
        // Set so that the last check can show pitch bends pass through unchanged. The fetched
        // variable hides the note() helper within this method.
        note.pitchBends = {{0.5, 1.5}};
        const ExportNotes moved = EditedMIDIWriter::quantized({note, note}, subdivision, strength, beats, 120);
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved[0], moved[1]);
        // An absolute limit also works for an expected 0, where Qt's relative double comparison
        // would allow no rounding error.
        QVERIFY2(std::abs(moved[0].start - start) < 1e-12, qPrintable(QString::number(moved[0].start, 'g', 17)));
        QVERIFY2(std::abs(moved[0].end - end) < 1e-12, qPrintable(QString::number(moved[0].end, 'g', 17)));
        QCOMPARE(moved[0].pitch, note.pitch);
        QCOMPARE(moved[0].velocity, note.velocity);
        QCOMPARE(moved[0].pitchBends, note.pitchBends);
    }

    // Without a subdivision even a negative start and an end before the start are kept, whereas
    // strength 0 would correct both.
    void noGridLeavesNotesAlone()
    {
        const ExportNotes notes{note(-1, -2), note(0.31, 0.33)};
        QCOMPARE(EditedMIDIWriter::quantized(notes, std::nullopt, 1, {0, 0.5}, 120), notes);
    }

    // A NaN start must survive the limit at 0, so the clamp can't be written in a way that turns
    // NaN into 0. In a suggestion, its distance fits no grid and the result is 8.
    void timeThatIsNotANumberStaysSo()
    {
        const double notANumber = std::numeric_limits<double>::quiet_NaN();
        const ExportNotes moved = EditedMIDIWriter::quantized({note(notANumber, 1)}, 4, 1, {0, 0.5, 1}, 120);
        QVERIFY(std::isnan(moved[0].start));
        QCOMPARE(EditedMIDIWriter::suggestedGrid({note(notANumber, 1), note(0, 1)}, {0, 0.5, 1}, 120), 8);
    }
};

QTEST_GUILESS_MAIN(ExportQuantizationTest)
#include "tst_exportquantization.moc"
