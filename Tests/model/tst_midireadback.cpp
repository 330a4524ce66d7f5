// Every file in the table is written by the writer and read back by an
// independent reader (mido, run by Debian's Python): a file mido refuses fails.
#include "model/EditedMIDIWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

using ExportNotes = QList<MIDIExportNote>;
using Pedal = QList<PedalEvent>;
using Beats = QList<double>;
Q_DECLARE_METATYPE(ExportNotes)
Q_DECLARE_METATYPE(Pedal)

namespace {

constexpr double timingTolerance = 0.002; // seconds: a tick or two at usual tempos
// A tempo event stores 24 bits, so the slowest tempo it can hold is about 16.78 s per quarter
// note, or 3.58 per minute.
constexpr int largestTempo = 0xFFFFFF;    // microseconds per quarter note

// Gives the value the tests expect in a tempo event. At 131 per minute 458015.27 becomes 458015;
// at 2 per minute 30,000,000 is cut to 16,777,215. Clamping comes before the cast, so the
// conversion stays in int's range.
int writtenTempo(double microsecondsPerQuarter)
{
    return static_cast<int>(std::clamp<double>(std::round(microsecondsPerQuarter), 1, largestTempo));
}

// Velocity comes last here, though not in the struct, so that rows can give bends and leave the
// velocity at 90.
MIDIExportNote note(double start, double end, int pitch, QList<PitchBendPoint> bends = {}, int velocity = 90)
{
    return {start, end, pitch, velocity, bends};
}

PedalEvent pedal(double time, int value)
{
    return {QStringLiteral("P"), time, value};
}

// Gives one beat more than there are intervals: beatsFrom(1.0, {0.4, 0.4}) is 1.0, 1.4, 1.8.
Beats beatsFrom(double first, QList<double> intervals)
{
    Beats beats{first};
    for (double interval : intervals)
        beats.append(beats.back() + interval);
    return beats;
}

// Audio time of the file's tick 0: one beat of lead-in before a first beat later than 0.01 s.
double fileOrigin(const Beats &beats)
{
    // A single beat has no interval to take a tempo from, so file time and audio time then
    // coincide.
    if (beats.size() < 2)
        return 0;
    // Beats at 1.0 and 1.4 put tick 0 at 0.6 s, so a note at 0.7 s is expected 0.1 s into the
    // file. The origin can be negative: beats at 0.2 and 0.8 give -0.4. The 0.01 s limit has to
    // agree with the one used to count tempo events in the test.
    return beats[0] > 0.01 ? beats[0] - (beats[1] - beats[0]) : beats[0];
}

// Sets failure only when it returns nothing. A Python that cannot be started, a run over 30 s, a
// crash and a non-zero exit code all count as refusal, so the tests fail rather than skip where
// Python or mido is absent.
std::optional<QJsonObject> readWithMido(const QString &path, QString *failure)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SCORELOOM_TEST_DATA "/midi_readback.py"), path});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *failure = QStringLiteral("mido refused the file: %1 %2")
                       .arg(python.errorString(), QString::fromUtf8(python.readAllStandardError()));
        return std::nullopt;
    }
    // Output that is not a JSON object yields an empty one. Its "type" then reads as 0, which the
    // test accepts, but "ticks_per_beat" also reads as 0 and fails against 480.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// What a player hears of the notes: a plain note still sounding when another
// of its pitch starts ends there (bent notes have channels of their own).
ExportNotes heardNotes(ExportNotes notes)
{
    // The test compares notes by index, so this order, by start and then by pitch, must be the
    // order in which the script lists them.
    std::stable_sort(notes.begin(), notes.end(), [](const MIDIExportNote &l, const MIDIExportNote &r) {
        return l.start != r.start ? l.start < r.start : l.pitch < r.pitch;
    });
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!notes[i].pitchBends.isEmpty())
            continue;
        // Starts are sorted, so the search can stop at the first note that begins at or after this
        // one's end. Only ends are changed, which leaves the order intact.
        for (qsizetype j = i + 1; j < notes.size() && notes[j].start < notes[i].end; ++j) {
            // The first match is the earliest restart. For pitch 60 with notes 0-2, 0.5-1, 1.5-3
            // and 1.6-1.7, the first ends at 0.5 and the third at 1.6; the others keep their ends.
            if (notes[j].pitch == notes[i].pitch && notes[j].pitchBends.isEmpty()) {
                notes[i].end = notes[j].start;
                break;
            }
        }
    }
    return notes;
}

// Random notes over a minute, plain and bent, on a 10 ms lattice so that no
// two of one pitch share a tick. Every bend curve starts centred; many end
// bent just before their note off.
ExportNotes randomNotes(QRandomGenerator &random, int count, int pitches, int bentPercent)
{
    ExportNotes notes;
    // Two plain notes with one pitch and one start would leave the first with no length in
    // heardNotes, and the test wants every note off after its note on.
    QSet<QPair<int, int>> taken; // pitch and start slot
    // Repeated slots are drawn again, so count must stay well below pitches × 6000 or the loop
    // slows down and finally never ends. The tightest use takes 300 of 36,000.
    while (notes.size() < count) {
        const int pitch = 40 + random.bounded(pitches);
        const int slot = random.bounded(6000);
        if (taken.contains({pitch, slot}))
            continue;
        taken.insert({pitch, slot});
        const double start = 0.5 + 0.01 * slot;
        // Lengths run from 0.05 to 1.04 s, so notes of one pitch may overlap; heardNotes accounts
        // for that.
        const double length = 0.05 + 0.01 * random.bounded(100);
        QList<PitchBendPoint> bends;
        if (random.bounded(100) < bentPercent)
            bends = {{0, 0}, {random.bounded(0.9), random.bounded(6.0) - 3}, {0.99 + random.bounded(0.01), 2}};
        notes.append(note(start, start + length, pitch, bends, 1 + random.bounded(126)));
    }
    return notes;
}

} // namespace

class MIDIReadbackTest : public QObject {
    Q_OBJECT

private slots:
    void midoReadsWhatWasWritten_data()
    {
        // Empty "beats" means a steady "bpm". With "checkTiming" off, a row is still written, read
        // and checked for its structure and counts, but not note by note.
        QTest::addColumn<ExportNotes>("notes");
        QTest::addColumn<Pedal>("pedal");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<bool>("percussion");
        QTest::addColumn<bool>("checkTiming");

        // Velocity 300 is expected back as 127.
        QTest::newRow("steady tempo with pedal")
            << ExportNotes{note(0, 0.5, 60), note(0.25, 1.0, 64), note(1.5, 2.25, 67, {}, 300)}
            << Pedal{pedal(0.1, 127), pedal(1.2, 0)} << 120.0 << Beats{} << 4 << 4 << false << true;
        QTest::newRow("accelerating beats from 0")
            << ExportNotes{note(0, 0.5, 60), note(0.6, 1.0, 62), note(1.3, 1.6, 64), note(1.85, 2.4, 65)} << Pedal{}
            << 110.0 << beatsFrom(0, {0.6, 0.5, 0.4, 0.35, 0.3}) << 4 << 4 << false << true;
        QTest::newRow("lead-in at the first interval's tempo")
            << ExportNotes{note(0.7, 0.9, 60), note(0.9, 1.1, 62), note(1.2, 1.5, 64), note(2.0, 2.6, 65),
                           note(3.0, 3.5, 67)}
            << Pedal{pedal(0.8, 100)} << 100.0 << beatsFrom(1.0, {0.4, 0.4, 0.45, 0.5}) << 3 << 4 << false << true;
        // The beats here are eighths, so the last interval of 0.24 s must be written as 480000 µs
        // per quarter note.
        QTest::newRow("six-eight")
            << ExportNotes{note(0.1, 0.3, 70), note(0.5, 0.9, 72)} << Pedal{} << 120.0
            << beatsFrom(0.3, {0.25, 0.25, 0.26, 0.24}) << 6 << 8 << false << true;
        QTest::newRow("overlapping bent voices with pedal")
            << ExportNotes{note(0.2, 1.0, 60, {{0, 0}, {0.5, 1.5}}), note(0.4, 1.2, 64, {{0.3, -12.2}}),
                           note(0.5, 0.9, 67), note(1.0, 1.8, 71, {{0.1, 0.5}, {0.9, 127.5}})}
            << Pedal{pedal(0.8, 127), pedal(1.5, 0)} << 96.0 << beatsFrom(0.2, {0.6, 0.62, 0.61}) << 4 << 4 << false
            << true;
        QTest::newRow("percussion") << ExportNotes{note(0, 0.1, 36), note(0.5, 0.6, 38), note(0.5, 0.55, 42)}
                                    << Pedal{pedal(0.2, 127)} << 120.0 << Beats{} << 4 << 4 << true << true;
        // A tick lasts about 1.04 ms here, longer than the second and third notes. The first note
        // ends before the file's origin at 1.5 s, so both its times become 0. Each must still have
        // its note off at least one tick after its note on.
        QTest::newRow("shorter than a tick, and before the lead-in")
            << ExportNotes{note(0.1, 0.3, 50), note(2.5, 2.5004, 60), note(2.7, 2.7002, 62, {{0.5, 1}})} << Pedal{}
            << 120.0 << beatsFrom(2.0, {0.5, 0.5}) << 4 << 4 << false << true;
        // Equal beats give intervals of zero, and the pedal times are not a number or far out of
        // range. The meter is expected as 255 over 1, and the file must still hold all three pedal
        // events.
        QTest::newRow("equal neighbours and pedal times out of range")
            << ExportNotes{note(0.2, 0.4, 60), note(1.5, 1.7, 62)}
            << Pedal{pedal(std::nan(""), 127), pedal(1e300, 0), pedal(-1e300, 64)} << 120.0
            << Beats{0.5, 0.5, 1.0, 1.0} << 300 << 0 << false << false;

        ExportNotes dense;
        Pedal densePedal;
        // The fixed seed makes every run use the same notes. The generator is shared by the rows
        // below, so adding or removing a draw changes all random rows that come after it.
        QRandomGenerator random(20240611);
        const Beats denseBeats = [&] {
            QList<double> intervals;
            for (int i = 0; i < 120; ++i)
                intervals.append(0.45 + random.bounded(0.1));
            return beatsFrom(0.8, intervals);
        }();
        for (int i = 0; i < 400; ++i) {
            // Notes of one pitch never overlap, so that mido's pairing of note offs is unambiguous.
            const double start = 0.5 + i * 0.14 + random.bounded(0.1);
            QList<PitchBendPoint> bends;
            if (i % 10 == 0)
                bends = {{0, 0}, {0.5, random.bounded(4.0) - 2}};
            // A pitch comes back after 60 notes, about 8.4 s later, while no note lasts longer
            // than 0.45 s.
            dense.append(note(start, start + 0.05 + random.bounded(0.4), 30 + i % 60, bends,
                              1 + random.bounded(126)));
        }
        for (int i = 0; i < 40; ++i)
            densePedal.append(pedal(i * 1.4, i % 2 ? 0 : 127));
        QTest::newRow("dense, on a jittered beat map")
            << dense << densePedal << 123.0 << denseBeats << 4 << 4 << false << true;

        // The bend comes 0.25 ms before the note off, less than a tick. If the channel were not
        // centred again afterwards, the plain note could start out of tune, which "bent_note_ons"
        // would show.
        QTest::newRow("a bend just before the note off, then a plain note on its channel")
            << ExportNotes{note(1.0, 1.5, 60, {{0, 0}, {0.9995, 2}}), note(2.0, 2.5, 60)} << Pedal{} << 120.0
            << Beats{} << 4 << 4 << false << true;
        // The pedal goes down at 1, 5, ... 57 s and up one second later, across the whole minute
        // of random notes.
        Pedal sparsePedal;
        for (int i = 0; i < 15; ++i)
            sparsePedal << pedal(i * 4.0 + 1, 127) << pedal(i * 4.0 + 2, 0);
        QTest::newRow("random bent notes with pedal")
            << randomNotes(random, 300, 40, 40) << sparsePedal << 117.0 << Beats{} << 4 << 4 << false << true;
        QTest::newRow("random bent notes on a beat map")
            << randomNotes(random, 300, 40, 40) << Pedal{} << 100.0 << denseBeats << 4 << 4 << false << true;
        QTest::newRow("plain notes of one pitch overlapping")
            << ExportNotes{note(0, 2.0, 60), note(0.5, 1.0, 60), note(0.7, 0.8, 62), note(1.5, 3.0, 60),
                           note(1.6, 1.7, 60)}
            << Pedal{pedal(0.2, 127)} << 120.0 << Beats{} << 4 << 4 << false << true;
        // Six pitches share 300 notes, about 50 each within a minute, so overlaps of one pitch are
        // frequent.
        QTest::newRow("random overlapping notes of few pitches")
            << randomNotes(random, 300, 6, 10) << Pedal{} << 131.0 << denseBeats << 4 << 4 << false << true;
        QTest::newRow("overlapping percussion")
            << ExportNotes{note(0, 1.0, 36), note(0.25, 0.5, 36), note(0.3, 0.4, 42)} << Pedal{} << 120.0 << Beats{}
            << 4 << 4 << true << true;
        // The tempo is cut to the largest value, yet notes must keep their times in seconds. The
        // note at 10 s therefore belongs near tick 286, not at tick 160 as 2 per minute would
        // give.
        QTest::newRow("steady 2 BPM, beyond the largest tempo")
            << ExportNotes{note(10, 12, 60), note(40, 41, 62)} << Pedal{pedal(20, 127)} << 2.0 << Beats{} << 4 << 4
            << false << true;
        // At the largest tempo 20 s take about 572 ticks, so a beat no longer spans the usual 480.
        // The lead-in is 20 s too, which puts the origin at -19.5 s and the first note 29.5 s into
        // the file.
        QTest::newRow("beats 20 s apart, beyond the largest tempo")
            << ExportNotes{note(10, 12, 60), note(30, 31, 62), note(45, 46, 64)} << Pedal{} << 120.0
            << Beats{0.5, 20.5, 40.5} << 4 << 4 << false << true;
    }

    void midoReadsWhatWasWritten()
    {
        QFETCH(ExportNotes, notes);
        QFETCH(Pedal, pedal);
        QFETCH(double, bpm);
        QFETCH(Beats, beats);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(bool, percussion);
        QFETCH(bool, checkTiming);

        // The directory and the file in it are removed when the slot returns, also when a failed
        // check returns early.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("readback.mid"));
        // An empty result means success; otherwise it carries the message shown below.
        const auto error = EditedMIDIWriter::write(path, notes, pedal, bpm, beats, numerator, denominator, percussion,
                                                   std::nullopt, 0);
        QVERIFY2(!error, error ? qPrintable(error->message) : "");

        QString failure;
        const std::optional<QJsonObject> read = readWithMido(path, &failure);
        QVERIFY2(read, qPrintable(failure));
        QCOMPARE(read->value("type").toInt(), 0);
        QCOMPARE(read->value("ticks_per_beat").toInt(), 480);
        QCOMPARE(read->value("tracks").toInt(), 1);
        QCOMPARE(read->value("track_names").toArray(), QJsonArray{QStringLiteral("SCORELOOM Edited MIDI")});
        QCOMPARE(read->value("hanging_notes").toInt(), 0);
        QCOMPARE(read->value("stray_note_offs").toInt(), 0);
        QCOMPARE(read->value("retriggered_notes").toInt(), 0);
        // The table's bend curves start centred, so no note may begin on a bent channel.
        QCOMPARE(read->value("bent_note_ons").toInt(), 0);
        QCOMPARE(read->value("bent_channels_at_end").toInt(), 0);

        const int beatDenominator = std::max(1, denominator);
        const QJsonArray meter = read->value("time_signatures").toArray();
        QCOMPARE(meter.size(), 1);
        QCOMPARE(meter[0].toArray()[0].toInt(), 0);
        QCOMPARE(meter[0].toArray()[1].toInt(), std::clamp(numerator, 1, 255));
        QCOMPARE(meter[0].toArray()[2].toInt(), beatDenominator);

        const QJsonArray tempos = read->value("tempos").toArray();
        // Each interval between beats has a tempo event, and so does the lead-in. Beats at 1.0,
        // 1.4, 1.8, 2.25 and 2.75 give 4 + 1, and the opening tempo makes 6.
        const qsizetype mapEvents = beats.size() >= 2 ? beats.size() - 1 + (beats[0] > 0.01 ? 1 : 0) : 0;
        QCOMPARE(tempos.size(), 1 + mapEvents);
        // The first event follows from "bpm" even where a beat map sets the tempos after it.
        QCOMPARE(tempos[0].toArray()[1].toInt(), writtenTempo(60'000'000 / bpm));
        // Note times are rounded to ticks, and ticks are longest at the slowest tempo, so the
        // largest value sets the tolerance. At 16,777,215 µs half a tick is about 17.5 ms.
        int slowest = 0;
        for (const QJsonValue &tempo : tempos)
            slowest = std::max(slowest, tempo.toArray()[1].toInt());
        if (beats.size() >= 2 && checkTiming) {
            const double lastInterval = beats.back() - beats[beats.size() - 2];
            // A tempo event counts quarter notes while intervals are between beats, hence the
            // factor denominator / 4: 2 for eighths.
            QCOMPARE(tempos.last().toArray()[1].toInt(), writtenTempo(lastInterval * 1e6 * beatDenominator / 4));
        }
        // Half a tick at the slowest tempo written, and never less than the usual tolerance.
        const double tolerance = std::max(timingTolerance, slowest / 1e6 / 480 * 0.5 + 1e-6);

        const QJsonArray read_notes = read->value("notes").toArray();
        // Has to hold before the loop below, which indexes both lists with one counter.
        QCOMPARE(read_notes.size(), notes.size());
        const bool anyBent = std::any_of(notes.begin(), notes.end(), [](const auto &n) { return !n.pitchBends.isEmpty(); });
        QCOMPARE(read->value("pitchwheels").toInt() > 0, anyBent);
        // A lower bound only: the file may hold more pedal events than were passed in.
        QVERIFY(read->value("pedal").toArray().size() >= pedal.size());
        if (!checkTiming)
            return;

        const ExportNotes expected = heardNotes(notes);
        const double origin = fileOrigin(beats);
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const QJsonArray got = read_notes[i].toArray(); // channel, pitch, velocity, on, off, on s, off s
            const MIDIExportNote &want = expected[i];
            const QString where = QStringLiteral("note %1 (%2 s)").arg(i).arg(want.start);
            QVERIFY2(got[1].toInt() == std::clamp(want.pitch, 0, 127), qPrintable(where));
            QVERIFY2(got[2].toInt() == std::clamp(want.velocity, 1, 127), qPrintable(where));
            // Channels are counted from 0, so 9 is General MIDI's percussion channel 10.
            if (percussion)
                QVERIFY2(got[0].toInt() == 9, qPrintable(where));
            QVERIFY2(got[4].toInt() > got[3].toInt(), qPrintable(where));
            // Whatever lies before the file's origin is expected at 0 s, since a file has no
            // negative time.
            QVERIFY2(std::abs(got[5].toDouble() - std::max(0.0, want.start - origin)) <= tolerance,
                     qPrintable(where + QStringLiteral(": note on at %1 s").arg(got[5].toDouble())));
            QVERIFY2(std::abs(got[6].toDouble() - std::max(0.0, want.end - origin)) <= tolerance,
                     qPrintable(where + QStringLiteral(": note off at %1 s").arg(got[6].toDouble())));
        }
    }
};

QTEST_GUILESS_MAIN(MIDIReadbackTest)
#include "tst_midireadback.moc"
