#pragma once

#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <variant>

class QNetworkAccessManager;
class QSettings;

// Where the product web site is and which extra certificate authorities its
// connections trust (a test setting; empty in normal use).
struct DesktopSiteSettings {
    QUrl siteRoot; // an https address that ends with a slash
    QList<QSslCertificate> extraTrustedCertificates;

    // "productSiteRoot" and, for tests, "testTrustedCertificatePath" (a PEM file).
    static DesktopSiteSettings fromSettings(const QSettings &settings);
};

// Fetches small JSON documents from the product web site: a plain GET of the
// site root followed directly by the document's path, bypassing caches.
// An answer is accepted only with status 200, from the address asked for (no
// redirect is followed), and with a body of at most `maxBodyBytes`; the transfer
// is cut off as soon as the body or its announced length exceeds that, or when
// the whole request outlasts `deadlineMilliseconds`.
//
// Failures: a transport error (domain "Scoreloom.SiteTransport", the network
// error code), a refused answer (`badServerResponse`) or a body that does not
// decode (`undecodable`). Completions run on the thread of the client, at most
// once, and never after the client is destroyed.
class DesktopSiteClient : public QObject {
    Q_OBJECT

public:
    struct Limits {
        qint64 maxBodyBytes = 65536;
        int deadlineMilliseconds = 5000;
    };

    static inline const QString errorDomain = QStringLiteral("Scoreloom.SiteFetch");
    static inline const QString transportErrorDomain = QStringLiteral("Scoreloom.SiteTransport");
    enum ErrorCode { badServerResponse = 1, undecodable = 2 };
    static ScoreloomError decodingError(const QString &description);

    using BodyResult = std::variant<QByteArray, ScoreloomError>;

    DesktopSiteClient(QNetworkAccessManager *network, DesktopSiteSettings settings, Limits limits,
                      QObject *parent = nullptr);

    void fetchBody(const QString &path, std::function<void(const BodyResult &)> completion);

    // The body decoded by `Record::decode(QByteArray)`, which gives the record or
    // a ScoreloomError.
    template <typename Record>
    void fetch(const QString &path, std::function<void(const std::variant<Record, ScoreloomError> &)> completion)
    {
        fetchBody(path, [completion = std::move(completion)](const BodyResult &result) {
            if (const auto *error = std::get_if<ScoreloomError>(&result))
                completion(*error);
            else
                completion(Record::decode(std::get<QByteArray>(result)));
        });
    }

private:
    QNetworkAccessManager *network_;
    DesktopSiteSettings settings_;
    Limits limits_;
};
