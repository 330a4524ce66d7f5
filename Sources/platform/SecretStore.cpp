/*
 * Stores, reads and deletes small binary secrets through libsecret's blocking calls, so the
 * calling thread waits for the Secret Service, including any unlock prompt. Items are found by
 * their service and account attributes under one shared schema. Storing and removing turn the
 * library's GError into an Outcome, while reading reduces a failure to no value.
 */
#include "platform/SecretStore.h"

#include <QCoreApplication>

#undef signals
#include <libsecret/secret.h>

namespace {

const SecretSchema &accountSchema()
{
    // DONT_MATCH_NAME makes lookups compare the attributes alone and not the schema name. The null
    // entry ends the attribute list.
    static const SecretSchema schema = {
        "app.scoreloom.PrivateAccount",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return schema;
}

// Groups the errors that arise when the service cannot be reached or answers with something
// unusable. Other libsecret errors, such as a locked item, come from a working service and count
// as failed.
bool meansNoService(const GError *error)
{
    return error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR
           || (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_PROTOCOL);
}

// Takes ownership of `error`: the message is copied into the outcome before the error is freed.
// Null means success.
SecretStore::Outcome outcomeOf(GError *error)
{
    if (!error)
        return {};
    SecretStore::Outcome outcome{meansNoService(error) ? SecretStore::Status::unavailable
                                                       : SecretStore::Status::failed,
                                 error->code, QString::fromUtf8(error->message)};
    g_error_free(error);
    return outcome;
}

} // namespace

SecretStore::SecretStore(QString service) : service_(std::move(service)) {}

QString SecretStore::applicationService()
{
    // The fixed reverse-DNS identifier stands in when the application has none.
    const QString domain = QCoreApplication::organizationDomain();
    // Domain "example.org" with application name "Player" gives
    // "example.org.Player.private-account". Changing either name makes items stored earlier
    // impossible to find, because this text is their service attribute.
    const QString identifier = domain.isEmpty() ? QStringLiteral("app.scoreloom.Scoreloom")
                                                : domain + u'.' + QCoreApplication::applicationName();
    return identifier + QStringLiteral(".private-account");
}

SecretStore::Outcome SecretStore::store(const QByteArray &data, const QString &account) const
{
    // The UTF-8 copies are named locals because the pointers passed below must stay valid
    // throughout the call.
    const QByteArray service = service_.toUtf8();
    const QByteArray accountName = account.toUtf8();
    // The label is what keyring managers display; lookups do not use it.
    const QByteArray label = service + " · " + accountName;
    // The explicit length lets the data contain zero bytes.
    SecretValue *value = secret_value_new(data.constData(), data.size(), "application/octet-stream");
    GError *error = nullptr;
    // The attributes are variadic name and value pairs, so the closing nullptr is required to end
    // them.
    secret_password_store_binary_sync(&accountSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr,
                                      &error, "service", service.constData(), "account", accountName.constData(),
                                      nullptr);
    secret_value_unref(value);
    return outcomeOf(error);
}

std::optional<QByteArray> SecretStore::read(const QString &account) const
{
    const QByteArray service = service_.toUtf8();
    const QByteArray accountName = account.toUtf8();
    GError *error = nullptr;
    // The result is null both on an error and when no item matches, and the caller gets nullopt
    // for either.
    SecretValue *value = secret_password_lookup_binary_sync(&accountSchema(), nullptr, &error, "service",
                                                            service.constData(), "account",
                                                            accountName.constData(), nullptr);
    if (error)
        g_error_free(error);
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    // Copies the bytes, which belong to `value` and may go with the unref.
    QByteArray data(bytes, static_cast<qsizetype>(length));
    secret_value_unref(value);
    return data;
}

SecretStore::Outcome SecretStore::remove(const QString &account) const
{
    const QByteArray service = service_.toUtf8();
    const QByteArray accountName = account.toUtf8();
    GError *error = nullptr;
    // The returned boolean only tells whether something was removed, so it is ignored: deleting an
    // absent item succeeds.
    secret_password_clear_sync(&accountSchema(), nullptr, &error, "service", service.constData(), "account",
                               accountName.constData(), nullptr);
    return outcomeOf(error);
}
