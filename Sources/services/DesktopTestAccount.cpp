/*
 * Converts between JSON bytes and the account, its session token and the stored credentials. The
 * three decoders share objectOf(), which gives nothing for input other than a JSON object. Those
 * for service answers report that as an undecodable failure, while unreadable credentials just
 * yield no value. Required values are tested by type alone, so empty strings pass.
 */
#include "services/DesktopTestAccount.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

ScoreloomError undecodableBody(const QString &description)
{
    return {DesktopTestAccount::failureDomain, DesktopTestAccount::undecodable,
            QStringLiteral("The account service's answer could not be read · ") + description};
}

std::optional<QJsonObject> objectOf(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A missing key reads as undefined and an explicit null as null, two different kinds that both
// have to be tested.
bool isAbsent(const QJsonValue &value) { return value.isUndefined() || value.isNull(); }

} // namespace

std::variant<DesktopTestAccount, ScoreloomError> DesktopTestAccount::decode(const QByteArray &body)
{
    const std::optional<QJsonObject> object = objectOf(body);
    if (!object)
        return undecodableBody(QStringLiteral("not a JSON object"));
    const QJsonValue name = object->value(QStringLiteral("name"));
    const QJsonValue email = object->value(QStringLiteral("email"));
    if (!name.isString() || !email.isString())
        return undecodableBody(QStringLiteral("\"name\" and \"email\" must be strings"));
    DesktopTestAccount account{name.toString(), email.toString(), std::nullopt, std::nullopt};

    const QJsonValue editorURL = object->value(QStringLiteral("editorURL"));
    if (!isAbsent(editorURL)) {
        // StrictMode leaves a malformed address invalid, where the default mode would try to
        // repair it. A value that is not a string converts to an empty one here and is refused by
        // the isString() test.
        const QUrl url(editorURL.toString(), QUrl::StrictMode);
        if (!editorURL.isString() || !url.isValid() || url.isEmpty())
            return undecodableBody(QStringLiteral("\"editorURL\" is not a URL"));
        account.editorURL = url;
    }
    const QJsonValue grant = object->value(QStringLiteral("transcriptionGrant"));
    if (!isAbsent(grant)) {
        // Only the type is tested: an empty grant counts as present, whereas an empty "editorURL"
        // fails the decoding.
        if (!grant.isString())
            return undecodableBody(QStringLiteral("\"transcriptionGrant\" must be a string"));
        account.transcriptionGrant = grant.toString();
    }
    return account;
}

QByteArray DesktopTestAccount::Credentials::encoded() const
{
    // Credentials::decode() reads these same two keys; renaming one here would make credentials
    // saved earlier unreadable.
    const QJsonObject object{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<DesktopTestAccount::Credentials> DesktopTestAccount::Credentials::decode(const QByteArray &data)
{
    const std::optional<QJsonObject> object = objectOf(data);
    if (!object)
        return std::nullopt;
    const QJsonValue email = object->value(QStringLiteral("email"));
    const QJsonValue password = object->value(QStringLiteral("password"));
    if (!email.isString() || !password.isString())
        return std::nullopt;
    return Credentials{email.toString(), password.toString()};
}

std::variant<QString, ScoreloomError> DesktopTestAccount::decodeSessionToken(const QByteArray &body)
{
    const std::optional<QJsonObject> object = objectOf(body);
    // A body that is not an object leaves a null value, so the one test below covers both that
    // case and a missing or mistyped token.
    const QJsonValue token = object ? object->value(QStringLiteral("token")) : QJsonValue();
    if (!token.isString())
        return undecodableBody(QStringLiteral("no \"token\" string"));
    return token.toString();
}
