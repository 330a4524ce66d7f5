/*
 * Feeds beat maps, notes and pedal events through TrimmedEdits::across with the range 1.0 to 3.0
 * and compares what comes back with values worked out by hand. Old time 1.0 becomes 0.0 and old
 * time 3.0 becomes 2.0, so an expected time is the old one minus 1, after clipping. Lists not
 * under test are passed empty, which keeps the three tests independent of one another.
 */
#include "model/TrimmedEdits.h"

#include <QTest>

using Beats = QList<double>;
using Bars = QSet<int>;

namespace {

// Fields other than id, times and bends are the same constants for each note, so comparing whole
// notes also shows that the cut leaves them alone.
MIDINotePreview note(const char *id, double start, double end, QList<PitchBendPoint> bends = {})
{
    return {QString::fromLatin1(id), start, end, 64, 80, QStringLiteral("edited"), bends};
}

// The markers are set in old time, 1 and 3, so the later check for 0 and 2 passes only if they are
// rewritten.
BeatMapState beatMap(Beats beats, Bars bars)
{
    BeatMapState map;
    map.beats = beats;
    map.barStarts = bars;
    map.trimStart = 1;
    map.trimEnd = 3;
    map.meterNumerator = 3;
    map.meterDenominator = 8;
    return map;
}

} // namespace

class TrimmedEditsTest : public QObject {
    Q_OBJECT

private slots:
    void beatsAndBarsMoveOntoTheTrimmedAudio_data()
    {
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<Beats>("expectedBeats");
        QTest::addColumn<Bars>("expectedBars");
        // Bars holds indices into the beats, not times. Dropping the beat at 0.5 moves the rest
        // down by one, so bars 1 and 3 become 0 and 2.
        QTest::newRow("beats on both ends are kept") << Beats{0.5, 1.0, 2.0, 3.0, 3.5} << Bars{1, 3}
                                                     << Beats{0.0, 1.0, 2.0} << Bars{0, 2};
        // Bars 0 and 4 go with their beats at 0.25 and 3.25. Bar 2 marks 1.5, the first beat kept,
        // and so becomes 0.
        QTest::newRow("a downbeat outside the range is dropped, the rest renumbered")
            << Beats{0.25, 0.5, 1.5, 2.5, 3.25} << Bars{0, 2, 4} << Beats{0.5, 1.5} << Bars{0};
        QTest::newRow("no beat inside") << Beats{0.5, 3.5} << Bars{0, 1} << Beats{} << Bars{};
    }

    void beatsAndBarsMoveOntoTheTrimmedAudio()
    {
        QFETCH(Beats, beats);
        QFETCH(Bars, bars);
        QFETCH(Beats, expectedBeats);
        QFETCH(Bars, expectedBars);
        const TrimmedEdits carried = TrimmedEdits::across(beatMap(beats, bars), {}, {}, 1.0, 3.0);
        QCOMPARE(carried.rhythm.beats, expectedBeats);
        QCOMPARE(carried.rhythm.barStarts, expectedBars);
        // The markers cover the whole new audio; the meter stays.
        QCOMPARE(carried.rhythm.trimStart, 0.0);
        QCOMPARE(carried.rhythm.trimEnd, 2.0);
        QCOMPARE(carried.rhythm.meterNumerator, 3);
        QCOMPARE(carried.rhythm.meterDenominator, 8);
    }

    void notesAreCutToTheRangeAndKeepTheirIds()
    {
        // Bend positions are fractions of the note's length. Cutting 0...2 to 1...2 makes the old
        // fraction 0.5 the new 0, so the bend at 0.75 lands at (0.75 - 0.5) / 0.5 = 0.5.
        const QList<MIDINotePreview> notes{
            note("before", 0.0, 1.0),                                     // ends at the start
            note("crossing", 0.0, 2.0, {{0.0, 1.0}, {0.25, 2.0}, {0.75, -1.0}}),
            note("inside", 1.5, 2.5),
            note("after", 3.0, 3.5),                                      // starts at the end
            note("over the end", 2.5, 4.5),
        };
        const TrimmedEdits carried = TrimmedEdits::across(beatMap({}, {}), notes, {}, 1.0, 3.0);
        // The size is checked first because a failed QCOMPARE leaves the test before the list is
        // indexed.
        QCOMPARE(carried.notes.size(), 3);
        // From 1 s of a note 0...2 s: the second half of its curve, starting
        // with the bend in force at the old trim start.
        QCOMPARE(carried.notes[0], note("crossing", 0.0, 1.0, {{0.0, 2.0}, {0.5, -1.0}}));
        QCOMPARE(carried.notes[1], note("inside", 0.5, 1.5));
        QCOMPARE(carried.notes[2], note("over the end", 1.5, 2.0));
    }

    void pedalCarriesItsStateIntoTheRange()
    {
        // The entries are out of time order, so the state at 1.0 can't be read off the first one.
        // The press at 0.5 is the last event before the range, the release at 2.0 moves to 1.0,
        // and the event at 3.5 falls away.
        const QList<PedalEvent> pedal{
            {QStringLiteral("up late"), 3.5, 0},
            {QStringLiteral("down"), 0.5, 127},
            {QStringLiteral("up"), 2.0, 0},
        };
        const TrimmedEdits carried = TrimmedEdits::across(beatMap({}, {}), {}, pedal, 1.0, 3.0);
        QCOMPARE(carried.pedalEvents.size(), 2);
        QCOMPARE(carried.pedalEvents[0].time, 0.0); // still held at the old trim start
        QCOMPARE(carried.pedalEvents[0].value, 127);
        QCOMPARE(carried.pedalEvents[1], (PedalEvent{QStringLiteral("up"), 1.0, 0}));
    }
};

QTEST_GUILESS_MAIN(TrimmedEditsTest)
#include "tst_trimmededits.moc"
