/*
 * Checks the rows of the input menu and the texts and names that go with a choice, using made-up
 * devices instead of hardware. The menu tests flatten the nested rows into text lines, so that a
 * whole menu can be compared as one string. Channel numbers are zero-based in the data and
 * one-based in the texts shown to the user. A channel list without a value stands for all channels
 * of the device.
 */
#include "audio/AudioInputChoices.h"

#include <QTest>

using namespace AudioInputChoices;
using Channels = std::optional<QList<int>>;
// Lets the optional list travel through the QVariant-based columns of a data-driven test.
Q_DECLARE_METATYPE(Channels)

namespace {

AudioInputDevice device(const QString &uid, const QString &name, const QStringList &channels)
{
    return {0, uid, name, channels};
}

// The rows as indented lines: "*" marks a ticked choice, "=" its channels
// ("all" for every channel) and "@" its device.
void describe(const QList<MenuRow> &rows, int depth, QStringList &lines)
{
    for (const MenuRow &row : rows) {
        const QString indent(depth * 2, QLatin1Char(' '));
        switch (row.kind) {
        case MenuRow::Kind::separator:
            lines.append(indent + "---");
            break;
        case MenuRow::Kind::refresh:
            lines.append(indent + row.title + " (refresh)");
            break;
        case MenuRow::Kind::device:
            lines.append(indent + row.title + " >");
            // Rows inside a device go one level deeper, which indents them by two more spaces.
            describe(row.rows, depth + 1, lines);
            break;
        case MenuRow::Kind::choice: {
            QStringList channels;
            for (int channel : row.channels.value_or(QList<int>{}))
                channels.append(QString::number(channel));
            // A missing list prints "all", while an empty one would print nothing after "=", so
            // the two stay distinguishable in the expected text.
            lines.append(indent + (row.checked ? "* " : "") + row.title + " =" + (row.channels ? channels.join(',') : "all")
                         + " @" + row.uid.value_or("default"));
            break;
        }
        }
    }
}

} // namespace

// The Audio Input submenu's rows and ticks, and the texts of a choice.
class AudioInputChoicesTest : public QObject {
    Q_OBJECT

private slots:
    // An expected text with line breaks is the whole menu; one without is just the ticked line,
    // and an empty one means that nothing is ticked.
    void menuOffersPairsMonosAndAll_data()
    {
        QTest::addColumn<std::optional<QString>>("selectedUID");
        QTest::addColumn<Channels>("selectedChannels");
        QTest::addColumn<QString>("expected");

        QTest::newRow("default input ticked") << std::optional<QString>() << Channels(QList<int>{0, 1}) << QStringLiteral(
            "* System Default · Stereo 1–2 =0,1 @default\n"
            "---\n"
            "Desk >\n"
            "  Mono 1 · Voice =0 @desk\n"
            "  ---\n"
            "  All Input Channels =all @desk\n"
            "Empty >\n"
            "  All Input Channels =all @empty\n"
            "Three >\n"
            "  Stereo 1–2 · Input 1 / Input 2 =0,1 @three\n"
            "  ---\n"
            "  Mono 1 · Input 1 =0 @three\n"
            "  Mono 2 · Input 2 =1 @three\n"
            "  Mono 3 · Input 3 =2 @three\n"
            "  ---\n"
            "  All Input Channels =all @three\n"
            "---\n"
            "Refresh Inputs (refresh)");
        // The two leading spaces belong to the expected text, since the ticked row sits inside a
        // device.
        QTest::newRow("all channels of a device ticked") << std::optional<QString>(QStringLiteral("three")) << Channels()
                                                         << QStringLiteral("  * All Input Channels =all @three");
        QTest::newRow("a mono channel ticked") << std::optional<QString>(QStringLiteral("three"))
                                               << Channels(QList<int>{2}) << QStringLiteral("  * Mono 3 · Input 3 =2 @three");
        // This device is not in the list. The default input and "Three" both offer channels 0 and
        // 1, yet neither may be ticked, so matching channels alone are not enough.
        QTest::newRow("the same channels of another device: no tick") << std::optional<QString>(QStringLiteral("gone"))
                                                                     << Channels(QList<int>{0, 1}) << QString();
    }

    void menuOffersPairsMonosAndAll()
    {
        QFETCH(std::optional<QString>, selectedUID);
        QFETCH(Channels, selectedChannels);
        QFETCH(QString, expected);
        // One, no and three channels cover the edge cases: a single channel gives no stereo pair,
        // an empty device keeps only its "All" row, and the third channel of "Three" is left
        // without a partner.
        const std::vector<AudioInputDevice> devices{
            device("desk", "Desk", {"Voice"}),
            device("empty", "Empty", {}),
            device("three", "Three", {"Input 1", "Input 2", "Input 3"}),
        };
        QStringList lines;
        describe(menuRows(devices, selectedUID, selectedChannels), 0, lines);
        QStringList ticked;
        for (const QString &line : lines) {
            // Trimming comes first because ticks inside a device are indented.
            if (line.trimmed().startsWith('*'))
                ticked.append(line);
        }
        if (expected.contains('\n'))
            QCOMPARE(lines.join('\n'), expected);
        else
            QCOMPARE(ticked, expected.isEmpty() ? QStringList() : QStringList{expected});
    }

    void noDevicesLeaveTheDefaultAndRefresh()
    {
        QStringList lines;
        // With no devices their group disappears together with its separator, leaving one
        // separator instead of two.
        describe(menuRows({}, std::nullopt, QList<int>{0, 1}), 0, lines);
        QCOMPARE(lines, (QStringList{"* System Default · Stereo 1–2 =0,1 @default", "---", "Refresh Inputs (refresh)"}));
    }

    void channelTexts_data()
    {
        QTest::addColumn<Channels>("channels");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << Channels() << "all channels";
        // An empty list reads the same as a missing one here.
        QTest::newRow("empty") << Channels(QList<int>{}) << "all channels";
        QTest::newRow("pair") << Channels(QList<int>{2, 3}) << "stereo channels 3–4";
        QTest::newRow("one") << Channels(QList<int>{0}) << "mono channel 1";
        // Three channels are neither mono nor a pair, so the text names the first in list order,
        // not the lowest: index 4 becomes channel 5.
        QTest::newRow("three: the first") << Channels(QList<int>{4, 1, 2}) << "mono channel 5";
    }

    void channelTexts()
    {
        QFETCH(Channels, channels);
        QTEST(channelDescription(channels), "text");
    }

    void devicesSortByNameIgnoringCase()
    {
        const std::vector<AudioInputDevice> sorted = sortedByName({
            device("1", "zoom", {}), device("2", "Built-in", {}), device("3", "apogee", {}), device("4", "built-in", {}),
            device("5", "Built-in", {}),
        });
        QStringList uids;
        for (const AudioInputDevice &d : sorted)
            uids.append(d.uid);
        // Devices 2, 4 and 5 are equal when case is ignored, so they must keep their input order.
        // A case-sensitive sort would put "Built-in" ahead of "apogee".
        QCOMPARE(uids, (QStringList{"3", "2", "4", "5", "1"}));
        QCOMPARE(deviceName(sorted, QStringLiteral("3")), QStringLiteral("apogee"));
        // An id that is not in the list gets the same text as no id at all.
        QCOMPARE(deviceName(sorted, QStringLiteral("9")), QStringLiteral("System Default"));
        QCOMPARE(deviceName(sorted, std::nullopt), QStringLiteral("System Default"));
    }

    void takeNamesCountOnWithinASecond()
    {
        // The 600 milliseconds don't appear in the name, so takes started within one second differ
        // only by their number. The first take carries no number, and later ones are not padded
        // with zeros.
        const QDateTime start(QDate(2026, 1, 2), QTime(3, 4, 5, 600));
        QCOMPARE(takeFileName(start, 1), QStringLiteral("Scoreloom Recording 2026-01-02 03.04.05.wav"));
        QCOMPARE(takeFileName(start, 2), QStringLiteral("Scoreloom Recording 2026-01-02 03.04.05 2.wav"));
        QCOMPARE(takeFileName(start, 12), QStringLiteral("Scoreloom Recording 2026-01-02 03.04.05 12.wav"));
    }
};

// The tests need no windows, so they run on a core application without a display.
QTEST_GUILESS_MAIN(AudioInputChoicesTest)
#include "tst_audioinputchoices.moc"
