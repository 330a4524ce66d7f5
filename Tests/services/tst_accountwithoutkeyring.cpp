/*
 * Signs in through a service fixture with scripted answers while the session bus address leads
 * nowhere, then checks the message, the account, the keychain and the home folder. initTestCase()
 * changes the environment before the fixture asks for the application's secret store.
 */
#include "AccountServiceFixture.h"
#include "services/DesktopAccountTexts.h"

#include <QTest>

// With no session bus there is no Secret Service: a sign-in that the service
// accepts ends with the message that says so, and nothing is kept anywhere.
class AccountWithoutKeyringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The path names a socket in the temp folder that nothing listens on, so a connection to
        // the bus fails.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QDir::temp().filePath("no-such-bus").toUtf8());
        qunsetenv("DISPLAY");
        QStandardPaths::setTestModeEnabled(true);
    }

    void signingInSaysThereIsNoKeyringAndStoresNothing()
    {
        AccountServiceFixture fixture(SecretStore::applicationService());
        fixture.answer("desktop-login", 200, R"({"token":"T1"})");
        fixture.answer("desktop-account", 200, R"({"name":"Ada","email":"a@b.c"})");
        const auto homeEntries = [] {
            return QDir(QDir::homePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        };
        const QStringList before = homeEntries();

        fixture.session.submitSignIn("ada@example.com", "secret");
        fixture.waitForSession();
        QCOMPARE(fixture.session.message(), std::optional<QString>(DesktopAccountTexts::noSecretService));
        QVERIFY(!fixture.session.account());
        QCOMPARE(fixture.keychain.savedToken(), std::nullopt);
        QVERIFY(!fixture.keychain.savedCredentials());
        // A refresh with no saved token must start no task. The single request counted below is
        // therefore the sign-in itself, and the prepared account answer is never fetched.
        fixture.session.refresh();
        QVERIFY(!fixture.session.isTaskRunning());
        QCOMPARE(fixture.requests().size(), 1);
        QCOMPARE(homeEntries(), before);
    }
};

QTEST_GUILESS_MAIN(AccountWithoutKeyringTest)
#include "tst_accountwithoutkeyring.moc"
