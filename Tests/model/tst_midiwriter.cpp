/*
 * Checks the bytes that EditedMIDIWriter produces, either against exact expected data or by
 * decoding them into events with absolute ticks. Most slots follow one path: fileBytes() converts
 * the input, eventsOf() decodes the result, and channelEvents(), temposOf() or noteSpans() pick
 * out what the slot compares. A refused conversion or an undecodable file comes out as empty data,
 * so a slot must check that it has events before it loops over them. The last slot goes through
 * write() instead and looks at the files on disk. At 120 bpm without beats, one second is 960
 * ticks, which most expected ticks rest on.
 */
#include "model/EditedMIDIWriter.h"

#include <QFile>
#include <algorithm>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

using ExportNotes = QList<MIDIExportNote>;
using Pedal = QList<PedalEvent>;
using Beats = QList<double>;
using Tempos = QList<QPair<qint64, qint64>>;
// The aliases keep the comma of QPair<qint64, qint64> out of the macro arguments, where the
// preprocessor would take it for a separator.
Q_DECLARE_METATYPE(ExportNotes)
Q_DECLARE_METATYPE(Pedal)
Q_DECLARE_METATYPE(Tempos)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Velocity comes last here, after the bends, while the record itself has it before them. A test
// can then give a curve and leave the velocity at 100.
MIDIExportNote note(double start, double end, int pitch = 60, QList<PitchBendPoint> bends = {}, int velocity = 100)
{
    return {start, end, pitch, velocity, bends};
}

PedalEvent pedal(double time, int value)
{
    return {QStringLiteral("P"), time, value};
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Starts with its zero delta time. The length byte 0x15 is 21, the number of characters that
// follow, so a change of the text needs a change of that byte and of the track lengths in the
// exact-byte tests.
const QByteArray nameEvent = hex("00FF0315") + QByteArray("SCORELOOM Edited MIDI");

// The tick is absolute, summed from the deltas, and the bytes start at the status byte without the
// delta. Equality covers both members, which lets lastIndexOf() find an event in a list.
struct TrackEvent {
    qint64 tick = 0;
    QByteArray bytes;

    bool operator==(const TrackEvent &) const = default;
};

// Reads back what the writer produces (one track, no running status), refusing
// anything else, so that the tests can look at events by tick.
std::optional<QList<TrackEvent>> decode(const QByteArray &file)
{
    // The fixed start takes 18 bytes and the track length the next four, so a file shorter than 22
    // bytes is refused before file[18] to file[21] are read.
    if (!file.startsWith(hex("4D546864000000060000000101E04D54726B")) || file.size() < 22)
        return std::nullopt;
    // The casts to quint8 matter where char is signed: a byte such as 0xA0 would otherwise turn
    // negative and spoil the combined value.
    const auto length = static_cast<qsizetype>((quint8(file[18]) << 24) | (quint8(file[19]) << 16)
                                               | (quint8(file[20]) << 8) | quint8(file[21]));
    // The length must reach exactly to the end of the file, so a wrong track length or bytes after
    // the track are refused.
    if (file.size() != 22 + length)
        return std::nullopt;
    QList<TrackEvent> events;
    qsizetype at = 22;
    qint64 tick = 0;
    // Gives -1 at the end of the data, a value no real byte has, and does not advance then.
    auto byte = [&]() -> int { return at < file.size() ? quint8(file[at++]) : -1; };
    while (at < file.size()) {
        qint64 delta = 0;
        int b = 0;
        int count = 0;
        // A delta carries seven bits a byte, with the top bit set on each byte but the last. 81 70
        // gives (1 << 7) | 0x70 = 240. A fifth byte is refused, as four is the limit of the
        // format.
        do {
            b = byte();
            if (b < 0 || ++count > 4)
                return std::nullopt;
            delta = (delta << 7) | (b & 0x7F);
        } while (b & 0x80);
        tick += delta;
        const qsizetype begin = at;
        const int status = byte();
        if (status == 0xFF) {
            // Skips the type of the meta event.
            byte();
            // The right side is evaluated first, so the position has already moved past the length
            // byte when the length is added. The length is read as a single byte, which holds for
            // data under 128 bytes.
            at += byte();
        } else if (status >= 0x80 && status < 0xF0) {
            // Channel messages are read as a status and two data bytes, which fits the note,
            // controller and bend messages these tests look at. A data byte with its top bit set
            // means that the stream is out of step.
            if (byte() >= 0x80 || byte() >= 0x80)
                return std::nullopt;
        } else {
            // A status below 0x80 would be running status, which is refused here like the system
            // messages from 0xF0 to 0xFE.
            return std::nullopt;
        }
        // A meta length can point past the end of the data, and mid() would quietly return a
        // shorter event.
        if (at > file.size())
            return std::nullopt;
        events.append({tick, file.mid(begin, at - begin)});
    }
    // The end of track must be the last event, so a track that lacks it or stops in the middle of
    // a message is refused.
    if (events.isEmpty() || events.back().bytes != hex("FF2F00"))
        return std::nullopt;
    return events;
}

// The defaults are a steady 120 bpm in 4/4 with no quantizing. An error from the writer becomes an
// empty array, so a test expecting data fails in its comparison instead of throwing from std::get.
QByteArray fileBytes(const ExportNotes &notes, const Pedal &pedal = {}, double bpm = 120, const Beats &beats = {},
                     int numerator = 4, int denominator = 4, bool percussion = false,
                     std::optional<int> grid = std::nullopt, double strength = 1)
{
    const auto result = EditedMIDIWriter::fileData(notes, pedal, bpm, beats, numerator, denominator, percussion,
                                                   grid, strength);
    return std::holds_alternative<QByteArray>(result) ? std::get<QByteArray>(result) : QByteArray();
}

QList<TrackEvent> eventsOf(const QByteArray &file)
{
    return decode(file).value_or(QList<TrackEvent>{});
}

Tempos temposOf(const QList<TrackEvent> &events)
{
    Tempos tempos;
    for (const TrackEvent &event : events) {
        // The tempo is a 24-bit big-endian count of microseconds a quarter note: 07 A1 20 gives
        // 500000, which is 120 bpm.
        if (event.bytes.startsWith(hex("FF5103")))
            tempos.append({event.tick, (quint8(event.bytes[3]) << 16) | (quint8(event.bytes[4]) << 8)
                                           | quint8(event.bytes[5])});
    }
    return tempos;
}

// Selects by the upper half of the status byte, whatever the channel in the lower half: 0x8 note
// off, 0x9 note on, 0xB controller, 0xE bend. Meta events start with 0xFF and match none of these.
QList<TrackEvent> channelEvents(const QList<TrackEvent> &events, int highNibble)
{
    QList<TrackEvent> matching;
    for (const TrackEvent &event : events) {
        if ((quint8(event.bytes[0]) >> 4) == highNibble)
            matching.append(event);
    }
    return matching;
}

// Every note on paired with the next note off of its channel and pitch.
QList<QPair<qint64, qint64>> noteSpans(const QList<TrackEvent> &events, int *unpaired)
{
    std::map<int, QList<qint64>> sounding;
    QList<QPair<qint64, qint64>> spans;
    *unpaired = 0;
    for (const TrackEvent &event : events) {
        const int kind = quint8(event.bytes[0]) >> 4;
        // Channel and pitch together make the key, so pitch 60 on channel 0 (0x03C) and on channel
        // 3 (0x33C) are paired apart from each other.
        const int key = ((quint8(event.bytes[0]) & 0x0F) << 8) | quint8(event.bytes[1]);
        if (kind == 0x9) {
            sounding[key].append(event.tick);
        } else if (kind == 0x8) {
            if (sounding[key].isEmpty()) {
                // A note off with nothing sounding is counted as unpaired, which is how a note
                // written off before on shows up.
                ++*unpaired;
                continue;
            }
            // The earliest start is taken first, and spans are added in the order of the note
            // offs, not of the starts.
            spans.append({sounding[key].takeFirst(), event.tick});
        }
    }
    // Note ons that never got a note off count as unpaired too.
    for (const auto &[key, starts] : sounding)
        *unpaired += static_cast<int>(starts.size());
    return spans;
}

} // namespace

class MIDIWriterTest : public QObject {
    Q_OBJECT

private slots:
    void emptyFileIsExactlyTheseBytes()
    {
        // The track length 0x2C is 44: 7 bytes of tempo, 8 of time signature, 25 of name and 4 of
        // end of track, with their deltas.
        const QByteArray expected = hex("4D546864000000060000000101E0") + hex("4D54726B0000002C")
            + hex("00FF510307A120") + hex("00FF580404021808") + nameEvent + hex("00FF2F00");
        QCOMPARE(fileBytes({}), expected);
    }

    void smallFileIsExactlyTheseBytes()
    {
        // 120 bpm, 960 ticks a second: note on at 0, pedal at 240, note off at 480.
        const QByteArray expected = hex("4D546864000000060000000101E0") + hex("4D54726B0000003A")
            + hex("00FF510307A120") + hex("00FF580404021808") + nameEvent + hex("00903C64") + hex("8170B0407F")
            + hex("8170803C00") + hex("00FF2F00");
        // The three added events take 4 + 5 + 5 bytes, which brings the track length from 44 to
        // 58, or 0x3A. Each gap of 240 ticks needs the two bytes 81 70.
        QCOMPARE(fileBytes({note(0, 0.5)}, {pedal(0.25, 127)}), expected);
    }

    // The rows sit on both sides of the points where one more byte is needed: 127 fits in seven
    // bits and 128 does not, 16383 fits in fourteen and 16384 does not. The largest tick fills the
    // 28 value bits of four bytes, and a negative value is written as 0.
    void variableLengthQuantities_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("0") << qint64(0) << hex("00");
        QTest::newRow("negative") << qint64(-5) << hex("00");
        QTest::newRow("127") << qint64(127) << hex("7F");
        QTest::newRow("128") << qint64(128) << hex("8100");
        QTest::newRow("16383") << qint64(16383) << hex("FF7F");
        QTest::newRow("16384") << qint64(16384) << hex("818000");
        QTest::newRow("largest tick") << EditedMIDIWriter::largestTick << hex("FFFFFF7F");
    }

    void variableLengthQuantities()
    {
        QFETCH(qint64, value);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EditedMIDIWriter::variableLength(value), bytes);
    }

    void bigEndianLengths()
    {
        // The byte values above 0x7F show that no sign is carried into the neighbouring bytes.
        QCOMPARE(EditedMIDIWriter::uint32(0x0102A0FF), hex("0102A0FF"));
        QCOMPARE(EditedMIDIWriter::uint32(6), hex("00000006"));
    }

    // The expected tempos start with the one from the bpm, 60,000,000 / bpm, even where beats
    // follow; 90 bpm gives 666667 after rounding. With two or more beats, the map's own tempo
    // events come after it, the first of them also at tick 0.
    void tempoMapAndMeter_data()
    {
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<Tempos>("tempos");
        QTest::addColumn<QByteArray>("timeSignature");

        QTest::newRow("steady") << Beats{} << 120.0 << 4 << 4 << Tempos{{0, 500000}} << hex("FF580404021808");
        QTest::newRow("one beat is steady") << Beats{0.3} << 100.0 << 3 << 4 << Tempos{{0, 600000}}
                                            << hex("FF580403021808");
        // The first interval is 0.6 to 1.0, so the beat before 0.6 also lasts 0.4 s, or 400000
        // microseconds, and puts the first beat at tick 480. The last interval, 0.5 s, starts at
        // tick 960.
        QTest::newRow("lead-in plays at the first interval's tempo")
            << Beats{0.6, 1.0, 1.5} << 100.0 << 4 << 4 << Tempos{{0, 600000}, {0, 400000}, {480, 400000}, {960, 500000}}
            << hex("FF580404021808");
        QTest::newRow("first beat at 0: no lead-in")
            << Beats{0.0, 0.4, 1.0} << 90.0 << 4 << 4 << Tempos{{0, 666667}, {0, 400000}, {480, 600000}}
            << hex("FF580404021808");
        QTest::newRow("first beat within 0.01 s: no lead-in")
            << Beats{0.01, 0.51} << 120.0 << 4 << 4 << Tempos{{0, 500000}, {0, 500000}} << hex("FF580404021808");
        // A beat is an eighth here: 240 ticks, and 0.25 s a beat makes 500000 microseconds a
        // quarter note.
        QTest::newRow("eighth-note beats") << Beats{0, 0.25, 0.5} << 120.0 << 6 << 8
                                           << Tempos{{0, 500000}, {0, 500000}, {240, 500000}} << hex("FF580406030C08");
        // A beat is 480 * 4 / 3 = 640 ticks, and one second a beat makes 750000 microseconds a
        // quarter note. The signature stores the denominator as a power of two, so 3 is written as
        // 1.
        QTest::newRow("denominator 3 gives 640 ticks a beat")
            << Beats{0, 1, 2} << 60.0 << 3 << 3 << Tempos{{0, 1000000}, {0, 750000}, {640, 750000}}
            << hex("FF580403012008");
        QTest::newRow("denominator 0 counts as 1") << Beats{} << 120.0 << 1 << 0 << Tempos{{0, 500000}}
                                                   << hex("FF580401006008");
        QTest::newRow("numerator 0 written as 1") << Beats{} << 120.0 << 0 << 4 << Tempos{{0, 500000}}
                                                  << hex("FF580401021808");
        QTest::newRow("numerator 300 written as 255") << Beats{} << 120.0 << 300 << 4 << Tempos{{0, 500000}}
                                                      << hex("FF5804FF021808");
        // 60,000,000 / 0.5 is 120,000,000, more than the three bytes of a tempo event can hold, so
        // the largest value is written.
        QTest::newRow("bpm 0.5 clamps the tempo") << Beats{} << 0.5 << 4 << 4 << Tempos{{0, 0xFFFFFF}}
                                                  << hex("FF580404021808");
        QTest::newRow("bpm not a number counts as 1") << Beats{} << notANumber << 4 << 4 << Tempos{{0, 0xFFFFFF}}
                                                      << hex("FF580404021808");
        QTest::newRow("bpm 300") << Beats{} << 300.0 << 4 << 4 << Tempos{{0, 200000}} << hex("FF580404021808");
    }

    void tempoMapAndMeter()
    {
        QFETCH(Beats, beats);
        QFETCH(double, bpm);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(Tempos, tempos);
        QFETCH(QByteArray, timeSignature);
        const QList<TrackEvent> events = eventsOf(fileBytes({}, {}, bpm, beats, numerator, denominator));
        QVERIFY(!events.isEmpty());
        QCOMPARE(temposOf(events), tempos);
        // The time signature must be the second event, straight after the opening tempo and ahead
        // of the beat map's tempo events.
        QCOMPARE(events[1].tick, 0);
        QCOMPARE(events[1].bytes, timeSignature);
    }

    void noteTicks_data()
    {
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("tick");

        // The beat before 0.5 s also lasts 0.5 s, so tick 0 is at 0 s and tick 480 at 0.5 s. At
        // 0.75 s, half an interval on, the tick is 480 + 240 = 720.
        const Beats leadIn{0.5, 1.0, 1.5};
        QTest::newRow("first beat after the lead-in") << leadIn << 0.5 << qint64(480);
        QTest::newRow("start of the lead-in") << leadIn << 0.0 << qint64(0);
        QTest::newRow("inside an interval") << leadIn << 0.75 << qint64(720);
        QTest::newRow("after the last beat, at the last interval") << leadIn << 2.0 << qint64(1920);
        // The added beat runs from 1.5 to 2.0 s, so a start at 0.5 s lies before the first tick
        // and is moved to it.
        QTest::newRow("before the lead-in pulled to 0") << Beats{2.0, 2.5, 3.0} << 0.5 << qint64(0);
        // 0.0019 s in a one-second beat is 0.91 ticks, which gives 1 where cutting off would give
        // 0.
        QTest::newRow("beat map rounds to nearest") << Beats{0, 1, 2} << 0.0019 << qint64(1);
        QTest::newRow("steady") << Beats{} << 0.3 << qint64(288);
        QTest::newRow("steady rounds to nearest") << Beats{} << 0.0016 << qint64(2);
    }

    void noteTicks()
    {
        QFETCH(Beats, beats);
        QFETCH(double, start);
        QFETCH(qint64, tick);
        // The fixed end at 5 s lies well after each start in the rows, so only the start decides
        // the outcome.
        const QList<TrackEvent> ons = channelEvents(eventsOf(fileBytes({note(start, 5)}, {}, 120, beats)), 0x9);
        QCOMPARE(ons.size(), 1);
        QCOMPARE(ons[0].tick, tick);
    }

    void pedalGoesToEveryNoteChannel()
    {
        // Four overlapping bent notes take channels 0 to 3.
        ExportNotes notes;
        for (int i = 0; i < 4; ++i)
            notes.append(note(0.1 * i, 2, 60 + i, {{0.5, 1}}));
        const QList<TrackEvent> controllers =
            channelEvents(eventsOf(fileBytes(notes, {pedal(1.0, 100), pedal(1.5, 200)})), 0xB);
        QList<QByteArray> at960;
        QList<QByteArray> at1440;
        for (const TrackEvent &event : controllers) {
            // Leaves out other controller messages and keeps 64, the sustain pedal. A pedal
            // message at any tick other than 960 lands in the second list and makes its comparison
            // fail.
            if (event.bytes[1] != 64)
                continue;
            (event.tick == 960 ? at960 : at1440).append(event.bytes);
        }
        QCOMPARE(at960, (QList<QByteArray>{hex("B04064"), hex("B14064"), hex("B24064"), hex("B34064")}));
        // The pedal value 200 does not fit in a data byte and is written as 127.
        QCOMPARE(at1440, (QList<QByteArray>{hex("B0407F"), hex("B1407F"), hex("B2407F"), hex("B3407F")}));

        // Percussion notes go to channel 9, written as B9, and the pedal is expected on channel 0
        // as well.
        const QList<TrackEvent> drums = channelEvents(
            eventsOf(fileBytes({note(0, 1, 36)}, {pedal(0.5, 0)}, 120, {}, 4, 4, true)), 0xB);
        QCOMPARE(drums.size(), 2);
        QCOMPARE(drums[0].bytes, hex("B04000"));
        QCOMPARE(drums[1].bytes, hex("B94000"));
    }

    void pedalThenNoteOffThenNoteOnAtOneTick()
    {
        // The later note comes first in the input, so the order at tick 480 must come from the
        // writer. The note off has to precede the note on of the same pitch, or it would end the
        // new note, and a pedal pressed at that tick has to be down before the old note is
        // released.
        const QList<TrackEvent> events = eventsOf(fileBytes({note(0.5, 1.0), note(0, 0.5)}, {pedal(0.5, 127)}));
        QList<QByteArray> at480;
        for (const TrackEvent &event : events) {
            if (event.tick == 480)
                at480.append(event.bytes);
        }
        QCOMPARE(at480, (QList<QByteArray>{hex("B0407F"), hex("803C00"), hex("903C64")}));
    }

    // A note whose two ends round to one tick must not be written note off
    // first: every written note ends at least one tick after it starts, and a
    // bent note's bend reset comes after its note off.
    void noNoteEndsAtOrBeforeItsStart_data()
    {
        QTest::addColumn<ExportNotes>("notes");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<qint64>("onTick");

        // 1.0004 s is 960.4 ticks, so both ends round to 960 and the note off has to move to 961
        // or later.
        QTest::newRow("shorter than a tick") << ExportNotes{note(1.0, 1.0004)} << Beats{} << qint64(960);
        QTest::newRow("bent and shorter than a tick")
            << ExportNotes{note(1.0, 1.0004, 60, {{0.0, 1.0}, {0.5, -1.0}})} << Beats{} << qint64(960);
        // The map starts at 1.5 s, one 0.5 s beat before the first, so both ends of this note are
        // moved to tick 0.
        QTest::newRow("wholly before the lead-in") << ExportNotes{note(0.2, 0.6)} << Beats{2.0, 2.5, 3.0} << qint64(0);
        QTest::newRow("bent, before the lead-in")
            << ExportNotes{note(0.2, 0.6, 64, {{0.2, 2.0}})} << Beats{2.0, 2.5, 3.0} << qint64(0);
    }

    void noNoteEndsAtOrBeforeItsStart()
    {
        QFETCH(ExportNotes, notes);
        QFETCH(Beats, beats);
        QFETCH(qint64, onTick);
        const QList<TrackEvent> events = eventsOf(fileBytes(notes, {}, 120, beats));
        QVERIFY(!events.isEmpty());
        int unpaired = 0;
        const auto spans = noteSpans(events, &unpaired);
        QCOMPARE(unpaired, 0);
        QCOMPARE(spans.size(), notes.size());
        QCOMPARE(spans[0].first, onTick);
        for (const auto &[on, off] : spans)
            QVERIFY2(off > on, qPrintable(QStringLiteral("note on at %1, note off at %2").arg(on).arg(off)));

        // A bent note's last message is its centre bend, after its note off.
        const QList<TrackEvent> bends = channelEvents(events, 0xE);
        if (!bends.isEmpty()) {
            QCOMPARE(bends.back().bytes.mid(1), hex("0040"));
            const QList<TrackEvent> offs = channelEvents(events, 0x8);
            // If the centre bend came before the note off, the end of the note would sound at the
            // wrong pitch.
            QVERIFY(events.lastIndexOf(bends.back()) > events.lastIndexOf(offs.back()));
        }
    }

    void quantizesBeforeConverting_data()
    {
        QTest::addColumn<std::optional<int>>("grid");
        QTest::addColumn<qint64>("onTick");
        QTest::addColumn<qint64>("offTick");
        QTest::newRow("no grid") << std::optional<int>() << qint64(288) << qint64(528);
        // Four steps a beat are 0.125 s apart at 120 bpm. The start at 0.3 s is 2.4 steps and
        // moves to step 2, tick 240, where 288 would be its unquantized tick.
        QTest::newRow("sixteenths") << std::optional<int>(4) << qint64(240) << qint64(480);
        QTest::newRow("suggested grid") << std::optional<int>(-1) << qint64(240) << qint64(480);
        // Zero is no usable grid and leaves the times as they are.
        QTest::newRow("grid below 1") << std::optional<int>(0) << qint64(288) << qint64(528);
    }

    void quantizesBeforeConverting()
    {
        QFETCH(std::optional<int>, grid);
        QFETCH(qint64, onTick);
        QFETCH(qint64, offTick);
        // With the 0.125 s sixteenth at the front, eighths leave too many starts off the grid.
        const ExportNotes notes{note(0.3, 0.55), note(0.125, 0.2, 70), note(0.625, 0.7, 71), note(1.125, 1.2, 72)};
        const QList<TrackEvent> events = eventsOf(fileBytes(notes, {}, 120, {}, 4, 4, false, grid, 1.0));
        int unpaired = 0;
        const auto spans = noteSpans(channelEvents(events, 0x9) + channelEvents(events, 0x8), &unpaired);
        bool found = false;
        for (const TrackEvent &event : channelEvents(events, 0x9)) {
            if (event.bytes[1] == 60) {
                QCOMPARE(event.tick, onTick);
                found = true;
            }
        }
        for (const TrackEvent &event : channelEvents(events, 0x8)) {
            if (event.bytes[1] == 60)
                QCOMPARE(event.tick, offTick);
        }
        // Without this check, the loops above would pass on a file that lacks pitch 60.
        QVERIFY(found);
    }

    // A reader pairs the note offs of one channel and pitch first in, first
    // out: a note still sounding when another of its pitch starts ends there.
    void notesOfOnePitchNeverOverlap_data()
    {
        QTest::addColumn<ExportNotes>("notes");
        QTest::addColumn<bool>("percussion");
        QTest::addColumn<QList<QPair<qint64, qint64>>>("spans");
        using Spans = QList<QPair<qint64, qint64>>;
        // The first note is cut from 1920 to 480, where the second starts. The second keeps its
        // own end at 960 and is not stretched to the end of the first.
        QTest::newRow("a longer note under a later one")
            << ExportNotes{note(0, 2.0), note(0.5, 1.0)} << false << Spans{{0, 480}, {480, 960}};
        QTest::newRow("other pitches keep their ends")
            << ExportNotes{note(0, 2.0, 60), note(0.5, 1.0, 62)} << false << Spans{{0, 1920}, {480, 960}};
        // 1.0002 s rounds to 960, so the first note is lengthened to 961. That is also the tick of
        // the next start, 1.00105 s, and the two still do not overlap.
        QTest::newRow("a note shorter than a tick, the next one tick later")
            << ExportNotes{note(1.0, 1.0002), note(1.00105, 1.5)} << false << Spans{{960, 961}, {961, 1440}};
        // Both starts round to 960, which leaves no tick for the earlier note, so it is dropped
        // and not written with zero length.
        QTest::newRow("two notes starting on one tick: the later is written")
            << ExportNotes{note(1.0, 1.0002), note(1.0003, 1.5)} << false << Spans{{960, 1440}};
        QTest::newRow("percussion") << ExportNotes{note(0, 1.0, 36), note(0.25, 0.5, 36)} << true
                                    << Spans{{0, 240}, {240, 480}};
    }

    void notesOfOnePitchNeverOverlap()
    {
        QFETCH(ExportNotes, notes);
        QFETCH(bool, percussion);
        using Spans = QList<QPair<qint64, qint64>>;
        QFETCH(Spans, spans);
        int unpaired = 0;
        Spans written = noteSpans(eventsOf(fileBytes(notes, {}, 120, {}, 4, 4, percussion)), &unpaired);
        // The spans come in note-off order, while the rows list them by start.
        std::sort(written.begin(), written.end());
        QCOMPARE(unpaired, 0);
        QCOMPARE(written, spans);
    }

    // A bend point that rounds to its note off's tick is written before that
    // note off, and the centre bend after it, so the channel is left centred.
    void noBendFollowsItsReset()
    {
        // The point at 0.9995 of a note from 1.0 to 1.5 s lies at 1.49975 s, which is 1439.8 ticks
        // and rounds to 1440, the note off's tick. Two semitones up is the top of the bend range,
        // 7F 7F.
        const QList<TrackEvent> events =
            eventsOf(fileBytes({note(1.0, 1.5, 60, {{0, 0}, {0.9995, 2}}), note(2.0, 2.5, 60)}));
        QList<QByteArray> at1440;
        for (const TrackEvent &event : events) {
            if (event.tick == 1440)
                at1440.append(event.bytes);
        }
        QCOMPARE(at1440, (QList<QByteArray>{hex("E07F7F"), hex("803C00"), hex("E00040")}));
    }

    void pedalEventsOnOneTickInTimeOrder()
    {
        // Both 1.0001 s and 1.0004 s round to tick 960, and the input has them in reverse. The
        // order must come from the times before rounding, or the pedal would end up down instead
        // of released.
        const QList<TrackEvent> pedalMessages =
            channelEvents(eventsOf(fileBytes({}, {pedal(1.0004, 0), pedal(1.0001, 127), pedal(0.5, 127)})), 0xB);
        QCOMPARE(pedalMessages.size(), 3);
        QCOMPARE(pedalMessages[1].tick, 960);
        QCOMPARE(pedalMessages[1].bytes, hex("B0407F"));
        QCOMPARE(pedalMessages[2].tick, 960);
        QCOMPARE(pedalMessages[2].bytes, hex("B04000"));
    }

    // Ticks follow the tempo written, also where the format had to clamp it.
    void ticksFollowTheWrittenTempo_data()
    {
        QTest::addColumn<double>("bpm");
        QTest::addColumn<Beats>("beats");
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("tick");
        QTest::addColumn<Tempos>("tempos");
        // 10 s at 0xFFFFFF microseconds a quarter note is 286.1 ticks.
        QTest::newRow("steady 2 BPM") << 2.0 << Beats{} << 10.0 << qint64(286) << Tempos{{0, 0xFFFFFF}};
        // A 20 s beat spans 572.2 ticks at the clamped tempo; the next beat starts there.
        QTest::newRow("a 20 s beat") << 120.0 << Beats{0, 20, 20.5} << 20.25 << qint64(812)
                                     << Tempos{{0, 500000}, {0, 0xFFFFFF}, {572, 500000}};
        // Halfway through the 20 s beat is tick 286, half of 572.2. With 480 ticks for the beat it
        // would be 240, and the note would sound too early at the clamped tempo.
        QTest::newRow("within a 20 s beat") << 120.0 << Beats{0, 20, 20.5} << 10.0 << qint64(286)
                                            << Tempos{{0, 500000}, {0, 0xFFFFFF}, {572, 500000}};
    }

    void ticksFollowTheWrittenTempo()
    {
        QFETCH(double, bpm);
        QFETCH(Beats, beats);
        QFETCH(double, start);
        QFETCH(qint64, tick);
        QFETCH(Tempos, tempos);
        const QList<TrackEvent> events = eventsOf(fileBytes({note(start, start + 0.1)}, {}, bpm, beats));
        const QList<TrackEvent> ons = channelEvents(events, 0x9);
        QCOMPARE(ons.size(), 1);
        QCOMPARE(ons[0].tick, tick);
        QCOMPARE(temposOf(events), tempos);
    }

    void outOfRangeTimesAreClamped()
    {
        // Beats with equal neighbours and pedal times that are not finite give
        // clamped ticks, never undefined ones.
        const QList<TrackEvent> events =
            eventsOf(fileBytes({note(0.2, 2.0), note(2.5, 3.0, 62)}, {pedal(notANumber, 127), pedal(infinity, 0),
                                                                     pedal(-infinity, 64)},
                               120, {0.5, 0.5, 1.0, 1.0}));
        // An empty list would let the loop below pass without checking anything.
        QVERIFY(!events.isEmpty());
        for (const TrackEvent &event : events) {
            QVERIFY(event.tick >= 0);
            QVERIFY(event.tick <= EditedMIDIWriter::largestTick);
        }
        int unpaired = 0;
        for (const auto &[on, off] : noteSpans(events, &unpaired))
            QVERIFY(off > on);
        QCOMPARE(unpaired, 0);
    }

    void writesAtomicallyAndReportsFailures()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("export.mid"));

        QVERIFY(!EditedMIDIWriter::write(path, {note(0, 1)}, {}, 120, {}, 4, 4, false, std::nullopt, 0));
        QFile first(path);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray written = first.readAll();
        // The same QFile is opened again below, and open() fails on a file that is already open.
        first.close();
        // write() was given strength 0 and fileBytes() passes 1, which makes no difference to the
        // bytes without a grid.
        QCOMPARE(written, fileBytes({note(0, 1)}));

        // A refused conversion leaves the file as it was.
        const auto bendInPercussion =
            EditedMIDIWriter::write(path, {note(0, 1, 36, {{0.5, 1}})}, {}, 120, {}, 4, 4, true, std::nullopt, 0);
        // Bends are refused in percussion, with a code of their own; a note of zero length, tried
        // next, is refused as invalid input.
        QVERIFY(bendInPercussion);
        QCOMPARE(bendInPercussion->domain, QStringLiteral("Scoreloom.Expression"));
        QCOMPARE(bendInPercussion->code, 2);
        const auto invalid = EditedMIDIWriter::write(path, {note(1, 1)}, {}, 120, {}, 4, 4, false, std::nullopt, 0);
        QVERIFY(invalid);
        QCOMPARE(invalid->code, 1);
        QCOMPARE(invalid->message, QStringLiteral("Invalid MIDI note or pitch-bend curve."));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), written);
        first.close();
        // The file written first is the only one in the folder, so the refused exports left no
        // temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.mid")});

        // A second export replaces the file whole.
        QVERIFY(!EditedMIDIWriter::write(path, {note(0, 2, 72)}, {}, 90, {}, 3, 4, false, std::nullopt, 0));
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), fileBytes({note(0, 2, 72)}, {}, 90, {}, 3));
        first.close();

        // The folders in this path do not exist, and the writer is expected to report that and not
        // create them. The message names the file without its path.
        const QString nowhere = dir.filePath(QStringLiteral("missing/folder/out.mid"));
        const auto failure = EditedMIDIWriter::write(nowhere, {note(0, 1)}, {}, 120, {}, 4, 4, false, std::nullopt, 0);
        QVERIFY(failure);
        QCOMPARE(failure->domain, QStringLiteral("QFileDevice"));
        QVERIFY2(failure->message.startsWith(QStringLiteral("Could not write out.mid: ")), qPrintable(failure->message));
        QVERIFY(!QFile::exists(nowhere));
    }
};

QTEST_GUILESS_MAIN(MIDIWriterTest)
#include "tst_midiwriter.moc"
