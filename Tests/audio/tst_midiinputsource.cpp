/*
 * Checks the text and identity that MIDIInputSource derives from plain strings, so no MIDI device
 * is needed. One table sets name, maker and model and compares the display name; another passes
 * raw port names to fromPortName. The last test compares the IDs of sources made from similar port
 * names.
 */
#include "audio/MIDIInputSource.h"

#include <QTest>

// Names and IDs of MIDI sources: what the menu shows, and an ID that stays
// when the same device comes back under other port numbers.
class MIDIInputSourceTest : public QObject {
    Q_OBJECT

private slots:
    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name alone") << "Keys" << "" << "" << "Keys";
        // A maker that repeats the name is dropped, and the model follows alone.
        QTest::newRow("maker equal to the name") << "Keys" << "Keys" << "K-61" << "Keys · K-61";
        // The maker is compared with the name only, so a model equal to the maker is still written
        // out.
        QTest::newRow("maker and model equal to each other") << "Keys" << "Acme" << "Acme" << "Keys · Acme Acme";
        QTest::newRow("both") << "Keys" << "Acme" << "K-61" << "Keys · Acme K-61";
    }

    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, manufacturer);
        QFETCH(QString, model);
        QFETCH(QString, expected);
        MIDIInputSource source;
        source.name = name;
        source.manufacturer = manufacturer;
        source.model = model;
        QCOMPARE(source.displayName(), expected);
    }

    void portNames_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("expectedName");
        QTest::newRow("ALSA port numbers dropped") << "Keys:Keys MIDI 1 24:0" << "Keys:Keys MIDI 1";
        QTest::newRow("JACK name kept") << "system:midi_capture_1" << "system:midi_capture_1";
        // Nothing is left once the port numbers are removed, so the name is made from the number
        // passed to fromPortName, which is 3 in this test.
        QTest::newRow("numbers only") << " 24:0" << "MIDI Input 3";
    }

    void portNames()
    {
        QFETCH(QString, portName);
        QFETCH(QString, expectedName);
        const MIDIInputSource source = MIDIInputSource::fromPortName(portName, 3);
        QCOMPARE(source.name, expectedName);
        QCOMPARE(source.endpoint, 3u);
    }

    void idFollowsTheNameNotThePortNumbers()
    {
        const auto first = MIDIInputSource::fromPortName(QStringLiteral("Keys:Keys MIDI 1 24:0"), 1);
        // Both the port numbers and the endpoint differ from the first source, so an equal ID
        // shows that neither goes into it.
        const auto replugged = MIDIInputSource::fromPortName(QStringLiteral("Keys:Keys MIDI 1 32:0"), 2);
        // This one has the first source's port numbers and endpoint, and only the name sets it
        // apart.
        const auto other = MIDIInputSource::fromPortName(QStringLiteral("Pads:Pads MIDI 1 24:0"), 1);
        QCOMPARE(first.uniqueID, replugged.uniqueID);
        QVERIFY(first.uniqueID != other.uniqueID);
    }
};

QTEST_GUILESS_MAIN(MIDIInputSourceTest)
#include "tst_midiinputsource.moc"
