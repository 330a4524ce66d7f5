/*
 * Builds the network requests of the cloud client from its settings and an account's access data.
 * The editor address is checked before anything else, so the access grant is not attached to a
 * request for a host other than the configured one.
 */
#include "services/CloudRequests.h"

#include "services/EngineClientError.h"
#include "services/PrivateRequest.h"

#include <QSettings>

CloudClientConfiguration CloudClientConfiguration::fromSettings(const QSettings &settings)
{
    CloudClientConfiguration configuration;
    // An unset key reads as an empty string, which makes the address check refuse everything.
    configuration.expectedHost = settings.value(QStringLiteral("cloudEditorHost")).toString();
    configuration.extraTrustedCertificates = testTrustedCertificates(settings);
    return configuration;
}

bool isAcceptedEditorAddress(const QUrl &address, const CloudClientConfiguration &configuration)
{
    // QUrl reports -1 when the address names no port. With acceptedPort at 443, an explicit 443
    // passes and 8443 is refused.
    const int port = address.port();
    // The expected host is tested for emptiness on its own, so that a missing setting cannot match
    // anything. Hosts are compared whole, so a subdomain of the expected host is refused.
    return address.isValid() && address.scheme() == QLatin1String("https") && !address.host().isEmpty()
           && !configuration.expectedHost.isEmpty()
           && address.host().compare(configuration.expectedHost, Qt::CaseInsensitive) == 0
           && (port == -1 || port == configuration.acceptedPort) && address.userName().isEmpty()
           && address.password().isEmpty() && !address.hasQuery() && !address.hasFragment()
           && (address.path().isEmpty() || address.path() == QLatin1String("/"));
}

std::variant<QNetworkRequest, ScoreloomError> cloudRequest(const CloudTranscriptionAccess &access,
                                                           const QStringList &pathComponents,
                                                           const CloudClientConfiguration &configuration)
{
    if (!isAcceptedEditorAddress(access.editorURL, configuration))
        return EngineClientError::cloud(QStringLiteral("Scoreloom returned an invalid cloud editor address.")).toError();
    QUrl address = access.editorURL;
    // Replaces the path, which the check has limited to empty or "/", so both forms give the same
    // result: "jobs" and "7" become /jobs/7.
    address.setPath(QLatin1Char('/') + pathComponents.join(QLatin1Char('/')));

    QNetworkRequest request(address);
    // The grant travels in a header, which keeps it out of the URL.
    request.setRawHeader("X-Scoreloom-Access", access.grant.toUtf8());
    request.setTransferTimeout(configuration.requestTimeoutMilliseconds);
    makeRequestPrivate(request, configuration.extraTrustedCertificates);
    return request;
}
