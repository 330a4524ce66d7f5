/*
 * Writes notes, pedal events and beats to a temporary MIDI file with EditedMIDIWriter, reads the
 * file back with MIDIFileReader and compares the two. Qt Test calls the test slot once for each
 * row of the data function, and a row holds a full set of inputs. The slot checks that the write
 * succeeded before it reads, and that the outcome holds a result before it takes one out. Times
 * are compared with a tolerance because the file stores whole ticks, while pitch, velocity, pedal
 * values and meter must match exactly.
 */
#include "model/EditedMIDIWriter.h"
#include "model/MIDIFileReader.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using Doubles = QList<double>;
using Notes = QList<MIDIExportNote>;
using Pedals = QList<PedalEvent>;

namespace {

// Notes 0.1 s long every 0.01 s, each with an eight-point bend curve: about
// seventeen written events a note.
Notes bentFlood(int count)
{
    Notes notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<PitchBendPoint> bends;
        for (int p = 0; p < 8; ++p)
            bends.append({p / 8.0, std::sin(i + p) * 1.5});
        // A pitch returns after 40 notes, which is 0.4 s, so a 0.1 s note has ended before its
        // pitch starts again. About ten notes with different curves sound at any moment.
        notes.append({i * 0.01, i * 0.01 + 0.1, 40 + i % 40, 30 + i % 90, bends});
    }
    return notes;
}

} // namespace

// What the writer puts in a file, the reader must give back: the same notes,
// bends, pedal, beats and meter, to within the rounding of one tick.
class MIDIRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void readsBackWhatWasWritten_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<Pedals>("pedals");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<Doubles>("beats");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");

        const Notes plain{{0.0, 0.5, 60, 100, {}}, {0.5, 1.25, 64, 80, {}}, {0.5, 2.0, 67, 1, {}},
                          {1.75, 1.9, 72, 127, {}}};
        QTest::newRow("steady tempo") << plain << Pedals{} << 96.0 << Doubles{} << 4 << 4;
        QTest::newRow("steady 3/4 with pedal")
            << plain << Pedals{{"a", 0.25, 127}, {"b", 1.0, 0}, {"c", 1.5, 90}} << 120.0 << Doubles{} << 3 << 4;
        QTest::newRow("variable tempo from beats")
            << plain << Pedals{} << 110.0 << Doubles{0.0, 0.5, 1.02, 1.6, 2.1, 2.55, 3.0} << 4 << 4;
        QTest::newRow("6/8 meter") << plain << Pedals{} << 90.0 << Doubles{0.0, 0.4, 0.8, 1.2, 1.6, 2.0, 2.4} << 6 << 8;
        // The second note starts and ends inside the first and has another curve, so the bends of
        // two notes sounding together must not mix.
        QTest::newRow("bent notes")
            << Notes{{0.0, 1.0, 62, 90, {{0, 0}, {0.5, 1.5}, {0.75, -2}}}, {0.2, 0.8, 50, 70, {{0, 0.5}}}}
            << Pedals{} << 120.0 << Doubles{} << 4 << 4;
        QTest::newRow("70,000 bent notes, over a million events")
            << bentFlood(70'000) << Pedals{} << 120.0 << Doubles{} << 4 << 4;
    }

    void readsBackWhatWasWritten()
    {
        QFETCH(Notes, notes);
        QFETCH(Pedals, pedals);
        QFETCH(double, bpm);
        QFETCH(Doubles, beats);
        QFETCH(int, numerator);
        QFETCH(int, denominator);

        QTemporaryDir directory;
        const QString path = directory.filePath("round-trip.mid");
        // No grid is passed, so the times are not quantized and can be compared with the input.
        const auto error = EditedMIDIWriter::write(path, notes, pedals, bpm, beats, numerator, denominator, false,
                                                   std::nullopt, 0);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");
        const auto outcome = MIDIFileReader::read(path);
        QVERIFY(std::holds_alternative<MIDIFileReader::Result>(outcome));
        const auto &result = std::get<MIDIFileReader::Result>(outcome);

        // At 120 bpm a tick is 60 / 120 / 480 = 0.00104 s, which gives a tolerance of about 0.0021
        // s.
        const double tick = 60.0 / std::max(bpm, 60.0) / 480 * 2; // generous: the shortest tick here, twice
        Notes expected = notes;
        // The comparison below goes index by index, so the input is put in the order expected of
        // the reader: by start, then by pitch for notes that start together, such as 64 and 67 at
        // 0.5 s.
        std::stable_sort(expected.begin(), expected.end(), [](const MIDIExportNote &a, const MIDIExportNote &b) {
            return a.start < b.start || (a.start == b.start && a.pitch < b.pitch);
        });
        QCOMPARE(result.notes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const MIDINotePreview &read = result.notes[i];
            QCOMPARE(read.pitch, expected[i].pitch);
            QCOMPARE(read.velocity, expected[i].velocity);
            QVERIFY2(std::abs(read.start - expected[i].start) <= tick, qPrintable(QString::number(read.start)));
            QVERIFY2(std::abs(read.end - expected[i].end) <= tick, qPrintable(QString::number(read.end)));
            QCOMPARE(read.pitchBends.isEmpty(), expected[i].pitchBends.isEmpty());
            // The bend in force at each written point's position must come back.
            for (const PitchBendPoint &point : expected[i].pitchBends) {
                // A curve holds each value until the next point, and the bend is 0 before the
                // first one.
                double inForce = 0;
                for (const PitchBendPoint &readPoint : read.pitchBends) {
                    // Rounding to ticks can move a point slightly later than written. A 0.1 s note
                    // at 120 bpm spans 96 ticks, so half a tick is about 0.005 of the note, and
                    // the 0.01 allowed here covers it without reaching the next point, 0.125
                    // further on.
                    if (readPoint.position <= point.position + 0.01)
                        inForce = readPoint.semitones;
                }
                QVERIFY2(std::abs(inForce - point.semitones) < 0.01,
                         qPrintable(QString("%1 at %2").arg(inForce).arg(point.position)));
            }
        }

        QCOMPARE(result.pedalEvents.size(), pedals.size());
        for (qsizetype i = 0; i < pedals.size(); ++i) {
            QCOMPARE(result.pedalEvents[i].value, pedals[i].value);
            QVERIFY(std::abs(result.pedalEvents[i].time - pedals[i].time) <= tick);
        }

        QVERIFY(!result.meterEvents.isEmpty());
        QCOMPARE(result.meterEvents.first().numerator, numerator);
        QCOMPARE(result.meterEvents.first().denominator, denominator);
        if (beats.size() >= 2) {
            // Every written beat up to the last note lies on a beat of the imported
            // grid, which runs to the last event of the file.
            double lastEnd = 0;
            for (const MIDIExportNote &note : notes)
                lastEnd = std::max(lastEnd, note.end);
            for (double beat : beats) {
                // With the last note ending at 2.0 s, the beats at 2.1, 2.55 and 3.0 in the
                // variable tempo row are not looked for.
                if (beat > lastEnd)
                    continue;
                const auto nearest = std::min_element(result.beats.begin(), result.beats.end(),
                                                      [beat](double a, double b) {
                                                          return std::abs(a - beat) < std::abs(b - beat);
                                                      });
                QVERIFY(nearest != result.beats.end());
                QVERIFY2(std::abs(*nearest - beat) <= tick, qPrintable(QString::number(beat)));
            }
        } else {
            QVERIFY(!result.tempoEvents.isEmpty());
            // The file stores a whole number of microseconds a quarter note, so the tempo may
            // differ slightly from the one passed in.
            QVERIFY(std::abs(result.tempoEvents.first().bpm - bpm) < 0.01);
        }
    }
};

QTEST_GUILESS_MAIN(MIDIRoundTripTest)
#include "tst_midiroundtrip.moc"
