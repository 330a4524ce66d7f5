#include "platform/RtMidiInputSystem.h"

#include <QTest>

// RtMidi on whatever MIDI system this machine has (on CI: no sequencer device
// and usually no JACK server, where RtMidi itself throws or crashes): a list,
// never an exception or a crash.
class RtMidiInputTest : public QObject {
    Q_OBJECT

private slots:
    void anyMachineGivesAListAndRefusesUnknownSources()
    {
        RtMidiInputSystem system;
        const QStringList names = system.sourceNames();
        for (const QString &name : names)
            QVERIFY(!name.isEmpty());
        QVERIFY(!system.connect(QStringLiteral("No Such MIDI Source 99:0"), [](const std::uint8_t *, std::size_t) {}));
        system.disconnectAll();
        QCOMPARE(system.sourceNames(), system.sourceNames());
    }
};

QTEST_GUILESS_MAIN(RtMidiInputTest)
#include "tst_rtmidiinput.moc"
