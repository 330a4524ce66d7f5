#pragma once

#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

// The signed-in account as the account service describes it.
struct DesktopTestAccount {
    QString name;
    QString email;
    std::optional<QUrl> editorURL;            // base address of the cloud transcription service
    std::optional<QString> transcriptionGrant; // what cloud jobs present

    bool operator==(const DesktopTestAccount &) const = default;

    // A JSON object with "name" and "email" strings, an optional "editorURL"
    // (a valid URL string) and an optional "transcriptionGrant" string; null
    // counts as absent and unknown keys are ignored.
    static std::variant<DesktopTestAccount, ScoreloomError> decode(const QByteArray &body);

    // The last sign-in, kept in the secret store so that the form can be filled in again.
    struct Credentials {
        QString email;
        QString password;

        bool operator==(const Credentials &) const = default;

        QByteArray encoded() const;
        static std::optional<Credentials> decode(const QByteArray &data);
    };

    // The body {"token": ...} of a successful sign-in.
    static std::variant<QString, ScoreloomError> decodeSessionToken(const QByteArray &body);

    // The account client's own failures. `keychain` carries the secret store's
    // status; the other two have no payload. Each caller words them itself.
    static inline const QString failureDomain = QStringLiteral("Scoreloom.DesktopAccount");
    static inline const QString keychainDomain = QStringLiteral("Scoreloom.DesktopAccount.Keychain");
    enum Failure { rejected = 1, unauthorized = 2, undecodable = 3 };
    static bool isFailure(const ScoreloomError &error, Failure failure)
    {
        return error.domain == failureDomain && error.code == failure;
    }
};

// The cloud service's base address for the signed-in account and its grant.
struct CloudTranscriptionAccess {
    QUrl editorURL;
    QString grant;

    bool operator==(const CloudTranscriptionAccess &) const = default;
};
