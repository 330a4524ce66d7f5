#pragma once

#include "model/ScoreloomError.h"
#include "services/DesktopTestAccount.h"

#include <QList>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <variant>

class QSettings;

// How the cloud client reaches the service and how long it waits.
struct CloudClientConfiguration {
    // The only host an account's editor address may name: the setting
    // "cloudEditorHost". Empty refuses every address.
    QString expectedHost;
    // The one port an address may name besides none. Only tests change it,
    // to reach a loopback service.
    int acceptedPort = 443;
    // Extra certificate authorities: the test setting "testTrustedCertificatePath" (a PEM file).
    QList<QSslCertificate> extraTrustedCertificates;
    int pollIntervalMilliseconds = 1500;
    qint64 deadlineMilliseconds = 900 * 1000; // from the accepted upload
    int requestTimeoutMilliseconds = 90 * 1000; // without any bytes moving
    int transferLimitMilliseconds = 300 * 1000; // for a whole transfer

    static CloudClientConfiguration fromSettings(const QSettings &settings);
};

inline const QString cloudTransportErrorDomain = QStringLiteral("Scoreloom.CloudTransport");

// An editor address is accepted only as https://<expected host>[:443][/]
// with nothing else: no user, password, query, fragment or further path.
bool isAcceptedEditorAddress(const QUrl &address, const CloudClientConfiguration &configuration);

// One request to the service: the editor address followed by `pathComponents`,
// carrying the access grant, private as makeRequestPrivate() makes it. A refused address is an EngineClientError::cloud.
std::variant<QNetworkRequest, ScoreloomError> cloudRequest(const CloudTranscriptionAccess &access,
                                                           const QStringList &pathComponents,
                                                           const CloudClientConfiguration &configuration);
