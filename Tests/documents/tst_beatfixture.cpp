/*
 * Writes a beat annotation as a JSON file and compares the result with the expected text byte for
 * byte, so a change in key order, indentation or number format shows up as a failure. Further
 * tests cover the JSON without bar starts, the suggested file name and a write that cannot
 * succeed. They start from one sample annotation, which each test receives as its own copy.
 */
#include "documents/BeatFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

class BeatFixtureTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    static BeatFixture::Contents contents()
    {
        BeatFixture::Contents c;
        c.sourcePath = QStringLiteral("/music/song.wav");
        c.meterNumerator = 3;
        c.meterDenominator = 4;
        c.trimStart = 0.25;
        c.trimEnd = 9.5;
        c.beats = {0.5, 1.0, 1.5, 2.0};
        // Given out of order on purpose: the file has to list 0 before 3.
        c.barStarts = {3, 0};
        return c;
    }

private slots:
    void fileIsSortedIndentedJSON()
    {
        const QString path = dir_.filePath("song.beats.json");
        QCOMPARE(BeatFixture::write(path, contents()), std::nullopt);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // Keys come in alphabetical order at every level, and whole numbers lose their fraction,
        // so the beat at 1.0 is written as 1. The file name is derived from the source path.
        QCOMPARE(text, QByteArray("{\n"
                                  "    \"beats\": [\n"
                                  "        0.5,\n"
                                  "        1,\n"
                                  "        1.5,\n"
                                  "        2\n"
                                  "    ],\n"
                                  "    \"downbeat_indices\": [\n"
                                  "        0,\n"
                                  "        3\n"
                                  "    ],\n"
                                  "    \"format_version\": 1,\n"
                                  "    \"meter\": {\n"
                                  "        \"denominator\": 4,\n"
                                  "        \"numerator\": 3\n"
                                  "    },\n"
                                  "    \"source_file\": \"song.wav\",\n"
                                  "    \"source_path\": \"/music/song.wav\",\n"
                                  "    \"trim\": {\n"
                                  "        \"end\": 9.5,\n"
                                  "        \"start\": 0.25\n"
                                  "    }\n"
                                  "}\n"));
    }

    void noDownbeatsWriteAnEmptyList()
    {
        BeatFixture::Contents c = contents();
        c.barStarts.clear();
        QCOMPARE(BeatFixture::json(c)["downbeat_indices"].toArray(), QJsonArray());
    }

    void proposedName()
    {
        // The audio extension is replaced; a name without one just gains the ending.
        QCOMPARE(BeatFixture::proposedName("/music/song.wav"), QStringLiteral("song.beats.json"));
        QCOMPARE(BeatFixture::proposedName("/music/take"), QStringLiteral("take.beats.json"));
    }

    void unwritablePathGivesTheReason()
    {
        // Writing does not create missing parent folders, so this fails and has to return a reason
        // that is not empty.
        const std::optional<QString> reason = BeatFixture::write(dir_.filePath("missing/folder/x.json"), contents());
        QVERIFY(reason);
        QVERIFY(!reason->isEmpty());
    }
};

QTEST_GUILESS_MAIN(BeatFixtureTest)
#include "tst_beatfixture.moc"
