#pragma once

#include "model/ScoreloomError.h"
#include "platform/SecretStore.h"
#include "services/DesktopTestAccount.h"

#include <optional>

// The account's two secret store items: "session" (the session token as UTF-8)
// and "credentials" (the JSON form of the last sign-in). Reading never fails:
// a missing item, a store that can't be reached or data that doesn't decode all
// read as nothing saved.
class DesktopAccountKeychain {
public:
    static inline const QString sessionAccount = QStringLiteral("session");
    static inline const QString credentialsAccount = QStringLiteral("credentials");

    explicit DesktopAccountKeychain(SecretStore store = SecretStore(SecretStore::applicationService()));

    std::optional<QString> savedToken() const;
    std::optional<DesktopTestAccount::Credentials> savedCredentials() const;

    // A failure is a ScoreloomError in `DesktopTestAccount::keychainDomain` whose
    // code is the secret store's status (`SecretStore::Status`).
    std::optional<ScoreloomError> storeKeychainData(const QByteArray &data, const QString &account) const;
    std::optional<ScoreloomError> storeToken(const QString &token) const;
    // Deleting ignores the store's status.
    void deleteItem(const QString &account) const;

    static bool isUnavailable(const ScoreloomError &error);

private:
    SecretStore store_;
};
