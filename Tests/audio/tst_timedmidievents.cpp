/*
 * Checks the plain data steps between a preview's notes and an instrument: notes and pedal events
 * become timed MIDI messages, and these are then placed on the host clock. The pedal tests compare
 * the message list with hand-built sustain messages, for its order and channels as well as its
 * values. The remaining tests cover how an instrument is identified, matched and sorted, and how
 * preview modes turn into text and back. They share no state, so they can run in any order.
 */
#include "audio/AUInstrumentIdentity.h"
#include "audio/InstrumentCatalogue.h"
#include "audio/MIDIPreviewPlaybackMode.h"
#include "audio/RenderMIDISchedule.h"
#include "audio/TimedMIDIEvents.h"

#include <QSet>
#include <QTest>

using Events = QList<TimedMIDIEvent>;
using Notes = QList<MIDINotePreview>;
using Pedal = QList<PedalEvent>;
// Needed for the QTest columns and QFETCH calls that carry these lists.
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(Notes)
Q_DECLARE_METATYPE(Pedal)

namespace {

// Builds a control change for controller 64, the sustain pedal in MIDI. The channel is OR-ed into
// the low four bits, so it must be 0 to 15; a larger one would alter the message type.
TimedMIDIEvent sustain(double time, int channel, int value)
{
    return {time, 1, {std::uint8_t(0xB0 | channel), 64, std::uint8_t(value)}};
}

// The mask removes the channel, so sustain messages on all sixteen channels match, while control
// changes with another controller number are left out.
Events sustainOnly(const Events &events)
{
    Events found;
    for (const TimedMIDIEvent &e : events) {
        if ((e.bytes[0] & 0xF0) == 0xB0 && e.bytes[1] == 64)
            found.append(e);
    }
    return found;
}

} // namespace

// The timed messages around the note conversion, the clock placement, and
// the value types that name an instrument and a preview mode.
class TimedMIDIEvents : public QObject {
    Q_OBJECT

private slots:
    void pedalMessages_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<Pedal>("pedal");
        QTest::addColumn<double>("start");
        QTest::addColumn<Events>("expected");

        // The value in force at the start is sent again at the start time, so a pedal pressed at
        // 0.5 is still down when playback begins at 1.0.
        QTest::newRow("pedal down before the start, none after")
            << Notes{} << Pedal{{"a", 0.5, 127}} << 1.0 << Events{sustain(1.0, 0, 127)};
        QTest::newRow("at the start: start value, not a change")
            << Notes{} << Pedal{{"a", 1.0, 100}} << 1.0 << Events{sustain(1.0, 0, 100)};
        // Half a microsecond is too late to count as the start value, which stays 0, and too close
        // to the start to be sent as a change.
        QTest::newRow("within a microsecond after the start: neither")
            << Notes{} << Pedal{{"a", 1.0000005, 100}} << 1.0 << Events{sustain(1.0, 0, 0)};
        // 300 becomes 127 and -5 becomes 0. The first event lies before the start and gives the
        // start value, the second is a change at its own time.
        QTest::newRow("values clamped")
            << Notes{} << Pedal{{"a", 0, 300}, {"b", 2, -5}} << 1.0
            << Events{sustain(1.0, 0, 127), sustain(2.0, 0, 0)};
        QTest::newRow("the last of equal-time events wins")
            << Notes{} << Pedal{{"a", 0.5, 10}, {"b", 0.5, 90}} << 1.0 << Events{sustain(1.0, 0, 90)};
    }

    void pedalMessages()
    {
        QFETCH(Notes, notes);
        QFETCH(Pedal, pedal);
        QFETCH(double, start);
        QFETCH(Events, expected);
        QCOMPARE(makeTimedMIDIEvents(notes, pedal, start), expected);
    }

    void pedalFollowsEveryNoteChannel()
    {
        // Two overlapping bent notes take channels of their own besides 0.
        const Notes notes{MIDINotePreview::make(0, 2, 60, 100),
                          MIDINotePreview::make(0.1, 2, 64, 100, "prediction", {{0.5, 1.0}}),
                          MIDINotePreview::make(0.2, 2, 67, 100, "prediction", {{0.5, -1.0}})};
        const Events events = makeTimedMIDIEvents(notes, {{"a", 1.0, 127}}, 0);
        QSet<int> noteChannels;
        for (const TimedMIDIEvent &e : events) {
            if ((e.bytes[0] & 0xF0) == 0x90)
                noteChannels.insert(e.bytes[0] & 0x0F);
        }
        // Makes sure the notes really spread over three channels; with a single one the
        // comparisons below would prove little.
        QCOMPARE(noteChannels.size(), 3);
        QSet<int> startChannels, changeChannels;
        // The start is 0, so messages at time 0 are the start values and later ones come from the
        // pedal event at 1.0. Both groups have to reach each channel that carries a note.
        for (const TimedMIDIEvent &e : sustainOnly(events))
            (e.time == 0 ? startChannels : changeChannels).insert(e.bytes[0] & 0x0F);
        QCOMPARE(startChannels, noteChannels);
        QCOMPARE(changeChannels, noteChannels);
    }

    void pedalPrecedesANoteAtTheSameTime()
    {
        const Events events = makeTimedMIDIEvents({MIDINotePreview::make(1, 2, 60, 100)}, {{"a", 1, 127}}, 0);
        const auto noteOn = std::find_if(events.begin(), events.end(),
                                         [](const TimedMIDIEvent &e) { return (e.bytes[0] & 0xF0) == 0x90; });
        QVERIFY(noteOn != events.end());
        // Time alone cannot order the two messages at 1, so their place in the list decides: the
        // pedal has to come directly before the note-on.
        QCOMPARE(*(noteOn - 1), sustain(1, 0, 127));
    }

    // The note ends at 1, before it begins at 2, and cannot be converted. The result then holds no
    // notes, but still the pedal's start value on channel 0.
    void aFailedConversionLeavesThePedal()
    {
        QCOMPARE(makeTimedMIDIEvents({MIDINotePreview::make(2, 1, 60, 100)}, {}, 0), Events{sustain(0, 0, 0)});
    }

    void placementMovesMessagesEarlierByTheLatency()
    {
        const Events events{sustain(1.0, 0, 0), sustain(1.5, 0, 0), sustain(0.5, 0, 0)};
        // Host time is anchor plus distance from the start minus latency, in nanoseconds: 1.0 s +
        // 0.5 s - 0.1 s gives 1'400'000'000 for the second event. The schedule keeps the order of
        // the list and does not sort by time.
        const RenderMIDISchedule schedule = RenderMIDISchedule::place(events, 1.0, 1'000'000'000, 0.1, 48000);
        QCOMPARE(schedule.events[0].hostTime, 900'000'000u);
        QCOMPARE(schedule.events[1].hostTime, 1'400'000'000u);
        QCOMPARE(schedule.events[2].hostTime, 900'000'000u); // due before the start: at the anchor
        // 50 ms minus a latency of 100 ms would be negative, which an unsigned host time cannot
        // hold, so it stops at 0. A negative latency, as in the next check, counts as none.
        QCOMPARE(RenderMIDISchedule::place(events, 1.0, 50'000'000, 0.1, 48000).events[0].hostTime, 0u);
        QCOMPARE(RenderMIDISchedule::place(events, 1.0, 50'000'000, -1, 48000).events[0].hostTime, 50'000'000u);
    }

    void identityDictionaryAndKey()
    {
        const AUInstrumentIdentity identity{0x61756D75, 0x12AB, 0, "Piano"};
        // Each code is written as eight upper-case hex digits with leading zeros, so 0x12AB
        // becomes 000012AB.
        QCOMPARE(identity.componentKey(), QStringLiteral("61756D75-000012AB-00000000"));
        QCOMPARE(AUInstrumentIdentity::fromDictionary(identity.dictionary()), identity);
        // The name is for display and may be missing or of the wrong type; a stock name then takes
        // its place. The type code is required, and without a numeric one no identity comes back.
        QVariantMap noName = identity.dictionary();
        noName.remove("name");
        QCOMPARE(AUInstrumentIdentity::fromDictionary(noName)->name, QStringLiteral("Audio Unit Instrument"));
        noName["name"] = 5;
        QCOMPARE(AUInstrumentIdentity::fromDictionary(noName)->name, QStringLiteral("Audio Unit Instrument"));
        QVariantMap textType = identity.dictionary();
        textType["type"] = "aumu";
        QVERIFY(!AUInstrumentIdentity::fromDictionary(textType));
        textType.remove("type");
        QVERIFY(!AUInstrumentIdentity::fromDictionary(textType));
    }

    void componentCodesComeFromTheURI()
    {
        const InstrumentComponent a = InstrumentComponent::fromURI("http://example.org/plugins/a", "A", "Ex");
        const InstrumentComponent b = InstrumentComponent::fromURI("http://example.org/plugins/b", "B", "Ex");
        QCOMPARE(a.type, 0x61756D75u);
        QCOMPARE(a.manufacturer, b.manufacturer);
        QVERIFY(a.subtype != b.subtype);
        // The subtype depends on the URI and not on the name or manufacturer, so a plugin that
        // changes its display name keeps its code.
        QCOMPARE(InstrumentComponent::fromURI(a.uri, "Other", "").subtype, a.subtype);
        const AUInstrumentIdentity renamed{a.type, a.subtype, a.manufacturer, "Renamed"};
        // Stands second in the list and under another name, so it can be found neither by position
        // nor by name, just by its codes.
        QCOMPARE(InstrumentCatalogue::componentMatching({b, a}, renamed), a);
    }

    void catalogueGroupsByManufacturerIgnoringCase()
    {
        QList<InstrumentComponent> list{InstrumentComponent::fromURI("u:1", "z", "Set"),
                                        InstrumentComponent::fromURI("u:2", "a", "set"),
                                        InstrumentComponent::fromURI("u:3", "a", "Set"),
                                        InstrumentComponent::fromURI("u:4", "Beta", "Acme"),
                                        InstrumentComponent::fromURI("u:5", "alpha", "acme")};
        // Groups come first, acme before set, then names, both ignoring case: alpha precedes Beta
        // although capitals sort first in plain character order. The entries u:2 and u:3 are equal
        // in both and end up in that order.
        InstrumentCatalogue::sort(list);
        QStringList order;
        for (const InstrumentComponent &c : list)
            order << c.uri;
        QCOMPARE(order, (QStringList{"u:5", "u:4", "u:2", "u:3", "u:1"}));
    }

    void previewModes()
    {
        QStringList raws, titles;
        for (MIDIPreviewPlaybackMode mode : MIDIPreviewPlaybackModes::allCases()) {
            raws << MIDIPreviewPlaybackModes::rawValue(mode);
            titles << MIDIPreviewPlaybackModes::menuTitle(mode);
            // The raw value must lead back to the same mode. Reading is case-sensitive, as the
            // last check shows: "Original" gives nothing.
            QCOMPARE(MIDIPreviewPlaybackModes::fromRawValue(raws.last()), mode);
        }
        QCOMPARE(raws, (QStringList{"original", "instrument", "both"}));
        QCOMPARE(titles, (QStringList{"Original Audio", "Audio Unit Instrument", "Original Audio + Instrument"}));
        QCOMPARE(MIDIPreviewPlaybackModes::fromRawValue("Original"), std::nullopt);
    }
};

// Nothing here needs a window system, so the variant without a GUI application is enough.
QTEST_GUILESS_MAIN(TimedMIDIEvents)
#include "tst_timedmidievents.moc"
