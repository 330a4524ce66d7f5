#pragma once

#include "model/ScoreloomError.h"
#include "services/DesktopAccountKeychain.h"
#include "services/DesktopTestAccount.h"
#include "services/EngineClientError.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <functional>
#include <variant>

class QNetworkAccessManager;
class QSettings;

// Where the account service is: https://<host>/api/v1/, and which extra
// certificate authorities its connections trust (a test setting).
struct DesktopAccountSettings {
    QUrl api;
    QList<QSslCertificate> extraTrustedCertificates;

    // "accountServiceHost" (a host, optionally with ":port") and, for tests,
    // "testTrustedCertificatePath" (a PEM file).
    static DesktopAccountSettings fromSettings(const QSettings &settings);
};

// Speaks to the account service. Every request is one POST of a JSON object of
// strings below the api address that follows no redirect, sends and keeps no
// cookies, bypasses caches, gives up after 20 s and refuses bodies over 64 KiB.
// Completions run on the client's thread, at most once, never after the client
// is destroyed.
class DesktopAccountClient : public QObject {
    Q_OBJECT

public:
    struct Answer {
        QByteArray body;
        int status = 0; // 0 when the answer was not an HTTP answer
    };
    template <typename Value>
    using Completion = std::function<void(const std::variant<Value, ScoreloomError> &)>;

    static inline const QString transportErrorDomain = QStringLiteral("Scoreloom.AccountTransport");
    static constexpr int timeoutMilliseconds = 20000;
    static constexpr qint64 maxBodyBytes = 65536;

    DesktopAccountClient(QNetworkAccessManager *network, DesktopAccountSettings settings, QObject *parent = nullptr);

    // A status code is never an error here; transport errors are.
    void request(const QString &path, const std::optional<QString> &token, const QMap<QString, QString> &body,
                 Completion<Answer> completion);

    // The session token of a successful sign-in ("desktop-login").
    void signIn(const QString &email, const QString &password, Completion<QString> completion);
    // The account of a session ("desktop-account"); 401 fails `unauthorized`.
    void load(const QString &token, Completion<DesktopTestAccount> completion);

    // The cloud access of the saved session, read afresh on every call. The
    // account service's refusals come as EngineClientError::cloud errors with
    // their texts; other failures as they are.
    using AccessResult = std::variant<CloudTranscriptionAccess, EngineClientError, ScoreloomError>;
    void transcriptionAccess(const DesktopAccountKeychain &keychain, std::function<void(const AccessResult &)> completion);

private:
    QNetworkAccessManager *network_;
    DesktopAccountSettings settings_;
};
