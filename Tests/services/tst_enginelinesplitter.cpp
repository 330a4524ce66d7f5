/*
 * Feeds byte chunks to an EngineLineSplitter and checks which JSON objects come out, and in which
 * order. All writes of a row go to one splitter, so an unfinished line or a skip in progress
 * carries over from write to write, while each row starts with a new one.
 */
#include "services/EngineLineSplitter.h"

#include <QTest>

using Writes = QList<QByteArray>;

class EngineLineSplitterTest : public QObject {
    Q_OBJECT

private slots:
    void splitsEvents_data()
    {
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<QStringList>("events"); // the "event" value of each delivered object

        QTest::newRow("event split over writes") << Writes{"{\"ev", "ent\":\"a\"", "}\n"} << QStringList{"a"};
        QTest::newRow("two events in one write") << Writes{"{\"event\":\"a\"}\n{\"event\":\"b\"}\n"}
                                                 << QStringList{"a", "b"};
        QTest::newRow("empty, non-JSON and array lines skipped")
            << Writes{"\n", "not json\n[1,2]\n", "{\"event\":\"c\"}\n"} << QStringList{"c"};
        // Without its newline the second object might still be growing, so it is held back even
        // though it already parses.
        QTest::newRow("last line without newline kept back") << Writes{"{\"event\":\"a\"}\n{\"event\":\"b\"}"}
                                                             << QStringList{"a"};
        // Exactly 26 bytes, as the newline does not count towards the limit; one letter more, as
        // in the next row, makes 27 and is dropped.
        QTest::newRow("line at the limit delivered") << Writes{"{\"event\":\"abcdefghijklmn\"}\n"}
                                                     << QStringList{"abcdefghijklmn"};
        QTest::newRow("over-long line in one write skipped")
            << Writes{"{\"event\":\"abcdefghijklmno\"}\n{\"event\":\"d\"}\n"} << QStringList{"d"};
        // The pieces add up to 10, 20, 30 and 42 bytes, so the limit of 26 is passed in the third
        // write, long before the newline.
        QTest::newRow("over-long line over many writes skipped")
            << Writes{"{\"event\":\"", "0123456789", "0123456789", "0123456789\"}", "\n{\"event\":\"e\"}\n"}
            << QStringList{"e"};
        QTest::newRow("skipping ends at the newline of a later write")
            << Writes{"0123456789012345678901234567890", "more", "tail\n{\"event\":\"f\"}\n"} << QStringList{"f"};
    }

    void splitsEvents()
    {
        QFETCH(Writes, writes);
        QFETCH(QStringList, events);
        EngineLineSplitter splitter(26); // {"event":"abcdefghijklmn"} is 26 bytes
        QStringList delivered;
        for (const QByteArray &write : writes) {
            for (const QJsonObject &event : splitter.consume(write))
                delivered.append(event.value("event").toString());
        }
        QCOMPARE(delivered, events);
    }
};

QTEST_GUILESS_MAIN(EngineLineSplitterTest)
#include "tst_enginelinesplitter.moc"
