/*
 * Feeds byte packets to the parser and compares the complete messages it returns. Each `parse`
 * call takes one packet and keeps nothing for the next. Channel messages come out with their
 * status byte restored, real-time bytes come out alone, and sysex and the other system messages
 * are consumed without output. Incomplete messages are dropped.
 */
#include "platform/MIDIPacketParser.h"

#include <QTest>
#include <algorithm>

// Raw packets, as a device would deliver them, split into the messages that
// reach the instrument.
class MIDIPacketParserTest : public QObject {
    Q_OBJECT

    static QByteArray bytes(const char *hex) { return QByteArray::fromHex(hex); }

private slots:
    void splitsPacketsIntoMessages_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QList<QByteArray>>("expected");

        // 3E 00 has no status of its own and takes the 90 before it. It stays a note-on with
        // velocity 0 and is not rewritten as a note-off.
        QTest::newRow("running status") << bytes("903C643E00") << QList{bytes("903C64"), bytes("903E00")};
        // F8 leaves the running status intact, so 3E 40 still becomes a note-on.
        QTest::newRow("clock between running-status messages")
            << bytes("903C64F83E40") << QList{bytes("903C64"), bytes("F8"), bytes("903E40")};
        QTest::newRow("one-byte messages") << bytes("C005D020") << QList{bytes("C005"), bytes("D020")};
        QTest::newRow("all two-byte kinds")
            << bytes("803C00A13C10B24007E30040") << QList{bytes("803C00"), bytes("A13C10"), bytes("B24007"), bytes("E30040")};
        QTest::newRow("leading data without status") << bytes("3C64903C64") << QList{bytes("903C64")};
        // The clock is complete before the note is, so it comes first; the interrupted note then
        // goes on to finish with 64.
        QTest::newRow("clock inside a message comes out alone first")
            << bytes("903CF864") << QList{bytes("F8"), bytes("903C64")};
        QTest::newRow("active sensing inside a program change")
            << bytes("C0FE05") << QList{bytes("FE"), bytes("C005")};
        // The waiting 90 3C is thrown away, and the data after 91 belongs to the new status only.
        QTest::newRow("a new status abandons the message")
            << bytes("903C913E40") << QList{bytes("913E40")};
        // After F7 no status is in force, so 3E 40 is dropped as stray data.
        QTest::newRow("sysex start abandons the message and clears running status")
            << bytes("903CF07EF73E40") << QList<QByteArray>{};
        QTest::newRow("complete sysex") << bytes("F07E7F0901F7903C64") << QList{bytes("903C64")};
        // Without F7 everything after F0 is still sysex data, so 3C 64 must not come out as a
        // note.
        QTest::newRow("sysex without its end") << bytes("F07E7F3C64") << QList<QByteArray>{};
        QTest::newRow("real-time inside an unterminated sysex") << bytes("F001F802") << QList{bytes("F8")};
        // F2 takes two data bytes, 01 and 02; they are consumed with it and the note after them is
        // read normally.
        QTest::newRow("song position") << bytes("F20102903C64") << QList{bytes("903C64")};
        // F6 has no data bytes but still ends the running status, leaving 3E 40 without one.
        QTest::newRow("tune request clears running status") << bytes("903C64F63E40") << QList{bytes("903C64")};
        QTest::newRow("song select cut off") << bytes("F3") << QList<QByteArray>{};
        QTest::newRow("truncated note-on") << bytes("903C") << QList<QByteArray>{};
        QTest::newRow("truncated after a complete one") << bytes("903C6490") << QList{bytes("903C64")};
        QTest::newRow("lone data byte") << bytes("64") << QList<QByteArray>{};
        QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
    }

    void splitsPacketsIntoMessages()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QList<QByteArray>, expected);
        QCOMPARE(MIDIPacketParser::parse(packet), expected);
    }

    // A message is never completed from the next packet, and a sysex split
    // over packets never lets its tail through as notes.
    void packetsAreIndependent_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<QList<QByteArray>>("expected");

        QTest::newRow("note-on split over two packets")
            << QList{bytes("903C"), bytes("64")} << QList<QByteArray>{};
        QTest::newRow("running status does not carry over")
            << QList{bytes("903C64"), bytes("3E40")} << QList{bytes("903C64")};
        // The middle packet is data without a status and the last opens with an end byte that has
        // no start. Both are skipped, and only the note after F7 comes out.
        QTest::newRow("sysex across packets")
            << QList{bytes("F07E7F"), bytes("0901"), bytes("F7903C64")} << QList{bytes("903C64")};
    }

    void packetsAreIndependent()
    {
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QList<QByteArray>, expected);
        QList<QByteArray> messages;
        // Parses each packet separately and joins the results in arrival order; joining the bytes
        // first would hide any dependence between packets.
        for (const QByteArray &packet : packets)
            messages += MIDIPacketParser::parse(packet);
        QCOMPARE(messages, expected);
    }

    // 300 data bytes under one running status: 150 control changes.
    void longPacketUnderRunningStatus()
    {
        // 301 bytes with the status sent once, in front; every message still has to carry its own
        // B0.
        const QByteArray packet = QByteArray(300, char(0x10)).prepend(char(0xB0));
        const QList<QByteArray> messages = MIDIPacketParser::parse(packet);
        QCOMPARE(messages.size(), 150);
        QVERIFY(std::all_of(messages.begin(), messages.end(),
                            [](const QByteArray &message) { return message == QByteArray::fromHex("B01010"); }));
    }
};

// The parser needs no window system, so a core application is enough.
QTEST_GUILESS_MAIN(MIDIPacketParserTest)
#include "tst_midipacketparser.moc"
