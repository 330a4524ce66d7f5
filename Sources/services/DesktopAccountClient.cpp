/*
 * Sends JSON requests to the account service and turns the answers into tokens, accounts or cloud
 * access. request() is the common path: it builds the POST and hands the reply to an
 * AccountRequest, which collects the body and reports once. signIn() and load() add the meaning of
 * status codes and decode the body, and transcriptionAccess() builds on load() with the saved
 * token. Errors travel as the other alternative of the result variant.
 */
#include "services/DesktopAccountClient.h"

#include "services/DesktopAccountTexts.h"
#include "services/PrivateRequest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace {

ScoreloomError failure(DesktopTestAccount::Failure kind)
{
    return {DesktopTestAccount::failureDomain, kind,
            kind == DesktopTestAccount::unauthorized ? QStringLiteral("The account session is no longer valid")
                                                     : QStringLiteral("The account service refused the request")};
}

// One request in flight; it reads the body as it arrives and cuts the
// transfer off once the body grows past the cap.
class AccountRequest : public QObject {
public:
    AccountRequest(QNetworkReply *reply, DesktopAccountClient::Completion<DesktopAccountClient::Answer> completion,
                   QObject *parent)
        : QObject(parent), reply_(reply), completion_(std::move(completion))
    {
        // The reply belongs to this object and this object to the client, so destroying the client
        // drops requests in flight without calling their completions.
        reply_->setParent(this);
        connect(reply_, &QNetworkReply::readyRead, this, [this] {
            body_ += reply_->readAll();
            // Exactly 65536 bytes still pass. A reply that has already finished isn't aborted;
            // outcome() checks the size again for that case.
            if (body_.size() > DesktopAccountClient::maxBodyBytes && !reply_->isFinished()) {
                // Set before abort(), which can emit finished and so run complete() before it
                // returns.
                tooLarge_ = true;
                reply_->abort();
            }
        });
        connect(reply_, &QNetworkReply::finished, this, &AccountRequest::complete);
    }

private:
    void complete()
    {
        // Picks up bytes that arrived after the last readyRead.
        body_ += reply_->readAll();
        // Completion and result are locals and the call comes last, so no member is touched after
        // the caller's code has run. The object is deleted later because this runs inside a signal
        // of its own reply.
        const auto completion = std::move(completion_);
        const std::variant<DesktopAccountClient::Answer, ScoreloomError> result = outcome();
        deleteLater();
        if (completion)
            completion(result);
    }

    std::variant<DesktopAccountClient::Answer, ScoreloomError> outcome() const
    {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Tested before the reply's error, since the abort itself leaves one. Status 0 with an
        // empty body then counts as a refusal in signIn() and load(), not as a transport error.
        if (tooLarge_ || body_.size() > DesktopAccountClient::maxBodyBytes)
            return DesktopAccountClient::Answer{{}, 0};
        // Qt also reports an error for statuses such as 404. Those have a status and go on as
        // answers; an error without one means no HTTP response came.
        if (reply_->error() != QNetworkReply::NoError && status == 0) {
            return ScoreloomError{DesktopAccountClient::transportErrorDomain, reply_->error(),
                                  reply_->errorString()};
        }
        return DesktopAccountClient::Answer{body_, status};
    }

    QNetworkReply *reply_;
    DesktopAccountClient::Completion<DesktopAccountClient::Answer> completion_;
    QByteArray body_;
    bool tooLarge_ = false;
};

} // namespace

DesktopAccountSettings DesktopAccountSettings::fromSettings(const QSettings &settings)
{
    DesktopAccountSettings result;
    const QString host = settings.value(QStringLiteral("accountServiceHost")).toString();
    // Without a host the address stays invalid, which request() reports. The closing slash
    // matters: "desktop-login" resolves to /api/v1/desktop-login, but without the slash it would
    // replace "v1".
    if (!host.isEmpty())
        result.api = QUrl(QStringLiteral("https://") + host + QStringLiteral("/api/v1/"), QUrl::StrictMode);
    result.extraTrustedCertificates = testTrustedCertificates(settings);
    return result;
}

DesktopAccountClient::DesktopAccountClient(QNetworkAccessManager *network, DesktopAccountSettings settings,
                                           QObject *parent)
    : QObject(parent), network_(network), settings_(std::move(settings))
{
}

void DesktopAccountClient::request(const QString &path, const std::optional<QString> &token,
                                   const QMap<QString, QString> &body, Completion<Answer> completion)
{
    const QUrl address = settings_.api.resolved(QUrl(path));
    if (!settings_.api.isValid() || settings_.api.host().isEmpty() || !address.isValid()) {
        // Reported on a later turn, as every other outcome is.
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            completion(ScoreloomError{transportErrorDomain, QNetworkReply::ProtocolInvalidOperationError,
                                      QStringLiteral("The account service's address is not set")});
        });
        return;
    }
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Signing in passes no token, as there is no session yet, and the header is then left out.
    if (token)
        request.setRawHeader("X-Scoreloom-Session", token->toUtf8());
    request.setTransferTimeout(timeoutMilliseconds);
    makeRequestPrivate(request, settings_.extraTrustedCertificates);
    QJsonObject object;
    // An empty map still posts an object, "{}", as load() does.
    for (auto entry = body.cbegin(); entry != body.cend(); ++entry)
        object.insert(entry.key(), entry.value());
    // Not leaked: the client is its parent, and it deletes itself once it has reported.
    new AccountRequest(network_->post(request, QJsonDocument(object).toJson(QJsonDocument::Compact)),
                       std::move(completion), this);
}

void DesktopAccountClient::signIn(const QString &email, const QString &password, Completion<QString> completion)
{
    request(QStringLiteral("desktop-login"), std::nullopt,
            {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}},
            [completion = std::move(completion)](const std::variant<Answer, ScoreloomError> &result) {
                if (const auto *error = std::get_if<ScoreloomError>(&result))
                    return completion(*error);
                const Answer &answer = std::get<Answer>(result);
                // Any other status, even 401 and the 0 of an oversized body, means the sign-in was
                // rejected.
                if (answer.status != 200)
                    return completion(failure(DesktopTestAccount::rejected));
                // The decoder returns either a value or an error; the generic lambda passes on
                // whichever it holds.
                std::visit([&](const auto &value) { completion(value); },
                           DesktopTestAccount::decodeSessionToken(answer.body));
            });
}

void DesktopAccountClient::load(const QString &token, Completion<DesktopTestAccount> completion)
{
    request(QStringLiteral("desktop-account"), token, {},
            [completion = std::move(completion)](const std::variant<Answer, ScoreloomError> &result) {
                if (const auto *error = std::get_if<ScoreloomError>(&result))
                    return completion(*error);
                const Answer &answer = std::get<Answer>(result);
                // Kept apart from other refusals because callers treat it as the end of the
                // session: DesktopAccountSession deletes the saved token on it.
                if (answer.status == 401)
                    return completion(failure(DesktopTestAccount::unauthorized));
                if (answer.status != 200)
                    return completion(failure(DesktopTestAccount::rejected));
                std::visit([&](const auto &value) { completion(value); }, DesktopTestAccount::decode(answer.body));
            });
}

void DesktopAccountClient::transcriptionAccess(const DesktopAccountKeychain &keychain,
                                               std::function<void(const AccessResult &)> completion)
{
    const std::optional<QString> token = keychain.savedToken();
    if (!token) {
        // Deferred so that the completion doesn't run before this call has returned, just as with
        // a network answer.
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            completion(EngineClientError::cloud(DesktopAccountTexts::accessNeedsSignIn));
        });
        return;
    }
    load(*token, [completion = std::move(completion)](const std::variant<DesktopTestAccount, ScoreloomError> &result) {
        if (const auto *error = std::get_if<ScoreloomError>(&result)) {
            if (DesktopTestAccount::isFailure(*error, DesktopTestAccount::rejected))
                return completion(EngineClientError::cloud(DesktopAccountTexts::accessRejected));
            if (DesktopTestAccount::isFailure(*error, DesktopTestAccount::unauthorized))
                return completion(EngineClientError::cloud(DesktopAccountTexts::accessExpired));
            // Errors that are neither kind of refusal, such as a lost connection, keep their own
            // domain and text.
            return completion(*error);
        }
        const DesktopTestAccount &account = std::get<DesktopTestAccount>(result);
        // Access needs both the editor's address and a non-empty grant; an account lacking either
        // is reported as having no access.
        if (account.editorURL && account.transcriptionGrant && !account.transcriptionGrant->isEmpty())
            return completion(CloudTranscriptionAccess{*account.editorURL, *account.transcriptionGrant});
        completion(EngineClientError::cloud(DesktopAccountTexts::accessMissing));
    });
}
