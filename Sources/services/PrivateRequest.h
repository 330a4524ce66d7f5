#pragma once

#include <QList>
#include <QSslCertificate>

class QNetworkRequest;
class QSettings;

// The certificates of the setting "testTrustedCertificatePath" (a PEM file),
// none without it.
QList<QSslCertificate> testTrustedCertificates(const QSettings &settings);

// Makes `request` follow no redirect (the redirect answer is the answer),
// send and keep no cookies, and neither read nor fill a cache; its TLS
// connection also trusts `extraTrustedCertificates` (a test setting).
void makeRequestPrivate(QNetworkRequest &request, const QList<QSslCertificate> &extraTrustedCertificates);
