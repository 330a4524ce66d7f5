/*
 * Checks how notes with pitch-bend curves become a time-ordered list of MIDI messages. A MIDI bend
 * acts on a whole channel, so a bent note needs a channel that no other sounding note uses, and
 * most cases here follow from that: which channel a note gets, how long the pedal keeps it taken,
 * when the bend is reset, and when the notes have to be refused. The result is either the event
 * list or an error, so the tests check which one they hold before reading it. Event times stay
 * absolute even when output begins at a later start time.
 */
#include "model/MIDIExpression.h"

#include <QTest>
#include <cmath>
#include <limits>

using Notes = QList<MIDINotePreview>;
using Pedal = QList<PedalEvent>;
using Channels = QList<int>;
using Curve = QList<PitchBendPoint>;
using Events = QList<ExpressionMIDIEvent>;
Q_DECLARE_METATYPE(Notes)
Q_DECLARE_METATYPE(Pedal)
Q_DECLARE_METATYPE(Channels)
Q_DECLARE_METATYPE(Curve)

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

MIDINotePreview note(double start, double end, int pitch = 60, Curve bends = {}, int velocity = 100)
{
    return MIDINotePreview::make(start, end, pitch, velocity, QStringLiteral("prediction"), bends);
}

// One curve point is enough for a note to count as bent, whatever pitch it reaches.
MIDINotePreview bent(double start, double end, int pitch = 60)
{
    return note(start, end, pitch, {{0.5, 1.0}});
}

PedalEvent pedal(double time, int value)
{
    return {QStringLiteral("P"), time, value};
}

// Priority orders events that share a time: 0 note-off, 1 bend reset, 2 bend range set-up, 3 bend,
// 4 note-on. A new note therefore finds its channel released, its range set and its bend in place
// before it sounds.
ExpressionMIDIEvent message(double time, int priority, int b0, int b1, int b2)
{
    return {time, priority, {static_cast<quint8>(b0), static_cast<quint8>(b1), static_cast<quint8>(b2)}};
}

// The channel of each note's note on, in the order of the given notes (matched by pitch).
Channels noteOnChannels(const Events &events, const Notes &notes)
{
    Channels channels;
    for (const MIDINotePreview &n : notes) {
        for (const ExpressionMIDIEvent &e : events) {
            // Only the first note-on of a pitch is taken, so the notes of one row need different
            // pitches. A note without a note-on adds nothing, and the shorter list then fails the
            // comparison.
            if (e.isNoteOn() && e.bytes[1] == n.pitch) {
                channels.append(e.channel());
                break;
            }
        }
    }
    return channels;
}

Events onChannel(const Events &events, int status)
{
    Events matching;
    for (const ExpressionMIDIEvent &e : events) {
        // The whole status byte is compared, channel included: 0xB0 finds controllers of channel 0
        // only.
        if (e.bytes[0] == status)
            matching.append(e);
    }
    return matching;
}

} // namespace

class MIDIExpressionTest : public QObject {
    Q_OBJECT

private slots:
    void bentNoteGivesTheWholeMessageSequence()
    {
        // Range 2 (largest bend 2), first bend from the point at 0, one point bend
        // at 1.5 s; the point at position 1 falls on the end and is not sent.
        const Notes notes{note(1.0, 2.0, 60, {{0.5, 1.0}, {1.0, 2.0}, {0.0, 0.5}}, 100)};
        const auto result = MIDIExpression::events(notes, 0, false, {});
        QVERIFY(std::holds_alternative<Events>(result));
        // Controllers 101 and 100 select the bend range parameter, 6 and 38 set its semitones and
        // cents, and the closing pair of 127 deselects it so that later data entry cannot change
        // the range. At 2 s the note-off precedes the return to centre, 0x40 << 7 = 8192, so the
        // note does not jump in pitch while its key is still down.
        const Events expected{
            message(1.0, 2, 0xB0, 101, 0),   message(1.0, 2, 0xB0, 100, 0),   message(1.0, 2, 0xB0, 6, 2),
            message(1.0, 2, 0xB0, 38, 0),    message(1.0, 2, 0xB0, 101, 127), message(1.0, 2, 0xB0, 100, 127),
            message(1.0, 3, 0xE0, 0x00, 0x50), // +0.5 of 2 semitones: 10240
            message(1.0, 4, 0x90, 60, 100),
            message(1.5, 3, 0xE0, 0x00, 0x60), // +1: 12288
            message(2.0, 0, 0x80, 60, 0),    message(2.0, 1, 0xE0, 0x00, 0x40),
        };
        QCOMPARE(std::get<Events>(result), expected);
    }

    void startingAtCutsAndDropsNotes_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<double>("startingAt");
        QTest::addColumn<Events>("expected");

        // The note-on moves to 1.5 s but is not shifted to 0, and the note-off keeps its own time.
        QTest::newRow("note begun earlier starts at the start time")
            << Notes{note(1.0, 2.0)} << 1.5 << Events{message(1.5, 4, 0x90, 60, 100), message(2.0, 0, 0x80, 60, 0)};
        // Nothing left to play is an empty list, not an error.
        QTest::newRow("note ending at the start time is left out") << Notes{note(1.0, 1.5)} << 1.5 << Events{};
        // The first note ends at 0.5 s, before the start time, and is dropped before any check.
        // Were it validated first, the whole call would be refused with code 1.
        QTest::newRow("invalid note ending before the start time is never validated")
            << Notes{note(1.0, 0.5), note(2.0, 3.0, 62)} << 1.5
            << Events{message(2.0, 4, 0x90, 62, 100), message(3.0, 0, 0x80, 62, 0)};
        // The points fall at 1.5 s and 1.6 s. The one exactly on the start time already counts as
        // in force, so +2 opens the note and is not sent a second time. Full bend would be 16384
        // and is held to 16383, bytes 0x7F 0x7F.
        QTest::newRow("first bend is the value in force at the start time")
            << Notes{note(1.0, 2.0, 60, {{0.0, 0.0}, {0.5, 1.0}, {0.6, 2.0}})} << 1.6
            << Events{message(1.6, 2, 0xB0, 101, 0), message(1.6, 2, 0xB0, 100, 0), message(1.6, 2, 0xB0, 6, 2),
                      message(1.6, 2, 0xB0, 38, 0), message(1.6, 2, 0xB0, 101, 127), message(1.6, 2, 0xB0, 100, 127),
                      message(1.6, 3, 0xE0, 0x7F, 0x7F), message(1.6, 4, 0x90, 60, 100), message(2.0, 0, 0x80, 60, 0),
                      message(2.0, 1, 0xE0, 0x00, 0x40)};
        // Both notes use key 60 on channel 0. If the note-on at 1 s went out first, the note-off
        // of the earlier note would end the new one at once. The list order is reversed on purpose
        // of the case: output follows time, not input.
        QTest::newRow("note off before note on at one time on one channel")
            << Notes{note(1.0, 2.0), note(0.0, 1.0)} << 0.0
            << Events{message(0.0, 4, 0x90, 60, 100), message(1.0, 0, 0x80, 60, 0), message(1.0, 4, 0x90, 60, 100),
                      message(2.0, 0, 0x80, 60, 0)};
        // Velocity 0 is raised to 1 because a note-on with velocity 0 means note-off in MIDI.
        QTest::newRow("pitch and velocity clamped")
            << Notes{note(0, 1, -3, {}, 0), note(2, 3, 130, {}, 200)} << 0.0
            << Events{message(0, 4, 0x90, 0, 1), message(1, 0, 0x80, 0, 0), message(2, 4, 0x90, 127, 127),
                      message(3, 0, 0x80, 127, 0)};
    }

    void startingAtCutsAndDropsNotes()
    {
        QFETCH(Notes, notes);
        QFETCH(double, startingAt);
        QFETCH(Events, expected);
        const auto result = MIDIExpression::events(notes, startingAt, false, {});
        QVERIFY(std::holds_alternative<Events>(result));
        QCOMPARE(std::get<Events>(result), expected);
    }

    void bentNotesGetChannelsOfTheirOwn_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<Pedal>("pedal");
        QTest::addColumn<Channels>("channels");

        QTest::newRow("two overlapping bent notes") << Notes{bent(0, 2, 60), bent(1, 3, 62)} << Pedal{}
                                                    << Channels{0, 1};
        QTest::newRow("bent note over a plain note") << Notes{note(0, 2, 60), bent(1, 3, 62)} << Pedal{}
                                                     << Channels{0, 1};
        // The bent note starts first, yet it must leave channel 0 to a plain note that begins
        // while it still sounds. Assigning channels by start time alone would give it 0.
        QTest::newRow("plain note later in the list still keeps channel 0")
            << Notes{bent(0, 2, 62), note(1, 3, 60)} << Pedal{} << Channels{1, 0};
        QTest::newRow("bent note after a plain note has ended") << Notes{note(0, 1, 60), bent(2, 3, 62)} << Pedal{}
                                                                << Channels{0, 0};
        // The plain note ends at 1 s, but the pedal holds it until 2.5 s, past the bent start at 2
        // s, so channel 0 is still in use.
        QTest::newRow("pedal keeps the plain note sounding past the bent start")
            << Notes{note(0, 1, 60), bent(2, 3, 62)} << Pedal{pedal(0.5, 127), pedal(2.5, 0)} << Channels{0, 1};
        QTest::newRow("pedal released before the bent start")
            << Notes{note(0, 1, 60), bent(2, 3, 62)} << Pedal{pedal(0.5, 127), pedal(1.5, 0)} << Channels{0, 0};
        // A hold excludes its end: a note starting at 1 s may take the channel of one that ends at
        // 1 s.
        QTest::newRow("channel free again exactly at the reservation end")
            << Notes{bent(0, 1, 60), bent(1, 2, 62)} << Pedal{} << Channels{0, 0};
        // The pedal pressed at 0.9 s holds the first note until 5 s, so the second needs channel
        // 1. The third starts exactly at the release and gets channel 0 back.
        QTest::newRow("pedal extends the bent note's hold on its channel")
            << Notes{bent(0, 1, 60), bent(3, 4, 62), bent(5, 6, 64)} << Pedal{pedal(0.9, 100), pedal(5.0, 10)}
            << Channels{0, 1, 0};
        // Together with the value of 64 used for a pressed pedal further down, this fixes the
        // threshold: 64 and above is down.
        QTest::newRow("pedal value 63 is up") << Notes{bent(0, 1, 60), bent(3, 4, 62)}
                                              << Pedal{pedal(0.9, 63)} << Channels{0, 0};
        QTest::newRow("pedal events in any order")
            << Notes{bent(0, 1, 60), bent(3, 4, 62)} << Pedal{pedal(5.0, 0), pedal(0.9, 100)} << Channels{0, 1};

        Notes fifteen;
        // Starts 0.01 s apart make the order of assignment definite, and the common end at 10 s
        // keeps all of them sounding together.
        for (int i = 0; i < 15; ++i)
            fifteen.append(bent(i * 0.01, 10, 40 + i));
        // Channel 9 is kept for percussion, which leaves 15 of the 16 channels.
        QTest::newRow("fifteen overlapping bent notes skip channel 9")
            << fifteen << Pedal{} << Channels{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
        // The plain note lasts until 20 s, so channel 0 stays taken while all fourteen bent notes
        // sound.
        Notes fourteenAndPlain{note(0, 20, 30)};
        for (int i = 0; i < 14; ++i)
            fourteenAndPlain.append(bent(i * 0.01, 10, 40 + i));
        QTest::newRow("a plain note leaves room for fourteen")
            << fourteenAndPlain << Pedal{} << Channels{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    }

    void bentNotesGetChannelsOfTheirOwn()
    {
        QFETCH(Notes, notes);
        QFETCH(Pedal, pedal);
        QFETCH(Channels, channels);
        const auto result = MIDIExpression::events(notes, 0, false, pedal);
        QVERIFY(std::holds_alternative<Events>(result));
        QCOMPARE(noteOnChannels(std::get<Events>(result), notes), channels);
    }

    void pedalMovesTheBendResetNotTheNoteOff_data()
    {
        QTest::addColumn<Pedal>("pedal");
        QTest::addColumn<Events>("bendResetAndNoteOff");

        QTest::newRow("no pedal") << Pedal{} << Events{message(2.0, 0, 0x80, 60, 0), message(2.0, 1, 0xE0, 0, 0x40)};
        // The value 90 at 4 s is still pressed and changes nothing; the first value below 64 after
        // the note's end decides, so the reset waits until 5 s. Earlier, it would bend the tone
        // that the pedal keeps ringing.
        QTest::newRow("released at 5 s") << Pedal{pedal(1.5, 127), pedal(4.0, 90), pedal(5.0, 0)}
                                         << Events{message(2.0, 0, 0x80, 60, 0), message(5.0, 1, 0xE0, 0, 0x40)};
        // A press at the very moment the note ends still catches it, so the reset moves to the
        // release at 3 s.
        QTest::newRow("pressed at the end itself") << Pedal{pedal(2.0, 64), pedal(3.0, 20)}
                                                   << Events{message(2.0, 0, 0x80, 60, 0), message(3.0, 1, 0xE0, 0, 0x40)};
        // Without a release there is no time at which the tone is known to have stopped, so no
        // reset is sent.
        QTest::newRow("never released: no reset") << Pedal{pedal(1.5, 127)} << Events{message(2.0, 0, 0x80, 60, 0)};
        QTest::newRow("released before the end") << Pedal{pedal(0.5, 127), pedal(1.5, 0)}
                                                  << Events{message(2.0, 0, 0x80, 60, 0), message(2.0, 1, 0xE0, 0, 0x40)};
    }

    void pedalMovesTheBendResetNotTheNoteOff()
    {
        QFETCH(Pedal, pedal);
        QFETCH(Events, bendResetAndNoteOff);
        const auto result = MIDIExpression::events({note(1.0, 2.0, 60, {{0.0, 1.0}})}, 0, false, pedal);
        QVERIFY(std::holds_alternative<Events>(result));
        Events tail;
        for (const ExpressionMIDIEvent &e : std::get<Events>(result)) {
            // Note-offs and bend resets have the two lowest priorities, 0 and 1, so this leaves
            // out set-up, bends and note-ons.
            if (e.priority <= ExpressionMIDIEvent::BendReset)
                tail.append(e);
        }
        QCOMPARE(tail, bendResetAndNoteOff);
    }

    void bendRangeAndValues_data()
    {
        QTest::addColumn<Curve>("curve");
        QTest::addColumn<int>("rangeWhole");
        QTest::addColumn<int>("rangeHundredths");
        QTest::addColumn<int>("firstBend"); // 14-bit value at the start

        // 0.4 of 2 semitones: 8192 + 0.2 × 8192 = 9830.4, rounded to 9830.
        QTest::newRow("0.4 gives at least 2") << Curve{{0, 0.4}} << 2 << 0 << 9830;
        // The size of the bend sets the range, not its sign: 8192 - 12.2 / 13 × 8192 = 504.1,
        // rounded to 504.
        QTest::newRow("12.2 rounds up to 13") << Curve{{0, -12.2}} << 13 << 0 << 504;
        // Rounding up would give 128, which does not fit a 7-bit data byte, so the range stops at
        // 127 semitones and 99 cents: 8192 + 127.5 / 127.99 × 8192 = 16352.6, rounded to 16353.
        QTest::newRow("127.5 caps at 127.99") << Curve{{0, 127.5}} << 127 << 99 << 16353;
        QTest::newRow("+2 of 2 clamps to 16383") << Curve{{0, 2}} << 2 << 0 << 16383;
        QTest::newRow("-2 of 2 gives 0") << Curve{{0, -2}} << 2 << 0 << 0;
        // Until the first point at half of the note there is no bend, so the note opens at the
        // centre value.
        QTest::newRow("centre when the first point is later") << Curve{{0.5, 1}} << 2 << 0 << 8192;
    }

    void bendRangeAndValues()
    {
        QFETCH(Curve, curve);
        QFETCH(int, rangeWhole);
        QFETCH(int, rangeHundredths);
        QFETCH(int, firstBend);
        const auto result = MIDIExpression::events({note(0, 1, 60, curve)}, 0, false, {});
        QVERIFY(std::holds_alternative<Events>(result));
        const Events controllers = onChannel(std::get<Events>(result), 0xB0);
        // The six are the two select messages, semitones, cents and the two deselect messages,
        // which is why indexes 2 and 3 hold the range.
        QCOMPARE(controllers.size(), 6);
        QCOMPARE(controllers[2].bytes[2], rangeWhole);
        QCOMPARE(controllers[3].bytes[2], rangeHundredths);
        const Events bends = onChannel(std::get<Events>(result), 0xE0);
        QVERIFY(!bends.isEmpty());
        // The low seven bits travel in the first data byte and the high seven in the second.
        QCOMPARE(bends[0].bytes[1] | (bends[0].bytes[2] << 7), firstBend);
    }

    void percussionUsesChannel9()
    {
        const auto result = MIDIExpression::events({note(0, 1, 36)}, 0, true, {});
        QVERIFY(std::holds_alternative<Events>(result));
        QCOMPARE(std::get<Events>(result), (Events{message(0, 4, 0x99, 36, 100), message(1, 0, 0x89, 36, 0)}));
    }

    void refusesNotes_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<bool>("percussion");
        QTest::addColumn<int>("code");

        QTest::newRow("zero length") << Notes{note(1, 1)} << false << 1;
        QTest::newRow("end before start") << Notes{note(2, 1)} << false << 1;
        QTest::newRow("start not a number") << Notes{note(0, 1), note(notANumber, 1)} << false << 1;
        QTest::newRow("end not a number") << Notes{note(0, notANumber)} << false << 1;
        QTest::newRow("infinite end") << Notes{note(0, infinity)} << false << 1;
        // Both times are finite, but their difference, 2e308, exceeds the largest double and
        // becomes infinite. The length before cutting is what counts: from the start time 0 on it
        // would be finite.
        QTest::newRow("length overflows") << Notes{note(-1e308, 1e308)} << false << 1;
        // Position 1 itself is accepted, as the first test shows; anything past it is not.
        QTest::newRow("bend position past 1") << Notes{note(0, 1, 60, {{1.0000001, 1}})} << false << 1;
        QTest::newRow("bend position not a number") << Notes{note(0, 1, 60, {{notANumber, 1}})} << false << 1;
        QTest::newRow("bend of 128 semitones") << Notes{note(0, 1, 60, {{0.5, -128}})} << false << 1;
        // A bend of 0 semitones is refused as well: in percussion the presence of a point matters,
        // not its size.
        QTest::newRow("bend in percussion") << Notes{note(0, 1, 60, {{0.5, 0}})} << true << 2;
        // Notes are checked by start time, not list position: the one at 0 s is reached before the
        // invalid one at 5 s, so code 2 wins over code 1.
        QTest::newRow("earlier note decides: percussion bend first")
            << Notes{note(5, 4), note(0, 1, 60, {{0.5, 0}})} << true << 2;
        QTest::newRow("earlier note decides: invalid note first")
            << Notes{note(1, 2, 60, {{0.5, 0}}), note(0.5, 0.5)} << true << 1;

        Notes sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen.append(bent(i * 0.01, 10, 40 + i));
        // One more than the 15 channels that bent notes can share out.
        QTest::newRow("sixteen overlapping bent notes") << sixteen << false << 3;
        Notes fifteenAndPlain{note(0, 20, 30)};
        for (int i = 0; i < 15; ++i)
            fifteenAndPlain.append(bent(i * 0.01, 10, 40 + i));
        QTest::newRow("fifteen bent notes over a plain note") << fifteenAndPlain << false << 3;
    }

    void refusesNotes()
    {
        QFETCH(Notes, notes);
        QFETCH(bool, percussion);
        QFETCH(int, code);
        // The unused entry at 0 lets the error code serve directly as the index.
        static const QStringList messages{
            QString(),
            QStringLiteral("Invalid MIDI note or pitch-bend curve."),
            QStringLiteral("Pitch bends require melodic MIDI export."),
            QStringLiteral("Too many overlapping pitch-bend voices for MIDI 1.0 channels."),
        };
        // Each call also gets a pedal event whose time is NaN; the error reported must still be
        // the one about the notes.
        const auto result = MIDIExpression::events(notes, 0, percussion, {pedal(notANumber, 127)});
        QVERIFY(std::holds_alternative<ScoreloomError>(result));
        QCOMPARE(std::get<ScoreloomError>(result),
                 (ScoreloomError{QStringLiteral("Scoreloom.Expression"), code, messages[code]}));
    }

    void taggedEventsNameTheirNote()
    {
        // The later note is listed first, so an index into a list sorted by time would point at
        // the wrong pitch and fail below.
        const Notes notes{note(2, 3, 62), bent(0, 1, 60)};
        const auto result = MIDIExpression::noteEvents(notes, 0, false, {});
        QVERIFY(std::holds_alternative<QList<MIDIExpression::NoteEvent>>(result));
        for (const MIDIExpression::NoteEvent &tagged : std::get<QList<MIDIExpression::NoteEvent>>(result)) {
            // Masking off the channel finds note-offs on any channel, since the bent note need not
            // be on channel 0.
            if (tagged.event.isNoteOn() || (tagged.event.bytes[0] & 0xF0) == 0x80)
                QCOMPARE(tagged.event.bytes[1], notes[tagged.noteIndex].pitch);
        }
    }
};

QTEST_GUILESS_MAIN(MIDIExpressionTest)
#include "tst_midiexpression.moc"
