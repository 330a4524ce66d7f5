/*
 * Checks how a training library is read into rows: which files count as item records, how set
 * names and titles fall back, and how rows and set names are ordered. Tests write metadata.json
 * files below root with put(), list them through listTrainingSetRows and compare the rows in the
 * short form "set/title". Since init() gives every data row its own root, no library sees the
 * files of another. The comparison that the ordering builds on is also tested by itself at the
 * end.
 */
#include "TrainingFiles.h"
#include "training/LocalizedStandardCompare.h"
#include "training/ScoreloomTrainingSetRow.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The members are raw JSON text, so a row can hold wrong types. With none given the comma is left
// out too, and item({}) is an object with the format alone.
QByteArray item(const QByteArray &members)
{
    return "{\"format\": \"Scoreloom Training Item\"" + (members.isEmpty() ? QByteArray() : ", " + members) + "}";
}

QStringList setsAndTitles(const QList<ScoreloomTrainingSetRow> &rows)
{
    QStringList shown;
    for (const ScoreloomTrainingSetRow &row : rows)
        shown.append(row.setName() + QLatin1Char('/') + row.title());
    return shown;
}

} // namespace

class TrainingSetRowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString root;

    // A failing QVERIFY marks the test as failed but returns only from this helper; the calling
    // test runs on.
    void put(const QString &relative, const QByteArray &bytes)
    {
        QVERIFY(writeBytes(root + QLatin1Char('/') + relative, bytes));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The data tag is part of the path because the rows of a test write to the same relative file.
    // Sharing one root would let records of an earlier row be listed again.
    void init()
    {
        root = scratch.filePath(QString::fromLatin1(QTest::currentTestFunction())
                                + QString::fromLatin1(QTest::currentDataTag()));
    }

    // Each record file alone in a library: listed with its set name and title,
    // or not listed ("-").
    void recordsAreReadAsListed_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("listedAs");

        QTest::newRow("complete") << item("\"training_set\": \"Set A\", \"title\": \"Etude\", \"id\": \"x\"")
                                  << "Set A/Etude";
        QTest::newRow("no format") << QByteArray("{\"training_set\": \"Set A\", \"title\": \"Etude\"}") << "-";
        QTest::newRow("annotation format")
            << QByteArray("{\"format\": \"Scoreloom Training Annotation\", \"title\": \"Etude\"}") << "-";
        // The format must match to the letter, case included.
        QTest::newRow("format of another case") << QByteArray("{\"format\": \"scoreloom training item\"}") << "-";
        QTest::newRow("format not a string") << QByteArray("{\"format\": 3}") << "-";
        QTest::newRow("empty object") << QByteArray("{}") << "-";
        QTest::newRow("top-level array") << QByteArray("[{\"format\": \"Scoreloom Training Item\"}]") << "-";
        QTest::newRow("not JSON") << QByteArray("{\"format\": \"Scoreloom Training Item\",") << "-";
        QTest::newRow("empty file") << QByteArray() << "-";
        QTest::newRow("no set, no title, no id") << item({}) << "Unsorted/Untitled";
        // Only a missing or wrongly typed set name becomes "Unsorted"; an empty string is kept as
        // it is.
        QTest::newRow("empty set name is a name") << item("\"training_set\": \"\", \"title\": \"T\"") << "/T";
        QTest::newRow("set name of another type") << item("\"training_set\": 7, \"title\": \"T\"") << "Unsorted/T";
        QTest::newRow("null set name") << item("\"training_set\": null, \"title\": \"T\"") << "Unsorted/T";
        QTest::newRow("title falls back to id") << item("\"training_set\": \"S\", \"id\": \"abc\"") << "S/abc";
        QTest::newRow("title of another type") << item("\"training_set\": \"S\", \"title\": [], \"id\": \"abc\"")
                                               << "S/abc";
        // The title is tried first, then the id, and each counts only as a string. With false and
        // 5 both drop out, which leaves "Untitled".
        QTest::newRow("id of another type") << item("\"training_set\": \"S\", \"title\": false, \"id\": 5")
                                            << "S/Untitled";
    }

    void recordsAreReadAsListed()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, listedAs);
        put(QStringLiteral("piano/model/item/metadata.json"), contents);

        const QList<ScoreloomTrainingSetRow> rows = listTrainingSetRows(root);
        if (listedAs == QLatin1String("-")) {
            QVERIFY(rows.isEmpty());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(setsAndTitles(rows).front(), listedAs);
        QCOMPARE(rows.front().metadataURL, QUrl::fromLocalFile(root + QStringLiteral("/piano/model/item/metadata.json")));
        QCOMPARE(rows.front().itemFolderPath(), root + QStringLiteral("/piano/model/item"));
        // The fallbacks belong to setName() and title() alone: metadata keeps the record as read,
        // members of the wrong type included.
        QCOMPARE(rows.front().metadata, QJsonDocument::fromJson(contents).object()); // kept whole
    }

    void onlyVisibleFilesNamedExactlyMetadataAreListed()
    {
        const QByteArray record = item("\"training_set\": \"S\", \"title\": \"%1\"");
        // replace() changes the array in place, so it works on a copy and the template keeps its
        // %1 for the next call.
        const auto titled = [&](const char *title) { return QByteArray(record).replace("%1", title); };
        put(QStringLiteral("metadata.json"), titled("at the root"));
        put(QStringLiteral("a/b/c/d/e/metadata.json"), titled("deep"));
        put(QStringLiteral(".hidden/item/metadata.json"), titled("in a hidden folder"));
        put(QStringLiteral("piano/.metadata.json"), titled("hidden file"));
        put(QStringLiteral("piano/Metadata.json"), titled("other case"));
        put(QStringLiteral("piano/metadata.json.bak"), titled("other name"));
        // Folders with these two suffixes are packages and are not entered, even though the record
        // inside has the right name and format.
        put(QStringLiteral("Song.scrlom/item/metadata.json"), titled("in a project package"));
        put(QStringLiteral("Song-diagnostic.scoreloom-report/metadata.json"), titled("in a report package"));

        // Of the eight files just two remain: depth does not matter, from the root itself down to
        // five folders below it.
        QCOMPARE(setsAndTitles(listTrainingSetRows(root)), (QStringList{"S/at the root", "S/deep"}));
    }

    void rowsAreOrderedBySetThenTitle()
    {
        const auto record = [](const char *set, const char *title) {
            return item(QByteArray("\"training_set\": \"") + set + "\", \"title\": \"" + title + "\"");
        };
        put(QStringLiteral("1/metadata.json"), record("Set 10", "a"));
        put(QStringLiteral("2/metadata.json"), record("Set 2", "Take 10"));
        put(QStringLiteral("3/metadata.json"), record("Set 2", "take 9"));
        put(QStringLiteral("4/metadata.json"), record("Beta", "x"));
        put(QStringLiteral("5/metadata.json"), record("alpha", "z"));
        put(QStringLiteral("6/metadata.json"), item("\"title\": \"loose\""));

        // Numbers compare by value and letters without regard to case: "Set 2" precedes "Set 10",
        // and "take 9" precedes "Take 10". The title decides only within one set.
        QCOMPARE(setsAndTitles(listTrainingSetRows(root)),
                 (QStringList{"alpha/z", "Beta/x", "Set 2/take 9", "Set 2/Take 10", "Set 10/a", "Unsorted/loose"}));
    }

    // Set names that differ only in letter case are kept apart by their code
    // points, so that the order is one and the same whatever the walk met first.
    void setNamesOfOnlyAnotherCaseStayApart_data()
    {
        // The folder number follows the place in the list, so the same three records are met under
        // different folder names in each row.
        QTest::addColumn<QStringList>("walkOrder"); // set/title, one item folder each, in this order

        QTest::newRow("upper first") << QStringList{"Set/z", "set/a", "Set/a"};
        QTest::newRow("lower first") << QStringList{"set/a", "Set/z", "Set/a"};
        QTest::newRow("titles first") << QStringList{"Set/a", "set/a", "Set/z"};
    }

    void setNamesOfOnlyAnotherCaseStayApart()
    {
        QFETCH(QStringList, walkOrder);
        for (int i = 0; i < walkOrder.size(); ++i) {
            const QStringList parts = walkOrder[i].split(QLatin1Char('/'));
            put(QString::number(i) + QStringLiteral("/metadata.json"),
                item("\"training_set\": \"" + parts[0].toUtf8() + "\", \"title\": \"" + parts[1].toUtf8() + "\""));
        }
        // "S" has a lower code point than "s", so both "Set" rows come first. If the two names
        // counted as equal, the titles would decide and "set/a" would land before "Set/z",
        // splitting the set in two.
        QCOMPARE(setsAndTitles(listTrainingSetRows(root)), (QStringList{"Set/a", "Set/z", "set/a"}));
    }

    // A folder that does not exist gives an empty list, not an error.
    void aMissingLibraryListsNothing() { QVERIFY(listTrainingSetRows(root + QStringLiteral("/none")).isEmpty()); }

    void setNamesAreDistinctAndSorted()
    {
        const auto row = [](const char *set) {
            return ScoreloomTrainingSetRow{{}, QJsonObject{{"training_set", QString::fromLatin1(set)}}};
        };
        // "Set 2" comes twice to show that duplicates are dropped, and the row without metadata
        // adds the name "Unsorted".
        const QList<ScoreloomTrainingSetRow> rows{row("Set 10"), row("Set 2"), row("Beta"), row("Set 2"),
                                                  row("alpha"), ScoreloomTrainingSetRow{}};
        QCOMPARE(distinctTrainingSetNames(rows), (QStringList{"alpha", "Beta", "Set 2", "Set 10", "Unsorted"}));
    }

    void namesCompareAsAFileBrowserDoes()
    {
        // Only the sign of the result counts, not its size.
        QVERIFY(localizedStandardCompare(QStringLiteral("Set 2"), QStringLiteral("Set 10")) < 0);
        QVERIFY(localizedStandardCompare(QStringLiteral("alpha"), QStringLiteral("Beta")) < 0);
        QVERIFY(localizedStandardCompare(QStringLiteral("beta"), QStringLiteral("Alpha")) > 0);
        // Names that differ in case alone compare as equal here, so keeping such sets apart needs
        // the further step by code points.
        QCOMPARE(localizedStandardCompare(QStringLiteral("Piano"), QStringLiteral("piano")), 0);
    }
};

QTEST_GUILESS_MAIN(TrainingSetRowsTest)
#include "tst_trainingsetrows.moc"
