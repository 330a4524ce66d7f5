/*
 * Translates between the account's typed values and the raw bytes of the secret store. Reads
 * collapse every failure to nullopt, while writes return an error that carries the store's status,
 * which isUnavailable() can recognise later.
 */
#include "services/DesktopAccountKeychain.h"

#include <QStringDecoder>

DesktopAccountKeychain::DesktopAccountKeychain(SecretStore store) : store_(std::move(store)) {}

std::optional<QString> DesktopAccountKeychain::savedToken() const
{
    const std::optional<QByteArray> data = store_.read(sessionAccount);
    if (!data)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the conversion, so hasError() has to come after it. The
    // stateless flag makes a sequence cut off at the end count as an error too.
    QString token = utf8.decode(*data);
    if (utf8.hasError())
        return std::nullopt;
    return token;
}

std::optional<DesktopTestAccount::Credentials> DesktopAccountKeychain::savedCredentials() const
{
    const std::optional<QByteArray> data = store_.read(credentialsAccount);
    // Stored data that doesn't decode also yields nullopt.
    return data ? DesktopTestAccount::Credentials::decode(*data) : std::nullopt;
}

std::optional<ScoreloomError> DesktopAccountKeychain::storeKeychainData(const QByteArray &data,
                                                                       const QString &account) const
{
    const SecretStore::Outcome outcome = store_.store(data, account);
    if (outcome.succeeded())
        return std::nullopt;
    return ScoreloomError{DesktopTestAccount::keychainDomain, static_cast<int>(outcome.status), outcome.message};
}

std::optional<ScoreloomError> DesktopAccountKeychain::storeToken(const QString &token) const
{
    return storeKeychainData(token.toUtf8(), sessionAccount);
}

void DesktopAccountKeychain::deleteItem(const QString &account) const { store_.remove(account); }

bool DesktopAccountKeychain::isUnavailable(const ScoreloomError &error)
{
    // The domain is compared as well, since the same number can mean something else in another
    // domain.
    return error.domain == DesktopTestAccount::keychainDomain
           && error.code == static_cast<int>(SecretStore::Status::unavailable);
}
