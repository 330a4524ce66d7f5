/*
 * Runs size- and time-limited GET requests against one configured https site and reports a body or
 * an error. fetchBody checks the address, builds the request and hands the reply to a SiteRequest,
 * which collects the body and ends in complete(), reached through the reply's finished signal
 * whether the transfer succeeded, failed or was cut off by stop(). The flags set by stop() take
 * precedence over the reply's own error, so that an abort made here is reported with its real
 * cause. A SiteRequest is a child of the client and schedules its own deletion on completing.
 */
#include "services/DesktopSiteClient.h"

#include "services/PrivateRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>
#include <QTimer>

namespace {

ScoreloomError refusedAnswer()
{
    return {DesktopSiteClient::errorDomain, DesktopSiteClient::badServerResponse,
            QStringLiteral("The web site sent an answer that cannot be used")};
}

// The path is appended as plain text, so the final slash is needed: a root ending in "docs" joined
// with "x.json" would give "docsx.json".
bool isSiteRoot(const QUrl &root)
{
    return root.isValid() && root.scheme() == QLatin1String("https") && !root.host().isEmpty()
           && root.toString().endsWith(u'/');
}

// One request in flight: its reply, its deadline, the body read so far, and
// whether the client itself refused the answer while it was arriving.
class SiteRequest : public QObject {
public:
    SiteRequest(QNetworkReply *reply, const QUrl &address, const DesktopSiteClient::Limits &limits,
                std::function<void(const DesktopSiteClient::BodyResult &)> completion, QObject *parent)
        : QObject(parent), reply_(reply), address_(address), limits_(limits), completion_(std::move(completion))
    {
        // The reply now belongs to this object and is deleted with it, also when the client is
        // destroyed first.
        reply_->setParent(this);
        connect(reply_, &QNetworkReply::metaDataChanged, this, &SiteRequest::checkAnnouncedLength);
        connect(reply_, &QNetworkReply::readyRead, this, &SiteRequest::readArrived);
        connect(reply_, &QNetworkReply::finished, this, &SiteRequest::complete);
        // Started once and not restarted by arriving data, so the limit covers the whole request
        // and not a pause within it.
        auto *deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] { stop(false); });
        deadline->start(limits_.deadlineMilliseconds);
    }

private:
    void checkAnnouncedLength()
    {
        // The length may be absent, as in a chunked answer, so readArrived() counts the real bytes
        // as well.
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBodyBytes)
            stop(true);
    }

    void readArrived()
    {
        body_ += reply_->readAll();
        // A body of exactly the limit is accepted; one byte more stops the transfer.
        if (body_.size() > limits_.maxBodyBytes)
            stop(true);
    }

    void stop(bool refused)
    {
        // A reply that has finished keeps its outcome, even if the deadline fires before this
        // object is deleted.
        if (reply_->isFinished())
            return;
        // Both flags must be set before abort(), which makes the reply emit finished() and so
        // leads to complete(), where they are read.
        refused_ = refused;
        timedOut_ = !refused;
        reply_->abort();
    }

    void complete()
    {
        if (!refused_ && !timedOut_ && reply_->error() == QNetworkReply::NoError)
            body_ += reply_->readAll();
        // The handler is moved out and the result built first, so the caller's code runs last and
        // no member is used after it.
        const auto completion = std::move(completion_);
        const DesktopSiteClient::BodyResult result = outcome();
        deleteLater();
        if (completion)
            completion(result);
    }

    DesktopSiteClient::BodyResult outcome() const
    {
        if (refused_)
            return refusedAnswer();
        if (timedOut_) {
            return ScoreloomError{DesktopSiteClient::transportErrorDomain, QNetworkReply::TimeoutError,
                                  QStringLiteral("The request to the web site timed out")};
        }
        // Without an HTTP answer the status reads as 0, which marks a transport failure. A 404
        // also sets error(), but it has a status and ends in the refusal below.
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A 3xx answer is not an error of the transport; it is refused below.
        if (reply_->error() != QNetworkReply::NoError && status == 0)
            return ScoreloomError{DesktopSiteClient::transportErrorDomain, reply_->error(), reply_->errorString()};
        if (status != 200 || reply_->url() != address_ || body_.size() > limits_.maxBodyBytes)
            return refusedAnswer();
        return body_;
    }

    QNetworkReply *reply_;
    QUrl address_;
    DesktopSiteClient::Limits limits_;
    std::function<void(const DesktopSiteClient::BodyResult &)> completion_;
    QByteArray body_;
    bool refused_ = false;
    bool timedOut_ = false;
};

} // namespace

DesktopSiteSettings DesktopSiteSettings::fromSettings(const QSettings &settings)
{
    DesktopSiteSettings result;
    // A missing setting gives an empty address, which isSiteRoot() rejects later, so it surfaces
    // as an error of each fetch.
    result.siteRoot = QUrl(settings.value(QStringLiteral("productSiteRoot")).toString());
    result.extraTrustedCertificates = testTrustedCertificates(settings);
    return result;
}

ScoreloomError DesktopSiteClient::decodingError(const QString &description)
{
    return {errorDomain, undecodable, QStringLiteral("The web site's document could not be read · ") + description};
}

DesktopSiteClient::DesktopSiteClient(QNetworkAccessManager *network, DesktopSiteSettings settings, Limits limits,
                                     QObject *parent)
    : QObject(parent), network_(network), settings_(std::move(settings)), limits_(limits)
{
}

void DesktopSiteClient::fetchBody(const QString &path, std::function<void(const BodyResult &)> completion)
{
    const QUrl address(settings_.siteRoot.toString() + path);
    if (!isSiteRoot(settings_.siteRoot) || !address.isValid()) {
        // Reported on a later turn, as every other outcome is.
        QTimer::singleShot(0, this, [completion = std::move(completion)] {
            // The timer has the client as its context, so this does not run once the client is
            // gone.
            completion(ScoreloomError{transportErrorDomain, QNetworkReply::ProtocolInvalidOperationError,
                                      QStringLiteral("The web site's address is not set")});
        });
        return;
    }
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!settings_.extraTrustedCertificates.isEmpty()) {
        // Works on a copy set for this request alone; other requests of the same network manager
        // keep the default configuration.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings_.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    new SiteRequest(network_->get(request), address, limits_, std::move(completion), this);
}
