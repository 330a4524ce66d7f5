/*
 * One function loads extra certificates named by a setting, the other prepares a request before it
 * is sent and adds such certificates to its TLS trust.
 */
#include "services/PrivateRequest.h"

#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>

QList<QSslCertificate> testTrustedCertificates(const QSettings &settings)
{
    const QString path = settings.value(QStringLiteral("testTrustedCertificatePath")).toString();
    return path.isEmpty() ? QList<QSslCertificate>{} : QSslCertificate::fromPath(path, QSsl::Pem);
}

void makeRequestPrivate(QNetworkRequest &request, const QList<QSslCertificate> &extraTrustedCertificates)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!extraTrustedCertificates.isEmpty()) {
        // Starting from the default configuration keeps the default CA certificates, so the extra
        // ones join them instead of replacing them. With an empty list the request keeps whatever
        // TLS configuration it already has.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
}
