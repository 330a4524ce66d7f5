/*
 * Checks how notes, pedal events and beats are cut to a time range for export, here 1 s to 3 s,
 * and how the tempo and file name are chosen. Whatever is kept comes back timed from the range
 * start, so 1.5 s becomes 0.5 s. The range ends count differently by kind: a note that merely
 * touches one is left out, while a pedal event or beat exactly on one stays. The tests share no
 * state.
 */
#include "model/MIDIExportRange.h"

#include <QTest>
#include <cmath>
#include <limits>

using Beats = QList<double>;

namespace {

MIDINotePreview note(double start, double end, QList<PitchBendPoint> bends = {})
{
    return {QStringLiteral("N"), start, end, 60, 90, QStringLiteral("edited"), bends};
}

PedalEvent pedal(const char *id, double time, int value)
{
    return {QString::fromLatin1(id), time, value};
}

} // namespace

class MIDIExportRangeTest : public QObject {
    Q_OBJECT

private slots:
    void notesAreCutToTheRange()
    {
        const QList<MIDIExportNote> exported = MIDIExportRange::notes(
            {note(0.5, 1.0), note(3.0, 3.5), note(1.5, 2.0), note(0, 4, {{0.0, 1.0}, {0.5, 2.0}, {0.9, 3.0}}),
             note(2.0, 2.5)},
            1.0, 3.0);
        QCOMPARE(exported.size(), 3); // ending at the range start and starting at its end are left out
        // Kept notes stay in the order given, so the one starting at 0.5 s comes before the one
        // starting at 0.
        QCOMPARE(exported[0], (MIDIExportNote{0.5, 1.0, 60, 90, {}}));
        // Kept from 1 s to 3 s of a 4 s note: positions 0.25...0.75 of its curve.
        QCOMPARE(exported[1], (MIDIExportNote{0, 2.0, 60, 90, {{0, 1.0}, {0.5, 2.0}}}));
        QCOMPARE(exported[2], (MIDIExportNote{1.0, 1.5, 60, 90, {}}));
    }

    void notesWithTimesThatAreNotNumbersReachTheWriter()
    {
        // Every ordered comparison with NaN is false, so a filter that kept only notes proven to
        // overlap the range would drop this one silently.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QList<MIDIExportNote> exported = MIDIExportRange::notes({note(nan, 2.0)}, 1.0, 3.0);
        QCOMPARE(exported.size(), 1);
        QVERIFY(std::isnan(exported[0].start));
    }

    void pedalCarriesItsStateIntoTheRange()
    {
        const QList<PedalEvent> exported = MIDIExportRange::pedalEvents(
            {pedal("a", 0.2, 127), pedal("b", 0.8, 90), pedal("c", 1.0, 0), pedal("d", 3.0, 127), pedal("e", 3.1, 0)},
            1.0, 3.0);
        QCOMPARE(exported.size(), 3);
        // The last state before 1 s, value 90 from 0.8 s, is restated at time 0 under a new id,
        // ahead of the event that lies on the start itself.
        QCOMPARE(exported[0].time, 0.0);
        QCOMPARE(exported[0].value, 90);
        QCOMPARE(exported[0].id.size(), 36);
        QCOMPARE(exported[1], pedal("c", 0, 0));
        QCOMPARE(exported[2], pedal("d", 2.0, 127));
        // With no event before the range there is no state to carry, so nothing is added at 0.
        QCOMPARE(MIDIExportRange::pedalEvents({pedal("c", 1.5, 0)}, 1.0, 3.0), QList<PedalEvent>{pedal("c", 0.5, 0)});
    }

    void beats_data()
    {
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<Beats>("expected");
        QTest::newRow("shifted, both ends kept") << Beats{0.5, 1.0, 2.0, 3.0, 3.5} << Beats{0, 1.0, 2.0};
        QTest::newRow("near neighbours merged") << Beats{1.5, 1.5000005, 2.5} << Beats{0.5, 1.5};
        QTest::newRow("one beat is none") << Beats{0.5, 2.0} << Beats{};
    }

    void beats()
    {
        QFETCH(Beats, beats);
        QFETCH(Beats, expected);
        QCOMPARE(MIDIExportRange::beats(beats, 1.0, 3.0), expected);
    }

    void tempo()
    {
        // 60 / 0.1 s gives 600; the zero gap between the repeated beats does not distort it, and
        // the 20 to 400 limits checked below are not applied here.
        QCOMPARE(MIDIExportRange::tempoEstimate({0, 0.1, 0.2, 0.2}, 4, 99), 600.0);
        // A gap of 0.25 s in a meter of eighths makes a quarter 0.5 s long, hence 120. A single
        // beat has no gap, so the next line gets the fallback 99.
        QCOMPARE(MIDIExportRange::tempoEstimate({0, 0.25, 0.5}, 8, 99), 120.0);
        QCOMPARE(MIDIExportRange::tempoEstimate({1.0}, 4, 99), 99.0);
        QCOMPARE(MIDIExportRange::clampedSteadyBPM(1000), 400.0);
        QCOMPARE(MIDIExportRange::clampedSteadyBPM(5), 20.0);
        QCOMPARE(MIDIExportRange::clampedSteadyBPM(std::nan("")), 400.0);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("other extension") << "/m/take.midi" << "/m/take.mid";
        QTest::newRow("upper case kept") << "/m/Take.MID" << "/m/Take.MID";
        QTest::newRow("none") << "/m/take" << "/m/take.mid";
        QTest::newRow("dotted folder") << "/m.x/take" << "/m.x/take.mid";
    }

    void fileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(MIDIExportRange::midiFilePath(chosen), written);
    }
};

QTEST_GUILESS_MAIN(MIDIExportRangeTest)
#include "tst_midiexportrange.moc"
