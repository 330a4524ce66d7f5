/*
 * Points the process at a bus socket that does not exist, then checks that store and remove report
 * unavailable, that read gives nothing, and that the home directory lists the same entries
 * afterwards.
 */
#include "platform/SecretStore.h"

#include <QDir>
#include <QTest>

// With no session bus at all there is no Secret Service: storing says so and
// nothing is kept anywhere else.
class SecretStoreAbsentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::temp().filePath("no-such-bus").toUtf8());
        // D-Bus can use DISPLAY to find or autolaunch a session bus, so it goes as well.
        qunsetenv("DISPLAY");
    }

    void storingReportsTheMissingServiceAndKeepsNothing()
    {
        // Hidden entries are listed too, so a dot-file written as a fallback would show.
        const QStringList before = QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        const SecretStore store(SecretStore::applicationService());
        const SecretStore::Outcome outcome = store.store("token", "session");
        QCOMPARE(outcome.status, SecretStore::Status::unavailable);
        QCOMPARE(store.read("session"), std::nullopt);
        QCOMPARE(store.remove("session").status, SecretStore::Status::unavailable);
        QCOMPARE(QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }
};

QTEST_GUILESS_MAIN(SecretStoreAbsentTest)
#include "tst_secretstoreabsent.moc"
