/*
 * Writes settings files as plain text and checks which values a newly built controller takes from
 * them, then checks the underlying conversions one value at a time. Each row of the first table
 * holds the lines to store and the expected value of the fields read. The file must be written and
 * synced before the controller is constructed, because the fields are compared straight after
 * construction, without launching. A guard keeps all of this inside Qt's test location, since the
 * file is deleted after each row.
 */
#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/SettingsValues.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using Channels = std::optional<QList<int>>;
using UniqueID = std::optional<qint32>;
using DeviceID = std::optional<QString>;
// The test table stores its cells by meta type, so the optional types need declaring. An empty
// optional can then be an expected value like any other.
Q_DECLARE_METATYPE(Channels)
Q_DECLARE_METATYPE(UniqueID)
Q_DECLARE_METATYPE(DeviceID)

// The settings file as the program finds it after a restart: text only.
class SettingsTest : public QObject {
    Q_OBJECT

    QString settingsFile;

    void storeSettingsText(const QByteArray &lines)
    {
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QSettings keeps keys without a group under [General] in its INI format, so the rows can
        // list bare keys.
        file.write("[General]\n" + lines);
        file.close();
        // QSettings shares its loaded content between objects for the same file. Syncing makes it
        // pick up the text just written behind its back.
        QSettings().sync();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
        settingsFile = QSettings().fileName();
        // Stops the run unless test mode has moved the file, because cleanup() deletes whatever
        // this path names.
        QVERIFY(settingsFile.contains(QStringLiteral(".qttest")));
        // Opening a file for writing does not create its directory, which may be missing on a
        // first run.
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
    }

    void cleanup() { QFile::remove(settingsFile); }

    void readsStoredSettingsWithDefaults_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("midiInputEnabled");
        QTest::addColumn<UniqueID>("midiInputUniqueID");
        QTest::addColumn<DeviceID>("audioInputUID");
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<int>("controllerLaneCC");
        QTest::addColumn<bool>("autoBeat");
        QTest::addColumn<bool>("returnsToCursor");
        QTest::addColumn<int>("gridSubdivision");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<bool>("velocityLane");
        QTest::addColumn<bool>("noteNames");

        // The result when no usable channel setting is stored: the first two channels, counted
        // from 0.
        const Channels firstTwo = QList<int>{0, 1};
        QTest::newRow("nothing stored: every default")
            << QByteArray() << true << UniqueID() << DeviceID() << firstTwo << 0 << true << false << 2
            << true << true << true;
        // Each of the six Booleans is stored as the opposite of its default, so a key that was not
        // read would show up as a wrong value.
        QTest::newRow("false and true come back as text")
            << QByteArray("midiInputEnabled=false\nautoBeatDetectionOnImport=false\nreturnsToCursorOnStop=true\n"
                          "pianoRollSnapEnabled=false\nshowsVelocityLane=false\nshowsMIDINoteNames=false\n")
            << false << UniqueID() << DeviceID() << firstTwo << 0 << false << true << 2 << false
            << false << false;
        // The MIDI id is signed and keeps its minus sign, and 3 is accepted as a grid subdivision
        // where 0 and 5 below are not.
        QTest::newRow("numbers as text, and 0 or 1 for Booleans")
            << QByteArray("midiInputEnabled=0\nmidiInputUniqueID=-123456\ncontrollerLaneCC=64\n"
                          "pianoRollGridSubdivision=3\nreturnsToCursorOnStop=1\naudioInputDeviceUID=USB-7\n")
            << false << UniqueID(-123456) << DeviceID(QStringLiteral("USB-7")) << firstTwo << 64
            << true << true << 3 << true << true << true;
        // The default for note names is true, so false here shows that a key with unknown text
        // does not count as a missing key.
        QTest::newRow("unrecognised text is false; controller kept as stored")
            << QByteArray("showsMIDINoteNames=maybe\ncontrollerLaneCC=7\n") << true << UniqueID()
            << DeviceID() << firstTwo << 7 << true << false << 2 << true << true << false;
        QTest::newRow("grid subdivision 0 gives 2") << QByteArray("pianoRollGridSubdivision=0\n") << true
                                                   << UniqueID() << DeviceID() << firstTwo << 0
                                                   << true << false << 2 << true << true << true;
        QTest::newRow("grid subdivision 5 gives 2") << QByteArray("pianoRollGridSubdivision=5\n") << true
                                                   << UniqueID() << DeviceID() << firstTwo << 0
                                                   << true << false << 2 << true << true << true;
        // 4294967296 is 2 to the power of 32, and cutting it to 32 bits would give the id 0. The
        // row expects no id at all instead.
        QTest::newRow("MIDI id beyond 32 bits listens to all sources")
            << QByteArray("midiInputUniqueID=4294967296\n") << true << UniqueID() << DeviceID()
            << firstTwo << 0 << true << false << 2 << true << true << true;
        // QSettings reads text with commas as a list of strings, so the numbers need converting.
        // The list wins over the older single-channel key, whose 5 is ignored.
        QTest::newRow("channel list as the settings file keeps it")
            << QByteArray("audioInputDeviceChannels=2, 3\naudioInputDeviceChannel=5\n") << true << UniqueID()
            << DeviceID() << Channels(QList<int>{2, 3}) << 0 << true << false << 2 << true << true
            << true;
        // A list with one value has no comma to mark it as a list, so it is kept as a serialized
        // variant. It must still give {4} and not the default pair.
        QTest::newRow("one-channel list")
            << QByteArray("audioInputDeviceChannels=@Variant(\\0\\0\\0\\t\\0\\0\\0\\x1\\0\\0\\0\\x2\\0\\0\\0\\x4)\n")
            << true << UniqueID() << DeviceID() << Channels(QList<int>{4}) << 0 << true << false << 2
            << true << true << true;
        // @Invalid() stands for a stored value with nothing in it, so the older key decides and
        // its one channel becomes a one-element list.
        QTest::newRow("empty channel list falls back to the older key")
            << QByteArray("audioInputDeviceChannels=@Invalid()\naudioInputDeviceChannel=3\n") << true << UniqueID()
            << DeviceID() << Channels(QList<int>{3}) << 0 << true << false << 2 << true << true
            << true;
        // An empty list differs from a missing one: missing gives {0, 1}, as in the USB-7 row
        // above, while present but empty gives no list, which means all channels.
        QTest::newRow("empty channel list alone: all channels")
            << QByteArray("audioInputDeviceUID=USB-7\naudioInputDeviceChannels=@Invalid()\n") << true << UniqueID()
            << DeviceID(QStringLiteral("USB-7")) << Channels() << 0 << true << false << 2 << true << true << true;
        // With no number to use and no older key, the text counts as nothing stored.
        QTest::newRow("channel list of text alone: the first two")
            << QByteArray("audioInputDeviceChannels=left\n") << true << UniqueID() << DeviceID() << firstTwo << 0
            << true << false << 2 << true << true << true;
        // One bad element discards the whole list: the result is {6} from the older key, not {1}.
        QTest::newRow("channel list with a non-number falls back to the older key")
            << QByteArray("audioInputDeviceChannels=1, left\naudioInputDeviceChannel=6\n") << true << UniqueID()
            << DeviceID() << Channels(QList<int>{6}) << 0 << true << false << 2 << true << true
            << true;
    }

    void readsStoredSettingsWithDefaults()
    {
        QFETCH(QByteArray, stored);
        storeSettingsText(stored);

        const SCORELOOMAppDelegate controller;

        QTEST(controller.midiInputEnabled, "midiInputEnabled");
        QTEST(controller.selectedMIDIInputUniqueID, "midiInputUniqueID");
        QTEST(controller.selectedAudioInputUID, "audioInputUID");
        QTEST(controller.selectedAudioInputChannels, "channels");
        QTEST(controller.selectedControllerLaneCC, "controllerLaneCC");
        QTEST(controller.autoBeatDetectionOn, "autoBeat");
        QTEST(controller.returnsToCursorOnStop, "returnsToCursor");
        QTEST(controller.pianoRollGridSubdivision, "gridSubdivision");
        QTEST(controller.pianoRollSnapEnabled, "snap");
        QTEST(controller.showsVelocityLane, "velocityLane");
        QTEST(controller.showsMIDINoteNames, "noteNames");
    }

    // Each value goes through both conversions, so a row also shows what the less fitting one
    // makes of it.
    void convertsStoredValuesByTheExpectedType_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<qint64>("asInteger");

        QTest::newRow("bool false") << QVariant(false) << false << qint64(0);
        // Letter case does not matter, and a word that is true as a Boolean still gives 0 as an
        // integer.
        QTest::newRow("text TRUE") << QVariant(QStringLiteral("TRUE")) << true << qint64(0);
        QTest::newRow("text yes") << QVariant(QStringLiteral("yes")) << true << qint64(0);
        // Blanks around a number are ignored, and text holding a nonzero number is true.
        QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 42 ")) << true << qint64(42);
        QTest::newRow("decimal text cut toward zero") << QVariant(QStringLiteral("-2.9")) << true << qint64(-2);
        // 1e300 lies far outside 64 bits, where a plain cast from double is undefined in C++, so
        // the limit is expected instead.
        QTest::newRow("huge number saturates") << QVariant(1e300) << true << std::numeric_limits<qint64>::max();
        // Integer text is limited in the same way: twenty nines are beyond the lowest 64-bit
        // value, about -9.2e18.
        QTest::newRow("huge integer text saturates")
            << QVariant(QStringLiteral("-99999999999999999999")) << true << std::numeric_limits<qint64>::min();
        // Qt's own conversion from text to double accepts "inf" and "nan", so these rows make sure
        // that neither passes as true or as a saturated integer.
        QTest::newRow("text inf is no number") << QVariant(QStringLiteral("inf")) << false << qint64(0);
        QTest::newRow("text nan is no number") << QVariant(QStringLiteral("nan")) << false << qint64(0);
        // A list is not unwrapped, even when its only element would convert by itself.
        QTest::newRow("list is neither") << QVariant(QStringList{QStringLiteral("1")}) << false << qint64(0);
    }

    void convertsStoredValuesByTheExpectedType()
    {
        QFETCH(QVariant, value);
        QTEST(SettingsValues::toBool(value), "asBool");
        QTEST(SettingsValues::toInteger(value), "asInteger");
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
