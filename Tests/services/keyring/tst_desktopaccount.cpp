/*
 * Drives the desktop account session, client and keychain against the loopback service and checks
 * three things after each step: what the user is told, what the keychain holds, and which requests
 * went out. Table-driven tests cover the outcomes of signing in and of asking for transcription
 * access; the others cover signing out, refreshing and unreadable stored data. The tests share one
 * keychain service attribute, and saved entries outlive a fixture, so each test has to remove what
 * it saved.
 */
#include "../AccountServiceFixture.h"
#include "services/DesktopAccountTexts.h"

#include <QTest>

using Message = std::optional<QString>;
using Token = std::optional<QString>;

namespace {

// A complete record with one key the client does not know. The grant and editor URL are the values
// transcriptionAccess() expects back.
const QByteArray fullAccount = "{\"name\":\"Ada\",\"email\":\"ada@example.com\",\"editorURL\":\"https://cloud.example/\","
                               "\"transcriptionGrant\":\"grant-1\",\"plan\":\"unknown keys are ignored\"}";

// Header names are matched without regard to case. A missing header gives an empty string, so
// callers test for absence by comparing with QString().
QString headerOf(const QJsonObject &request, const QString &name)
{
    const QJsonObject headers = request.value("headers").toObject();
    for (auto header = headers.begin(); header != headers.end(); ++header)
        if (header.key().compare(name, Qt::CaseInsensitive) == 0)
            return header.value().toString();
    return {};
}

} // namespace

// Runs against the private Secret Service that run-with-keyring.sh starts.
class DesktopAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void signIn_data()
    {
        // The two account columns matter only when the login yields a token. The last three
        // columns are separate because a sign-in can fail after its token and credentials were
        // saved.
        QTest::addColumn<int>("loginStatus");
        QTest::addColumn<QByteArray>("loginBody");
        QTest::addColumn<int>("accountStatus");
        QTest::addColumn<QByteArray>("accountBody");
        QTest::addColumn<Message>("message");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<Token>("savedSession");
        QTest::addColumn<bool>("credentialsSaved");

        // An empty optional: the session ends with no message at all.
        const Message none;
        const Message failed = DesktopAccountTexts::signInFailed;
        QTest::newRow("200 with token") << 200 << QByteArray(R"({"token":"T1"})") << 200 << fullAccount << none
                                        << true << Token("T1") << true;
        QTest::newRow("200 without token") << 200 << QByteArray("{}") << 200 << fullAccount << failed << false
                                           << Token() << false;
        QTest::newRow("200 with a token that is not text") << 200 << QByteArray(R"({"token":7})") << 200
                                                           << fullAccount << failed << false << Token() << false;
        // The body holds a valid token, so this row fails if the client reads the body without
        // checking the status.
        QTest::newRow("401") << 401 << QByteArray(R"({"token":"T1"})") << 200 << fullAccount << failed << false
                             << Token() << false;
        QTest::newRow("500") << 500 << QByteArray() << 200 << fullAccount << failed << false << Token() << false;
        // The login body stays unused here; signIn() sets up the redirect itself.
        QTest::newRow("redirect") << 302 << QByteArray() << 200 << fullAccount << failed << false << Token()
                                  << false;
        QTest::newRow("non-JSON body") << 200 << QByteArray("<html>welcome</html>") << 200 << fullAccount << failed
                                       << false << Token() << false;
        // A record without an editorURL is enough to be signed in, although transcriptionAccess()
        // refuses the same gap.
        QTest::newRow("account without editorURL")
            << 200 << QByteArray(R"({"token":"T1"})") << 200 << QByteArray(R"({"name":"Ada","email":"a@b.c"})")
            << none << true << Token("T1") << true;
        // A 401 for the account removes the token that the login has just saved, but the
        // credentials stay.
        QTest::newRow("account expired at once")
            << 200 << QByteArray(R"({"token":"T1"})") << 401 << QByteArray() << Message(DesktopAccountTexts::sessionExpired)
            << false << Token() << true;
        // Unlike a 401, a server error says nothing about the token, so both token and credentials
        // stay saved while no account is shown.
        QTest::newRow("account 500") << 200 << QByteArray(R"({"token":"T1"})") << 500 << QByteArray()
                                     << Message(DesktopAccountTexts::refreshFailed) << false << Token("T1") << true;
        QTest::newRow("account without name")
            << 200 << QByteArray(R"({"token":"T1"})") << 200 << QByteArray(R"({"email":"a@b.c"})")
            << Message(DesktopAccountTexts::refreshFailed) << false << Token("T1") << true;
        // The bracket of the IPv6 host is never closed, so the URL cannot be parsed. A missing
        // editorURL is accepted, but a malformed one rejects the whole record.
        QTest::newRow("account with an editorURL that is no URL")
            << 200 << QByteArray(R"({"token":"T1"})") << 200
            << QByteArray("{\"name\":\"Ada\",\"email\":\"a@b.c\",\"editorURL\":\"http://[::1\"}")
            << Message(DesktopAccountTexts::refreshFailed) << false << Token("T1") << true;
    }

    void signIn()
    {
        QFETCH(int, loginStatus);
        QFETCH(QByteArray, loginBody);
        QFETCH(int, accountStatus);
        QFETCH(QByteArray, accountBody);
        QFETCH(Message, message);
        QFETCH(bool, signedIn);
        QFETCH(Token, savedSession);
        QFETCH(bool, credentialsSaved);

        AccountServiceFixture fixture;
        // The redirect target would answer with a usable token, so a client that followed it would
        // sign in and fail the row.
        if (loginStatus == 302) {
            fixture.redirect("desktop-login", "elsewhere");
            fixture.answer("elsewhere", 200, R"({"token":"T1"})");
        } else {
            fixture.answer("desktop-login", loginStatus, loginBody);
        }
        fixture.answer("desktop-account", accountStatus, accountBody);

        // The spaces around and inside the password must reach the keychain untouched; the
        // credentials check below compares them exactly.
        fixture.session.submitSignIn("ada@example.com", " pass word ");
        // Checked before the event loop runs again: the task and its message must be in place when
        // submitSignIn() returns.
        QVERIFY(fixture.session.isTaskRunning());
        QCOMPARE(fixture.session.message(), Message(DesktopAccountTexts::signingIn));
        fixture.waitForSession();

        QCOMPARE(fixture.session.message(), message);
        QCOMPARE(fixture.session.account().has_value(), signedIn);
        QCOMPARE(fixture.keychain.savedToken(), savedSession);
        using Credentials = DesktopTestAccount::Credentials;
        QCOMPARE(fixture.keychain.savedCredentials(),
                 credentialsSaved ? std::optional<Credentials>(Credentials{"ada@example.com", " pass word "})
                                  : std::nullopt);
        // The outcome alone would not show a redirect that was followed and then discarded, so the
        // request log is searched too.
        for (const QJsonObject &request : fixture.requests())
            QVERIFY2(request.value("path").toString() != "/api/v1/elsewhere", "a redirect was followed");
        // The next row uses the same keychain service and would otherwise start with this row's
        // token and credentials.
        fixture.keychain.deleteItem(DesktopAccountKeychain::sessionAccount);
        fixture.keychain.deleteItem(DesktopAccountKeychain::credentialsAccount);
    }

    void requestsCarryExactlyTheirHeadersAndBodies()
    {
        AccountServiceFixture fixture;
        // Both answers try to set a cookie, which gives the client something to send back; the
        // Cookie checks below prove that it does not.
        const QJsonArray cookie{QJsonArray{"Set-Cookie", "visitor=1; Path=/"}};
        fixture.answer("desktop-login", 200, R"({"token":"T1"})", cookie);
        fixture.answer("desktop-account", 200, fullAccount, cookie);
        fixture.session.submitSignIn("ada@example.com", "secret");
        fixture.waitForSession();
        fixture.session.refresh();
        fixture.waitForSession();

        const QList<QJsonObject> requests = fixture.requests();
        // One login, the account request that follows it, and one more from refresh().
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].value("path").toString(), "/api/v1/desktop-login");
        QCOMPARE(QJsonDocument::fromJson(requests[0].value("body").toString().toUtf8()).object(),
                 (QJsonObject{{"email", "ada@example.com"}, {"password", "secret"}}));
        // No token exists before the login is answered, so the first request must go out without a
        // session header.
        QCOMPARE(headerOf(requests[0], "X-Scoreloom-Session"), QString());
        for (const QJsonObject &request : requests) {
            QCOMPARE(headerOf(request, "Content-Type"), "application/json");
            QCOMPARE(headerOf(request, "Cookie"), QString());
        }
        // Everything after the login asks for the account, with an empty JSON object as body and
        // the token from the login as its session header.
        for (const QJsonObject &request : requests.mid(1)) {
            QCOMPARE(request.value("path").toString(), "/api/v1/desktop-account");
            QCOMPARE(request.value("body").toString(), "{}");
            QCOMPARE(headerOf(request, "X-Scoreloom-Session"), "T1");
        }
        fixture.session.signOut();
    }

    void signingOutDuringASignInLeavesNoTraceOfIt()
    {
        AccountServiceFixture fixture;
        fixture.answer("desktop-login", 200, R"({"token":"T1"})");
        fixture.answer("desktop-account", 200, fullAccount);
        fixture.session.submitSignIn("ada@example.com", "secret");
        // Called before the event loop has delivered any reply. The task is still running
        // afterwards, and both answers are successes, so the checks below fail if a late reply
        // saves a token, credentials or an account.
        fixture.session.signOut();
        QVERIFY(fixture.session.isTaskRunning());
        fixture.waitForSession();
        QCOMPARE(fixture.session.message(), Message());
        QVERIFY(!fixture.session.account());
        QCOMPARE(fixture.keychain.savedToken(), Token());
        QVERIFY(!fixture.keychain.savedCredentials());
    }

    void signingOutForgetsTheCredentialsAndAnExpiredSessionKeepsThem()
    {
        AccountServiceFixture fixture;
        fixture.answer("desktop-login", 200, R"({"token":"T1"})");
        fixture.answer("desktop-account", 200, fullAccount);
        fixture.session.submitSignIn("ada@example.com", "secret");
        fixture.waitForSession();
        QVERIFY(fixture.session.account());

        // Replaces the earlier answer, so the saved token now counts as expired. This removes
        // token and account but keeps the credentials; signing out further down removes all three.
        fixture.answer("desktop-account", 401);
        fixture.session.refresh();
        fixture.waitForSession();
        QCOMPARE(fixture.session.message(), Message(DesktopAccountTexts::sessionExpired));
        QVERIFY(!fixture.session.account());
        QCOMPARE(fixture.keychain.savedToken(), Token());
        QVERIFY(fixture.keychain.savedCredentials());

        fixture.answer("desktop-account", 200, fullAccount);
        fixture.session.submitSignIn("ada@example.com", "secret");
        fixture.waitForSession();
        // No wait follows: signing out of an idle session must have cleared everything by the time
        // it returns.
        fixture.session.signOut();
        QVERIFY(!fixture.session.account());
        QCOMPARE(fixture.session.message(), Message());
        QCOMPARE(fixture.keychain.savedToken(), Token());
        QVERIFY(!fixture.keychain.savedCredentials());
    }

    void aFailedRefreshKeepsTheAccountAndNoSessionMeansNoRequest()
    {
        AccountServiceFixture fixture;
        // With no token saved, refresh() must not even start a task. This relies on earlier tests
        // having emptied the keychain.
        fixture.session.refresh();
        QVERIFY(!fixture.session.isTaskRunning());

        fixture.answer("desktop-login", 200, R"({"token":"T1"})");
        fixture.answer("desktop-account", 200, fullAccount);
        fixture.session.submitSignIn("ada@example.com", "secret");
        fixture.waitForSession();
        fixture.answer("desktop-account", 500);
        fixture.session.refresh();
        // A refresh during a refresh adds no request. The count below stays at three: the login,
        // its account request and a single refresh.
        fixture.session.refresh();
        fixture.waitForSession();
        QCOMPARE(fixture.session.message(), Message(DesktopAccountTexts::refreshFailed));
        // Only the message reports the failed refresh; the account loaded at sign-in stays in
        // place.
        QCOMPARE(fixture.session.account()->name, "Ada");
        QCOMPARE(fixture.keychain.savedToken(), Token("T1"));
        QCOMPARE(fixture.requests().size(), 3);
        fixture.session.signOut();
    }

    void transcriptionAccess_data()
    {
        // The last two columns select the expected result: a grant means access, otherwise a
        // cloudText means that cloud error, and with both empty the answer must count as
        // undecodable.
        QTest::addColumn<bool>("sessionSaved");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cloudText");
        QTest::addColumn<QString>("grant");

        QTest::newRow("full record") << true << 200 << fullAccount << QString() << "grant-1";
        QTest::newRow("no session") << false << 200 << fullAccount << DesktopAccountTexts::accessNeedsSignIn << "";
        QTest::newRow("without editorURL")
            << true << 200 << QByteArray(R"({"name":"A","email":"a@b.c","transcriptionGrant":"g"})")
            << DesktopAccountTexts::accessMissing << "";
        QTest::newRow("empty grant")
            << true << 200
            << QByteArray("{\"name\":\"A\",\"email\":\"a@b.c\",\"editorURL\":\"https://c.example/\",\"transcriptionGrant\":\"\"}")
            << DesktopAccountTexts::accessMissing << "";
        // A null grant is treated like a missing one, not as an undecodable record.
        QTest::newRow("null grant")
            << true << 200
            << QByteArray("{\"name\":\"A\",\"email\":\"a@b.c\",\"editorURL\":\"https://c.example/\",\"transcriptionGrant\":null}")
            << DesktopAccountTexts::accessMissing << "";
        QTest::newRow("401") << true << 401 << QByteArray() << DesktopAccountTexts::accessExpired << "";
        QTest::newRow("500") << true << 500 << QByteArray() << DesktopAccountTexts::accessRejected << "";
        QTest::newRow("redirect") << true << 302 << QByteArray() << DesktopAccountTexts::accessRejected << "";
        // Status 200 with an unreadable body is the one row that expects the undecodable error.
        QTest::newRow("non-JSON body") << true << 200 << QByteArray("oops") << QString() << "";
    }

    void transcriptionAccess()
    {
        QFETCH(bool, sessionSaved);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, cloudText);
        QFETCH(QString, grant);

        AccountServiceFixture fixture;
        if (sessionSaved)
            QVERIFY(!fixture.keychain.storeToken("T1"));
        // The target holds a full record, so following the redirect would grant access where the
        // row expects a rejection.
        if (status == 302) {
            fixture.redirect("desktop-account", "elsewhere");
            fixture.answer("elsewhere", 200, fullAccount);
        } else {
            fixture.answer("desktop-account", status, body);
        }

        // The callback writes into this local by reference, and the wait below keeps it in scope
        // until the outcome arrives.
        std::optional<DesktopAccountClient::AccessResult> result;
        fixture.client.transcriptionAccess(fixture.keychain, [&](const auto &outcome) { result = outcome; });
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 25000);

        if (!grant.isEmpty()) {
            // std::get throws when the result holds another alternative, so an outcome of the
            // wrong kind fails the test as well.
            QCOMPARE(std::get<CloudTranscriptionAccess>(*result),
                     (CloudTranscriptionAccess{QUrl("https://cloud.example/"), grant}));
        } else if (!cloudText.isEmpty()) {
            QCOMPARE(std::get<EngineClientError>(*result), EngineClientError::cloud(cloudText));
        } else {
            QCOMPARE(std::get<ScoreloomError>(*result).code, int(DesktopTestAccount::undecodable));
        }
        // Asking for access leaves the token alone, even after a 401, whereas a refresh that gets
        // a 401 deletes it.
        QCOMPARE(fixture.keychain.savedToken(), sessionSaved ? Token("T1") : Token());
        fixture.keychain.deleteItem(DesktopAccountKeychain::sessionAccount);
    }

    void sessionDataThatIsNotUTF8ReadsAsNoSession()
    {
        const DesktopAccountKeychain keychain(SecretStore("test.scoreloom.private-account"));
        // The first byte announces a two-byte UTF-8 sequence, but 0x28 is not a continuation byte,
        // so the data cannot be decoded. Storing still succeeds; it is the read that must give no
        // token.
        QVERIFY(!keychain.storeKeychainData(QByteArray("\xc3\x28", 2), DesktopAccountKeychain::sessionAccount));
        QCOMPARE(keychain.savedToken(), Token());
        QVERIFY(!keychain.storeToken(""));
        QCOMPARE(keychain.savedToken(), Token(""));
        keychain.deleteItem(DesktopAccountKeychain::sessionAccount);
    }
};

// Runs without a GUI application, so no display is needed, while the event loop that the network
// replies depend on is still there.
QTEST_GUILESS_MAIN(DesktopAccountTest)
#include "tst_desktopaccount.moc"
