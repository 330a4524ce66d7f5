/*
 * Stores, reads, replaces and removes secrets in a running Secret Service through SecretStore. An
 * item is found by the name its store was built with together with an account, and the tests check
 * that neither part leaks into the other. Items outlive the store objects, so each test removes
 * what it wrote.
 */
#include "platform/SecretStore.h"

#include <QDir>
#include <QTest>

// Runs against the private Secret Service that run-with-keyring.sh starts.
class SecretStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure here keeps Qt Test from running the other tests, so a run outside the prepared
    // environment stops before it writes any item.
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "this test needs its private bus");
        QVERIFY(qEnvironmentVariable("HOME").startsWith(QDir::tempPath()));
    }

    void storesReadsReplacesAndDeletes_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("session") << "session" << QByteArray("token-1") << QByteArray("token-2");
        QTest::newRow("credentials") << "credentials"
                                     << QByteArray(R"({"email":"a@b.c","password":" p ä "})")
                                     << QByteArray(R"({"email":"d@e.f","password":"x"})");
        // The length is given because the zero byte would otherwise end the array after two bytes.
        QTest::newRow("bytes that are not UTF-8") << "session" << QByteArray("\xff\xfe\x00z", 4) << QByteArray("");
    }

    void storesReadsReplacesAndDeletes()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        const SecretStore store(QStringLiteral("test.scoreloom.private-account"));
        const SecretStore other(QStringLiteral("test.other.private-account"));
        // Same account under another name; it has to survive everything done below.
        QVERIFY(other.store("someone else's", account).succeeded());

        QVERIFY(store.store(first, account).succeeded());
        QCOMPARE(store.read(account), std::optional<QByteArray>(first));
        QVERIFY(store.store(second, account).succeeded());
        QCOMPARE(store.read(account), std::optional<QByteArray>(second));

        QVERIFY(store.remove(account).succeeded());
        QCOMPARE(store.read(account), std::nullopt);
        // Removing an item that is already gone also counts as success.
        QVERIFY(store.remove(account).succeeded());
        QCOMPARE(other.read(account), std::optional<QByteArray>("someone else's"));
        QVERIFY(other.remove(account).succeeded());
    }

    // Two accounts under one name: removing one leaves the other readable.
    void theTwoItemsAreSeparate()
    {
        const SecretStore store(QStringLiteral("test.scoreloom.private-account"));
        QVERIFY(store.store("token", "session").succeeded());
        QVERIFY(store.store("{}", "credentials").succeeded());
        QVERIFY(store.remove("session").succeeded());
        QCOMPARE(store.read("session"), std::nullopt);
        QCOMPARE(store.read("credentials"), std::optional<QByteArray>("{}"));
        QVERIFY(store.remove("credentials").succeeded());
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secretstore.moc"
