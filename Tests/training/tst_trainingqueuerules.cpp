/*
 * Checks which item records may enter the training queue. Each row lays its JSON members over a
 * record that qualifies, so a single changed member decides the result.
 */
#include "training/TrainingQueueRules.h"

#include <QJsonDocument>
#include <QTest>

class TrainingQueueRulesTest : public QObject {
    Q_OBJECT

private slots:
    void queueable_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<bool>("queueable");
        // No change at all: this proves that the base record qualifies, without which the refusals
        // below would mean little.
        QTest::newRow("ready piano item") << QByteArray("{}") << true;
        // A null split is refused although an absent one passes in the last test, so the two must
        // not be treated alike.
        QTest::newRow("split null") << QByteArray(R"({"split": null})") << false;
        QTest::newRow("validation split") << QByteArray(R"({"split": "validation"})") << false;
        QTest::newRow("test split") << QByteArray(R"({"split": "test"})") << false;
        QTest::newRow("rights not cleared") << QByteArray(R"({"rights_cleared": false})") << false;
        // The text "true" is no boolean and does not clear the rights.
        QTest::newRow("rights as text") << QByteArray(R"({"rights_cleared": "true"})") << false;
        QTest::newRow("draft") << QByteArray(R"({"status": "draft"})") << false;
        QTest::newRow("already queued") << QByteArray(R"({"status": "queued"})") << false;
        QTest::newRow("guitar model") << QByteArray(R"({"model": "scoreloom-guitar-v1"})") << false;
        QTest::newRow("annotation format") << QByteArray(R"({"format": "Scoreloom Training Annotation"})") << false;
    }

    void queueable()
    {
        QFETCH(QByteArray, changes);
        QFETCH(bool, queueable);
        QJsonObject metadata{{"format", "Scoreloom Training Item"}, {"status", "ready"}, {"split", "train"},
                             {"rights_cleared", true}, {"model", "scoreloom-piano-v1.3.3"}};
        const QJsonObject change = QJsonDocument::fromJson(changes).object();
        // insert() replaces the value of an existing key but cannot take a key away, which is why
        // the absent split has a test of its own.
        for (auto it = change.begin(); it != change.end(); ++it)
            metadata.insert(it.key(), it.value());
        QCOMPARE(isQueueableTrainingItem(metadata), queueable);
    }

    void absentSplitCountsAsTrain()
    {
        const QJsonObject metadata{{"format", "Scoreloom Training Item"}, {"status", "ready"},
                                   {"rights_cleared", true}, {"model", "scoreloom-piano-v1.3.3"}};
        QVERIFY(isQueueableTrainingItem(metadata));
        // The leniency does not stretch to a record with nothing in it.
        QVERIFY(!isQueueableTrainingItem(QJsonObject{}));
    }
};

QTEST_GUILESS_MAIN(TrainingQueueRulesTest)
#include "tst_trainingqueuerules.moc"
