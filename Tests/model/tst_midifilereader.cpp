/*
 * Checks how Standard MIDI bytes become notes, pedal events, tempo and meter changes and beats, or
 * an error when they cannot be read. Three fixture files are compared with readings stored in
 * JSON; the other inputs are built byte by byte, so each case shows exactly what it depends on.
 * Ticks turn into seconds through the tempo in force: the single-track files use 480 ticks per
 * quarter at 120 per minute unless a tempo event changes it, so 960 ticks last 1 s. Bend curves
 * are then placed by their position within the note, from 0 to 1.
 */
#include "MIDIFileBytes.h"
#include "model/MIDIFileReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace midibytes;
using Curve = QList<PitchBendPoint>;
using Pedals = QList<PedalEvent>;
Q_DECLARE_METATYPE(Curve)
Q_DECLARE_METATYPE(Pedals)

namespace {


QJsonObject fixtureExpectations(const QString &name)
{
    QFile file(QStringLiteral(SCORELOOM_TEST_DATA "/midi_fixtures.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing midi_fixtures.json");
    // A name that is not in the file gives an empty object, so the comparison sees zero expected
    // notes instead of stopping here.
    return QJsonDocument::fromJson(file.readAll()).object().value(name).toObject();
}

// Channel 0 note-on and note-off.
QByteArray noteOn(quint32 delta, int key, int velocity = 100) { return message(delta, {0x90, key, velocity}); }
QByteArray noteOff(quint32 delta, int key) { return message(delta, {0x80, key, 0}); }
// The value has 14 bits, sent low seven first: 0 is full down, 8192 the centre, 16383 full up.
// Since the centre is 8192, full up reaches only 8191/8192 of the range, a factor that returns in
// the expected curves.
QByteArray bend(quint32 delta, int value, int channel = 0)
{
    return message(delta, {0xE0 | channel, value & 0x7F, value >> 7});
}
QByteArray control(quint32 delta, int controller, int value, int channel = 0)
{
    return message(delta, {0xB0 | channel, controller, value});
}

void compareCurves(const Curve &actual, const Curve &expected)
{
    // Sizes are compared first so that the loop never reads past the shorter list. A failed check
    // returns from this helper only: the test is marked as failed, but its own function carries
    // on.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QVERIFY2(std::abs(actual[i].position - expected[i].position) < tolerance, qPrintable(QString::number(i)));
        QVERIFY2(std::abs(actual[i].semitones - expected[i].semitones) < tolerance, qPrintable(QString::number(i)));
    }
}

} // namespace

class MIDIFileReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Files written by mido, compared with what mido itself reads from them.
    void matchesMidoReading_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("format 1, four tracks, tempo changes mid-bar") << "format1.mid";
        QTest::newRow("format 0, 6/8, two tempos") << "format0.mid";
        QTest::newRow("format 2, no tempo or meter") << "format2.mid";
    }

    void matchesMidoReading()
    {
        QFETCH(QString, name);
        const MIDIFileReader::Outcome outcome = MIDIFileReader::read(QStringLiteral(SCORELOOM_TEST_DATA "/") + name);
        QVERIFY(std::holds_alternative<MIDIFileReader::Result>(outcome));
        const auto &result = std::get<MIDIFileReader::Result>(outcome);
        const QJsonObject expected = fixtureExpectations(name);

        const QJsonArray notes = expected.value("notes").toArray();
        // Notes are compared row by row, so the order of the result matters as well as its
        // contents.
        QCOMPARE(result.notes.size(), notes.size());
        QSet<QString> ids;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QJsonObject note = notes[i].toObject();
            const MIDINotePreview &actual = result.notes[i];
            const QByteArray row = QByteArray::number(i);
            QVERIFY2(std::abs(actual.start - note.value("start").toDouble()) < tolerance, row);
            QVERIFY2(std::abs(actual.end - note.value("end").toDouble()) < tolerance, row);
            QCOMPARE(actual.pitch, note.value("pitch").toInt());
            QCOMPARE(actual.velocity, note.value("velocity").toInt());
            QCOMPARE(actual.annotationStatus, QStringLiteral("source_midi"));
            // The set drops repeats, so the size check after the loop fails if two notes share an
            // id.
            ids.insert(actual.id);
        }
        QCOMPARE(ids.size(), notes.size());

        const QJsonArray tempos = expected.value("tempo").toArray();
        // No default tempo is added here, unlike the meter below: the result must hold exactly as
        // many tempo events as the fixture lists.
        QCOMPARE(result.tempoEvents.size(), tempos.size());
        for (qsizetype i = 0; i < tempos.size(); ++i) {
            const QJsonObject tempo = tempos[i].toObject();
            QVERIFY(std::abs(result.tempoEvents[i].beat - tempo.value("beat").toDouble()) < tolerance);
            QVERIFY(std::abs(result.tempoEvents[i].time - tempo.value("time").toDouble()) < tolerance);
            QVERIFY(std::abs(result.tempoEvents[i].bpm - tempo.value("bpm").toDouble()) < tolerance);
        }

        QJsonArray meters = expected.value("meter").toArray();
        // A file without a time signature is read as 4/4 from beat 0, while the fixture lists only
        // what the file itself contains.
        if (meters.isEmpty())
            meters.append(QJsonObject{{"beat", 0}, {"time", 0}, {"numerator", 4}, {"denominator", 4}});
        QCOMPARE(result.meterEvents.size(), meters.size());
        for (qsizetype i = 0; i < meters.size(); ++i) {
            const QJsonObject meter = meters[i].toObject();
            QVERIFY(std::abs(result.meterEvents[i].beat - meter.value("beat").toDouble()) < tolerance);
            QVERIFY(std::abs(result.meterEvents[i].time - meter.value("time").toDouble()) < tolerance);
            QCOMPARE(result.meterEvents[i].numerator, meter.value("numerator").toInt());
            QCOMPARE(result.meterEvents[i].denominator, meter.value("denominator").toInt());
        }
    }

    void readsFormatOneFixtureInDetail()
    {
        const MIDIFileReader::Outcome outcome =
            MIDIFileReader::read(QStringLiteral(SCORELOOM_TEST_DATA "/format1.mid"));
        QVERIFY(std::holds_alternative<MIDIFileReader::Result>(outcome));
        const auto &result = std::get<MIDIFileReader::Result>(outcome);

        // The conductor and the pedal-only track give no notes.
        QCOMPARE(result.trackCount, 2);

        // Bend range 12 set through RPN 0, then bends at a quarter, half and
        // three quarters of the note; the other notes stay unbent.
        const auto bent = std::find_if(result.notes.cbegin(), result.notes.cend(),
                                       [](const MIDINotePreview &n) { return n.pitch == 50; });
        // This must hold before the iterator is used, as the end iterator cannot be dereferenced.
        QVERIFY(bent != result.notes.cend());
        // The point at 0 is the bend in force at the note's start, listed even when it is 0
        // because the curve moves later. Half of the range of 12 gives 6.
        compareCurves(bent->pitchBends, {{0, 0}, {0.25, 6}, {0.5, 12.0 * 8191 / 8192}, {0.75, 0}});
        for (const MIDINotePreview &note : result.notes)
            QVERIFY(note.pitch == 50 || note.pitchBends.isEmpty());

        // Controller 64 of channels 5 and 1; the second 0 repeats and is dropped.
        QCOMPARE(result.pedalEvents.size(), 3);
        QCOMPARE(result.pedalEvents[0].value, 100);
        QCOMPARE(result.pedalEvents[1].value, 127);
        QCOMPARE(result.pedalEvents[2].value, 0);
        QVERIFY(std::abs(result.pedalEvents[2].time - 2.388889708333333) < tolerance);

        // 4/4 from beat 0, 3/4 from beat 4, through the last note end at beat 7.5.
        const QList<double> beats{0, 0.5, 1.0833335, 1.7500005, 2.4166675, 3.0833345, 3.7500015, 4.283335};
        QCOMPARE(result.beats.size(), beats.size());
        for (qsizetype i = 0; i < beats.size(); ++i)
            QVERIFY2(std::abs(result.beats[i] - beats[i]) < tolerance, qPrintable(QString::number(i)));
        // These are indexes into the beat list: four beats of 4/4 fill 0 to 3, three of 3/4 fill 4
        // to 6, and the next bar begins at 7.
        QCOMPARE(result.barStarts, (QSet<int>{0, 4, 7}));
        QVERIFY(std::abs(result.duration() - 4.483335) < tolerance);
    }

    void readsNotes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<double>>("starts");
        QTest::addColumn<QList<double>>("ends");
        QTest::addColumn<QList<int>>("pitches");
        QTest::addColumn<QList<int>>("velocities");

        // 960 ticks put the note at 1 s. A note-off on the same tick would leave it with no
        // length, so its end is moved 0.001 s on.
        QTest::newRow("zero length at 1 s ends 1 ms later")
            << singleTrack(noteOn(960, 60) + noteOff(0, 60)) << QList<double>{1} << QList<double>{1.001}
            << QList<int>{60} << QList<int>{100};
        // The velocity kept is the 90 of the real note-on, not the 0 that ends it.
        QTest::newRow("note-on with velocity 0 ends the note")
            << singleTrack(noteOn(0, 60, 90) + noteOn(480, 60, 0)) << QList<double>{0} << QList<double>{0.5}
            << QList<int>{60} << QList<int>{90};
        // The first note-off, at 1 s, closes the note with velocity 10. Closing the newest first
        // would give 0 to 1.5 s and 0.5 to 1 s instead.
        QTest::newRow("overlapping notes of one key end oldest first")
            << singleTrack(noteOn(0, 60, 10) + noteOn(480, 60, 20) + noteOff(480, 60) + noteOff(480, 60))
            << QList<double>{0, 0.5} << QList<double>{1, 1.5} << QList<int>{60, 60} << QList<int>{10, 20};
        // The second argument puts the end of the track 960 ticks after the last event, which is
        // where the open note ends, at 1 s.
        QTest::newRow("note without note-off ends with its track")
            << singleTrack(noteOn(0, 64), 960) << QList<double>{0} << QList<double>{1} << QList<int>{64}
            << QList<int>{100};
        QTest::newRow("stray note-off is ignored")
            << singleTrack(noteOff(0, 61) + noteOn(0, 60) + noteOff(480, 60)) << QList<double>{0}
            << QList<double>{0.5} << QList<int>{60} << QList<int>{100};
        // The last message has no status byte. It is read as another 0x90 although a meta event
        // came between, and its velocity of 0 ends the note.
        QTest::newRow("running status after a meta event")
            << singleTrack(noteOn(0, 60) + meta(0, 0x01, "text") + message(480, {60, 0}))
            << QList<double>{0} << QList<double>{0.5} << QList<int>{60} << QList<int>{100};
        QTest::newRow("sorted by start, then pitch, across tracks")
            << file(1, 480, {track(noteOn(480, 67) + noteOff(480, 67)), track(noteOn(480, 64) + noteOff(480, 64)),
                             track(noteOn(0, 72) + noteOff(480, 72))})
            << QList<double>{0, 0.5, 0.5} << QList<double>{0.5, 1, 1} << QList<int>{72, 64, 67}
            << QList<int>{100, 100, 100};
        // The high byte 0xE7 is -25 as a signed number, for 25 frames per second, and the low byte
        // 0x28 is 40 ticks per frame. That makes 1000 ticks a second whatever the tempo event
        // says.
        QTest::newRow("SMPTE 25 fps × 40 ticks ignores tempo")
            << file(0, 0xE728, {track(tempo(0, 1000000) + noteOn(1000, 60) + noteOff(500, 60))})
            << QList<double>{1} << QList<double>{1.5} << QList<int>{60} << QList<int>{100};
        // At 250,000 µs per quarter, 480 ticks last 0.25 s. The tempo of 0 would make the note's
        // length vanish, so it is passed over and the note lasts another 0.25 s.
        QTest::newRow("tempo of 0 leaves the tempo in force")
            << singleTrack(tempo(0, 250000) + tempo(480, 0) + noteOn(0, 60) + noteOff(480, 60))
            << QList<double>{0.25} << QList<double>{0.5} << QList<int>{60} << QList<int>{100};
        // The header announces one track, and the skipped chunk does not count as that track.
        QTest::newRow("unknown chunk skipped")
            << header(1, 1, 480) + chunk("XFIH", "junk") + track(noteOn(0, 60) + noteOff(480, 60))
            << QList<double>{0} << QList<double>{0.5} << QList<int>{60} << QList<int>{100};
    }

    void readsNotes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<double>, starts);
        QFETCH(QList<double>, ends);
        QFETCH(QList<int>, pitches);
        QFETCH(QList<int>, velocities);
        const MIDIFileReader::Result result = readOrFail(bytes);
        QCOMPARE(result.notes.size(), starts.size());
        for (qsizetype i = 0; i < starts.size(); ++i) {
            QVERIFY2(std::abs(result.notes[i].start - starts[i]) < tolerance, qPrintable(QString::number(i)));
            QVERIFY2(std::abs(result.notes[i].end - ends[i]) < tolerance, qPrintable(QString::number(i)));
            QCOMPARE(result.notes[i].pitch, pitches[i]);
            QCOMPARE(result.notes[i].velocity, velocities[i]);
        }
    }

    void bendsFromAnotherTrackApply()
    {
        // Track 1 holds only controller data for the channel of track 0's note.
        const MIDIFileReader::Result result = readOrFail(file(1, 480, {
            track(noteOn(0, 60) + noteOff(960, 60)),
            track(bend(480, 16383)),
        }));
        // Only tracks that contain notes are counted, although the other one still takes effect.
        QCOMPARE(result.trackCount, 1);
        QCOMPARE(result.notes.size(), 1);
        // Tick 480 of 960 is position 0.5. Both tracks share one clock and channel 0, so the bend
        // reaches a note it is not stored with.
        compareCurves(result.notes[0].pitchBends, {{0, 0}, {0.5, 2.0 * 8191 / 8192}});
    }

    // The bend in force at a note's start, given by the set-up messages
    // before a full upward bend.
    void bendRange_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<double>("semitones");
        // The set-up is followed by bend value 16383, which is 8191 steps above the centre out of
        // 8192.
        const double full = 8191.0 / 8192;
        QTest::newRow("default range") << QByteArray() << 2 * full;
        QTest::newRow("RPN 0, data entry 12")
            << control(0, 101, 0) + control(0, 100, 0) + control(0, 6, 12) << 12 * full;
        // Data entry 38 replaces only the cents, so the default of 2 semitones stays: 2 + 50/100 =
        // 2.5.
        QTest::newRow("RPN 0, 50 cents") << control(0, 101, 0) + control(0, 100, 0) + control(0, 38, 50)
                                         << 2.5 * full;
        // Controllers 101 and 100 form one parameter number. With 0 and 1 they select fine tuning,
        // so the value 12 that follows must not be taken as a bend range.
        QTest::newRow("fine tuning selected: ignored")
            << control(0, 101, 0) + control(0, 100, 1) + control(0, 6, 12) << 2 * full;
        // Controller 99 begins the selection of a non-registered parameter, so the data entry
        // after it no longer belongs to the bend range.
        QTest::newRow("NRPN deselects RPN 0")
            << control(0, 101, 0) + control(0, 100, 0) + control(0, 99, 0) + control(0, 6, 12) << 2 * full;
        QTest::newRow("other channel's range") << control(0, 101, 0, 1) + control(0, 100, 0, 1)
                                                      + control(0, 6, 12, 1)
                                               << 2 * full;
    }

    void bendRange()
    {
        QFETCH(QByteArray, setup);
        QFETCH(double, semitones);
        // Everything up to the note-on falls on tick 0, so the order of the bytes alone puts the
        // range and the bend before the note. With no later change the curve has a single point.
        const MIDIFileReader::Result result = readOrFail(singleTrack(setup + bend(0, 16383) + noteOn(0, 60)
                                                                     + noteOff(480, 60)));
        QCOMPARE(result.notes.size(), 1);
        compareCurves(result.notes[0].pitchBends, {{0, semitones}});
    }

    void resetAllControllersReturnsBendToZero()
    {
        const MIDIFileReader::Result result =
            readOrFail(singleTrack(bend(0, 0) + noteOn(0, 60) + control(240, 121, 0) + noteOff(240, 60)));
        // Bend value 0 is full down, exactly -2 at the default range. Controller 121 at tick 240
        // of 480 brings the bend back to 0 in the middle of the note.
        compareCurves(result.notes[0].pitchBends, {{0, -2}, {0.5, 0}});
    }

    void flatCurveGivesNoBend_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no bend messages") << singleTrack(noteOn(0, 60) + noteOff(480, 60));
        // The bend messages are there but never leave the centre, and the curve is empty rather
        // than a row of zeros.
        QTest::newRow("centred bends") << singleTrack(bend(0, 8192) + noteOn(0, 60) + bend(240, 8192)
                                                      + noteOff(240, 60));
        QTest::newRow("bend on another channel") << singleTrack(noteOn(0, 60) + bend(240, 0, 3) + noteOff(240, 60));
        // The bend shares the tick of the note-off but comes after it in the file, so it no longer
        // belongs to the note.
        QTest::newRow("bend after the note") << singleTrack(noteOn(0, 60) + noteOff(480, 60) + bend(0, 0));
    }

    void flatCurveGivesNoBend()
    {
        QFETCH(QByteArray, bytes);
        const MIDIFileReader::Result result = readOrFail(bytes);
        QCOMPARE(result.notes.size(), 1);
        QVERIFY(result.notes[0].pitchBends.isEmpty());
    }

    // A bend a few microseconds after a note's start is its opening value while
    // it lies within the start's tolerance (1e-6 s, or about 1.9e-6 s from 16 s).
    void bendNearNoteStart_data()
    {
        QTest::addColumn<int>("startSeconds");
        QTest::addColumn<int>("halfMicroseconds");
        QTest::addColumn<bool>("opening");
        // The bend comes after the note-on in the file, yet at equal time it still counts as the
        // value the note opens with.
        QTest::newRow("same time") << 1 << 0 << true;
        QTest::newRow("0.5 µs after 1 s") << 1 << 1 << true;
        QTest::newRow("2 µs after 1 s") << 1 << 4 << false;
        // 1.5 µs lies past the fixed tolerance of 1 µs and is accepted only because the tolerance
        // has grown by 20 s.
        QTest::newRow("1.5 µs after 20 s") << 20 << 3 << true;
        QTest::newRow("2.5 µs after 20 s") << 20 << 5 << false;
    }

    void bendNearNoteStart()
    {
        QFETCH(int, startSeconds);
        QFETCH(int, halfMicroseconds);
        QFETCH(bool, opening);
        // 1000 ticks per quarter at 120 per minute: 0.5 ms per tick; from the
        // note's start 500 µs per quarter: 0.5 µs per tick for 100 ticks.
        const QByteArray bytes = file(0, 1000, {track(noteOn(quint32(2000 * startSeconds), 60) + tempo(0, 500)
                                                      + bend(quint32(halfMicroseconds), 16383)
                                                      + tempo(quint32(100 - halfMicroseconds), 500000)
                                                      + noteOff(1000, 60))});
        // The slow part puts the note at 2000 ticks per second. The short tempo then makes one
        // tick 0.5 µs, which gives the few microseconds needed, and after 100 such ticks the
        // normal tempo returns to give the note a length of about 0.5 s.
        const MIDIFileReader::Result result = readOrFail(bytes);
        QCOMPARE(result.notes.size(), 1);
        const Curve &curve = result.notes[0].pitchBends;
        // A bend taken as the opening value leaves one point at full bend. Otherwise the note
        // opens at 0 and the bend follows as a second point.
        QCOMPARE(curve.size(), opening ? 1 : 2);
        QVERIFY(std::abs(curve.last().semitones - 2.0 * 8191 / 8192) < tolerance);
        QCOMPARE(curve.first().semitones == 0, !opening);
    }

    void deduplicatesPedal_data()
    {
        QTest::addColumn<Pedals>("events");
        QTest::addColumn<Pedals>("expected");
        // Events a and b are 0.5 µs apart and the later one, b, survives. Event c repeats its
        // value 0 and is dropped, while d changes it and stays.
        QTest::newRow("near-equal times collapse, repeats drop")
            << Pedals{{"a", 2.0, 127}, {"b", 2.0000005, 0}, {"c", 3.0, 0}, {"d", 4.0, 127}}
            << Pedals{{"b", 2.0000005, 0}, {"d", 4.0, 127}};
        // Sorting has to keep a before c at the equal time 5 s, since the later of the two wins.
        // Event c takes the place of a and stays, even though its value equals that of b before
        // it.
        QTest::newRow("sorted by time, stable")
            << Pedals{{"a", 5.0, 0}, {"b", 1.0, 127}, {"c", 5.0, 127}} << Pedals{{"b", 1.0, 127}, {"c", 5.0, 127}};
        QTest::newRow("empty") << Pedals{} << Pedals{};
    }

    void deduplicatesPedal()
    {
        QFETCH(Pedals, events);
        QTEST(MIDIFileReader::deduplicatePedal(events), "expected");
    }

    void pedalOfAnyChannel()
    {
        const MIDIFileReader::Result result =
            readOrFail(singleTrack(control(480, 64, 127, 5) + control(480, 64, 0, 0) + control(0, 7, 90, 5)));
        // The pedal events of channels 5 and 0 form one list. Controller 7 is not the pedal and
        // adds nothing.
        QCOMPARE(result.pedalEvents.size(), 2);
        QVERIFY(std::abs(result.pedalEvents[0].time - 0.5) < tolerance);
        QCOMPARE(result.pedalEvents[0].value, 127);
        // A file with no notes still has a length, here up to tick 960.
        QVERIFY(std::abs(result.duration() - 1.0) < tolerance);
    }

    // Every malformed or hostile input gives an import error, never a crash,
    // a hang or unbounded memory.
    void refusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("code");
        const QByteArray note = noteOn(0, 60) + noteOff(480, 60);

        // Codes group the causes: 2 not a MIDI file, 3 data cut short, 4 header values that cannot
        // be used, 5 a delta time that is too long, 6 a wrong status or data byte, 7 a size limit
        // passed, 9 too many beats.
        QTest::newRow("empty") << QByteArray() << 2;
        QTest::newRow("text") << QByteArray("not a MIDI file at all") << 2;
        // The length is given explicitly because the zero bytes would otherwise end the string
        // after "MThd".
        QTest::newRow("header cut short") << QByteArray("MThd\0\0\0\6\0\0", 10) << 3;
        QTest::newRow("header length 4") << chunk("MThd", raw({0, 0, 0, 1})) << 4;
        QTest::newRow("format 3") << header(3, 0, 480) << 4;
        QTest::newRow("zero division") << file(0, 0, {track(note)}) << 4;
        QTest::newRow("SMPTE with 0 ticks per frame") << file(0, 0xE700, {track(note)}) << 4;
        // The header announces two tracks and only one follows.
        QTest::newRow("track missing") << header(1, 2, 480) + track(note) << 3;
        // Taking three bytes off the end leaves the declared track length larger than what is
        // there.
        QTest::newRow("chunk length past the end") << singleTrack(note).chopped(3) << 3;
        // Four bytes with the continuation bit set are followed by a fifth, while a
        // variable-length number in a MIDI file has at most four.
        QTest::newRow("delta of five bytes")
            << file(0, 480, {chunk("MTrk", raw({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1}))}) << 5;
        // The declared length 0x10 is 16 bytes, but only two follow.
        QTest::newRow("meta length past the track")
            << file(0, 480, {chunk("MTrk", raw({0x00, 0xFF, 0x01, 0x10, 'a', 'b'}))}) << 3;
        QTest::newRow("sysex length past the track") << file(0, 480, {chunk("MTrk", raw({0x00, 0xF0, 0x7F, 0x01}))})
                                                     << 3;
        QTest::newRow("message cut short") << file(0, 480, {chunk("MTrk", raw({0x00, 0x90, 60}))}) << 3;
        // The first byte is below 0x80 and no earlier message has set a running status it could
        // continue.
        QTest::newRow("data byte with no status") << singleTrack(message(0, {60, 100})) << 6;
        // The third byte has its top bit set, which a data byte never has.
        QTest::newRow("status byte as data") << singleTrack(message(0, {0x90, 60, 0x90})) << 6;
        QTest::newRow("system common status") << singleTrack(message(0, {0xF2, 0, 0})) << 6;

        // A program change takes one data byte, so under running status each further event costs
        // just two bytes: delta 0 and value 1. With this first message the count ends one past the
        // bound.
        QByteArray flood = message(0, {0xC0, 0});
        const qint64 floodEvents = StandardMIDIFileParser::maximumEventCount;
        flood.reserve(2 * floodEvents + 10);
        for (qint64 i = 0; i < floodEvents; ++i)
            flood += raw({0, 1});
        QTest::newRow("past the event bound") << singleTrack(flood) << 7;

        QByteArray huge = singleTrack(note);
        // The file in front is valid, so only its total size, 16 MiB plus the file itself, can be
        // the cause of the error.
        huge.append(QByteArray(16 * 1024 * 1024, '\0'));
        QTest::newRow("larger than 16 MiB") << huge << 7;

        // Each of 2100 sounding notes would take 2001 bend points.
        QByteArray chord;
        for (int i = 0; i < 2100; ++i)
            chord += noteOn(0, i % 128);
        // The notes have no note-off, so all of them sound through all 2000 bends. Each bend has a
        // new value and none can be left out as a repeat.
        for (int i = 0; i < 2000; ++i)
            chord += bend(1, i);
        // 2100 × 2001 = 4,202,100 points, from a file of only a few thousand events.
        QTest::newRow("bend curves past four million points") << singleTrack(chord, 10) << 7;

        // At one tick per quarter a single long delta reaches beat 300,000, so the beat list would
        // be huge although the file is tiny.
        QTest::newRow("note ending at beat 300,000")
            << file(0, 1, {track(noteOn(0, 60) + noteOff(300'000, 60))}) << 9;
        // The denominator is stored as a power of two: 2 to the 15th is 32768. A beat is then
        // 1/8192 of a quarter, and 31 quarters need 31 × 8192 = 253,952 beats.
        QTest::newRow("1/32768 meter through beat 31")
            << singleTrack(timeSignature(0, 1, 15) + noteOn(0, 60) + noteOff(31 * 480, 60)) << 9;
        QByteArray meters;
        // The meter switches between 2/4 and 3/4 on every tick, so no change equals the one
        // before. At 960 ticks per quarter the whole file covers only 312.5 quarters; the number
        // of changes is what counts here.
        for (int i = 0; i < 300'000; ++i)
            meters += timeSignature(1, 2 + i % 2, 2);
        QTest::newRow("300,000 meter changes") << file(0, 960, {track(meters)}) << 9;
    }

    void refusesBadInput()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, code);
        // Bytes in memory come with a name of their own, which is used only to word the message.
        const MIDIFileReader::Outcome outcome = MIDIFileReader::read(bytes, QStringLiteral("song.mid"));
        QVERIFY(std::holds_alternative<ScoreloomError>(outcome));
        const auto &error = std::get<ScoreloomError>(outcome);
        // The message is the same for every cause, so the code alone tells them apart.
        QCOMPARE(error, (ScoreloomError{QStringLiteral("Scoreloom.MIDIImport"), code,
                                        QStringLiteral("Could not read song.mid as Standard MIDI.")}));
    }

    void namesTheFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("code");
        // This file can be opened, so it fails on its contents with 2, while the two rows below
        // cannot be read at all and give 8.
        QTest::newRow("text file") << "notes.txt" << QByteArray("hello") << 2;
        QTest::newRow("missing file") << "absent.mid" << QByteArray() << 8;
        QTest::newRow("folder") << "folder.mid" << QByteArray() << 8;
    }

    void namesTheFileThatCannotBeRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Empty contents mean that no file is written: the missing one stays missing and the
        // folder is made instead.
        if (!contents.isEmpty()) {
            // The file object lives only in this block, so it is closed and its data written out
            // before the reader opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        } else if (name == "folder.mid") {
            QVERIFY(QDir(dir.path()).mkdir(name));
        }
        const MIDIFileReader::Outcome outcome = MIDIFileReader::read(path);
        QVERIFY(std::holds_alternative<ScoreloomError>(outcome));
        const auto &error = std::get<ScoreloomError>(outcome);
        QCOMPARE(error.domain, QStringLiteral("Scoreloom.MIDIImport"));
        QCOMPARE(error.code, code);
        // The message names the file without its folder, although the full path was passed in.
        QCOMPARE(error.message, QStringLiteral("Could not read %1 as Standard MIDI.").arg(name));
    }
};

QTEST_GUILESS_MAIN(MIDIFileReaderTest)
#include "tst_midifilereader.moc"
