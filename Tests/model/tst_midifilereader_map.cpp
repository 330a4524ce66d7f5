/*
 * Checks beat grids, event clean-up and default meters by calling ImportedMIDIMap on hand-built
 * lists, then checks the same results as MIDIFileReader gives them for MIDI files assembled byte
 * by byte. A slot whose name ends in _data fills a table, and the slot of the same name without
 * the suffix runs once per row. Musical positions are counted in quarter notes and expected times
 * in seconds.
 */
#include "MIDIFileBytes.h"
#include "model/ImportedMIDIMap.h"
#include "model/MIDIFileReader.h"

#include <QTest>

using namespace midibytes;
using Meters = QList<ImportedMIDIMeterEvent>;
using Tempos = QList<ImportedMIDITempoEvent>;
using Beats = QList<double>;
using BarStarts = QSet<int>;
Q_DECLARE_METATYPE(Meters)
Q_DECLARE_METATYPE(Tempos)
Q_DECLARE_METATYPE(BarStarts)

namespace {


// The second field is the event's time at 120 per minute, so meter(6, 3, 4) stands at 3 s. It fits
// only where no other tempo comes before the event; rows with one write the fields out.
ImportedMIDIMeterEvent meter(double beat, int numerator, int denominator)
{
    return {beat, beat / 2, numerator, denominator};
}

// Beats 0, 1, ..., last of the default 120 per minute, in seconds.
Beats halfSeconds(int last, double stepInBeats = 1)
{
    // The last position is included: halfSeconds(6, 0.5) gives 13 values, 0.25 s apart, ending at
    // 3 s. Each is computed from its index, so rounding errors do not add up.
    Beats beats;
    for (int i = 0; i * stepInBeats <= last; ++i)
        beats.append(i * stepInBeats * 0.5);
    return beats;
}

// The first argument of message is a delta from the previous event, so what is appended here
// counts from endTick: 1440 after noteThrough(960) lands on tick 2400, beat 5 at 480 ticks.
QByteArray noteThrough(quint32 endTick) { return message(0, {0x90, 60, 100}) + message(endTick, {0x80, 60, 0}); }

} // namespace

class ImportedMIDIMapTest : public QObject {
    Q_OBJECT

private slots:
    void makesBeatGrid_data()
    {
        // "through" is in quarter notes, but "barStarts" holds indices into "beats". In 6/8 the
        // grid steps by eighths, so indices 0, 6 and 12 are quarter notes 0, 3 and 6.
        QTest::addColumn<Meters>("meters");
        QTest::addColumn<double>("through");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<BarStarts>("barStarts");

        QTest::newRow("4/4 through beat 8") << Meters{meter(0, 4, 4)} << 8.0 << halfSeconds(8) << BarStarts{0, 4, 8};
        QTest::newRow("6/8 through beat 6") << Meters{meter(0, 6, 8)} << 6.0 << halfSeconds(6, 0.5)
                                            << BarStarts{0, 6, 12};
        // The change at beat 6 cuts the second 4/4 bar to two beats, and bars are counted afresh
        // from there: 6, 9, 12.
        QTest::newRow("3/4 inside a 4/4 bar") << Meters{meter(0, 4, 4), meter(6, 3, 4)} << 12.0 << halfSeconds(12)
                                              << BarStarts{0, 4, 6, 9, 12};
        // The grid reaches the last meter event at beat 3 although only beat 1 was asked for.
        QTest::newRow("last meter after the end beat") << Meters{meter(0, 2, 4), meter(3, 2, 4)} << 1.0
                                                       << halfSeconds(3) << BarStarts{0, 2, 3};
        QTest::newRow("2/2 half-note beats") << Meters{meter(0, 2, 2)} << 8.0 << halfSeconds(8, 2)
                                             << BarStarts{0, 2, 4};
        // Without meters the grid is empty but still has a value; the missing value is kept for
        // grids over the cap.
        QTest::newRow("no meter events") << Meters{} << 8.0 << Beats{} << BarStarts{};
    }

    void makesBeatGrid()
    {
        QFETCH(Meters, meters);
        QFETCH(double, through);
        QFETCH(Beats, beats);
        const std::optional<ImportedMIDIBeatGrid> grid = ImportedMIDIMap::makeBeatGrid(MIDITempoMap(), meters, through);
        QVERIFY(grid.has_value());
        // Returns from the slot on a mismatch, which keeps the indexing below in range.
        QCOMPARE(grid->beats.size(), beats.size());
        for (qsizetype i = 0; i < beats.size(); ++i)
            QVERIFY2(std::abs(grid->beats[i] - beats[i]) < tolerance, qPrintable(QString::number(i)));
        QTEST(grid->barStarts, "barStarts");
    }

    void capsTheBeatGrid()
    {
        // 1/32768: 8192 beats per quarter note.
        const qsizetype cap = ImportedMIDIMap::maximumBeatGridPositions;
        // Both ends count, so (cap - 1) / 8192 quarter notes give exactly cap positions. Dividing
        // by a power of two is exact, so rounding cannot move the limit.
        const double fitting = double(cap - 1) / 8192;
        QVERIFY(ImportedMIDIMap::makeBeatGrid(MIDITempoMap(), {meter(0, 1, 32768)}, fitting).has_value());
        QVERIFY(!ImportedMIDIMap::makeBeatGrid(MIDITempoMap(), {meter(0, 1, 32768)}, fitting + 1).has_value());
        QVERIFY(!ImportedMIDIMap::makeBeatGrid(MIDITempoMap(), {meter(0, 4, 4)}, 1e300).has_value());
    }

    void beatsCloserThanAMicrosecondMerge()
    {
        // From beat 1 a quarter note lasts 0.1 µs, so every later position lies
        // within 1 µs of the beat at beat 1.
        using Kind = MIDITempoTrackEvent::Kind;
        // In 4/8 the positions at quarter notes 0, 0.5 and 1 fall on 0, 0.25 and 0.5 s. The ten
        // after them, up to 6, add only 0.5 µs in all and merge into the third. Their bar starts
        // vanish with them, leaving index 0 alone.
        const MIDITempoMap map({{0, Kind::tempo, 120}, {1, Kind::tempo, 6e8}});
        const std::optional<ImportedMIDIBeatGrid> grid = ImportedMIDIMap::makeBeatGrid(map, {meter(0, 4, 8)}, 6);
        QVERIFY(grid.has_value());
        QCOMPARE(grid->beats.size(), 3);
        QCOMPARE(grid->barStarts, (BarStarts{0}));
    }

    void deduplicatesMeter_data()
    {
        QTest::addColumn<Meters>("meters");
        QTest::addColumn<Meters>("expected");
        QTest::newRow("later of one beat wins") << Meters{meter(0, 4, 4), meter(4, 3, 4), meter(4, 6, 8)}
                                                << Meters{meter(0, 4, 4), meter(4, 6, 8)};
        QTest::newRow("repeat dropped") << Meters{meter(0, 3, 4), meter(6, 3, 4)} << Meters{meter(0, 3, 4)};
        QTest::newRow("sorted by beat") << Meters{meter(8, 2, 4), meter(0, 3, 4)}
                                        << Meters{meter(0, 3, 4), meter(8, 2, 4)};
        // The surviving event keeps its own beat, 2.0000005; it is not moved to the beat of the
        // one it replaces.
        QTest::newRow("within 1e-6 counts as one beat") << Meters{meter(2, 3, 4), meter(2.0000005, 5, 4)}
                                                        << Meters{meter(2.0000005, 5, 4)};
    }

    void deduplicatesMeter()
    {
        QFETCH(Meters, meters);
        QTEST(ImportedMIDIMap::deduplicateMeter(meters), "expected");
    }

    void deduplicatesTempo()
    {
        // Unlike a repeated meter, a repeated tempo stays: 100 at beat 8 is kept although 100
        // already applies from beat 4.
        const Tempos tempos{{4, 2, 90}, {0, 0, 120}, {4.0000001, 2, 100}, {8, 4, 100}};
        QCOMPARE(ImportedMIDIMap::deduplicateTempo(tempos), (Tempos{{0, 0, 120}, {4.0000001, 2, 100}, {8, 4, 100}}));
    }

    void addsDefaultMeter_data()
    {
        QTest::addColumn<Meters>("meters");
        QTest::addColumn<Meters>("expected");
        QTest::newRow("none") << Meters{} << Meters{{0, 0, 4, 4}};
        QTest::newRow("first at beat 4") << Meters{meter(4, 4, 4)} << Meters{{0, 0, 4, 4}, meter(4, 4, 4)};
        // The limit itself still counts as beat 0, so no 4/4 is put in front.
        QTest::newRow("first within 1e-6 of 0") << Meters{meter(0.000001, 3, 4)} << Meters{meter(0.000001, 3, 4)};
    }

    void addsDefaultMeter()
    {
        QFETCH(Meters, meters);
        QTEST(ImportedMIDIMap::withDefaultMeter(meters), "expected");
    }

    // Time signatures and tempos as the file's bytes give them.
    void readsTempoTrack_data()
    {
        QTest::addColumn<QByteArray>("events");
        QTest::addColumn<Meters>("meters");
        QTest::addColumn<Tempos>("tempos");

        // The denominator is a power of two whose exponent stops at 15, and 2^15 is 32768.
        QTest::newRow("numerator 0 reads as 1, denominator power 20 as 32768")
            << timeSignature(0, 0, 20) << Meters{{0, 0, 1, 32768}} << Tempos{};
        QTest::newRow("time signature of three bytes ignored")
            << meta(0, 0x58, raw({3, 2, 24})) << Meters{{0, 0, 4, 4}} << Tempos{};
        QTest::newRow("only 4/4 at beat 4 gives two 4/4 events")
            << timeSignature(1920, 4, 2) << Meters{{0, 0, 4, 4}, {4, 2, 4, 4}} << Tempos{};
        // With the zero tempo gone, the default 120 holds up to tick 480, which puts the next
        // tempo at 0.5 s.
        QTest::newRow("tempo of 0 dropped")
            << tempo(0, 0) + tempo(480, 1000000) << Meters{{0, 0, 4, 4}} << Tempos{{1, 0.5, 60}};
        QTest::newRow("tempo of two bytes ignored")
            << meta(0, 0x51, raw({0x07, 0xA1})) << Meters{{0, 0, 4, 4}} << Tempos{};
        // 250000 µs per quarter note is 240 per minute, so beat 1 comes at 0.25 s.
        QTest::newRow("two tempos at one tick keep the later")
            << tempo(0, 1000000) + tempo(0, 250000) + tempo(480, 500000) << Meters{{0, 0, 4, 4}}
            << Tempos{{0, 0, 240}, {1, 0.25, 120}};
        QTest::newRow("meter change times follow the tempo")
            << tempo(0, 1000000) + timeSignature(960, 3, 3) << Meters{{0, 0, 4, 4}, {2, 2, 3, 8}}
            << Tempos{{0, 0, 60}};
    }

    void readsTempoTrack()
    {
        QFETCH(QByteArray, events);
        QFETCH(Meters, meters);
        QFETCH(Tempos, tempos);
        const MIDIFileReader::Result result = readOrFail(singleTrack(events));
        QCOMPARE(result.meterEvents, meters);
        QCOMPARE(result.tempoEvents, tempos);
    }

    void tempoAndMeterOfAnyTrack()
    {
        // Format 1 with the time signature and a tempo in the second track.
        const MIDIFileReader::Result result = readOrFail(
            file(1, 480, {track(noteThrough(480 * 8)), track(timeSignature(0, 3, 2) + tempo(480 * 3, 1000000))}));
        QCOMPARE(result.meterEvents, (Meters{{0, 0, 3, 4}}));
        QCOMPARE(result.tempoEvents, (Tempos{{3, 1.5, 60}}));
        QCOMPARE(result.barStarts, (BarStarts{0, 3, 6}));
        QCOMPARE(result.beats.size(), 9);
        // Three beats of 0.5 s and five of 1 s make 6.5 s.
        QVERIFY(std::abs(result.beats.last() - 6.5) < tolerance);
        QVERIFY(std::abs(result.notes[0].end - 6.5) < tolerance);
    }

    void gridRunsToTheLatestEvent()
    {
        // A controller at beat 5 lies beyond the last note end at beat 2.
        const MIDIFileReader::Result result =
            readOrFail(singleTrack(noteThrough(960) + message(1440, {0xB0, 7, 100})));
        QCOMPARE(result.beats, halfSeconds(5));
        QCOMPARE(result.barStarts, (BarStarts{0, 4}));
        QVERIFY(std::abs(result.duration() - 2.5) < tolerance);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_GUILESS_MAIN(ImportedMIDIMapTest)
#include "tst_midifilereader_map.moc"
