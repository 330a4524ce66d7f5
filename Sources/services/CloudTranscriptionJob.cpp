/*
 * Runs one upload-and-poll exchange as a chain of event-loop callbacks. start queues checkFile,
 * which leads through loadAccess to upload; accept takes the job id from the upload's answer, and
 * poll and act then alternate by way of the wait_ timer until an end state arrives. Both kinds of
 * request go through send, which reduces a reply to a body or an error. An event handler may
 * cancel the job from inside a call, so steps that go on after one test finished_, which finish
 * sets and nothing clears.
 */
#include "services/CloudTranscriptionJob.h"

#include "services/EngineClientError.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {

// The id becomes a path segment of the status request, so exactly 32 lower-case hexadecimal digits
// pass; upper-case digits or a 36-character id with hyphens are refused.
bool isJobID(const QString &id)
{
    return id.size() == 32
           && std::all_of(id.cbegin(), id.cend(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}

ScoreloomError timedOut()
{
    return {cloudTransportErrorDomain, QNetworkReply::TimeoutError,
            QStringLiteral("The request to Scoreloom Cloud timed out.")};
}

} // namespace

CloudTranscriptionJob::CloudTranscriptionJob(QNetworkAccessManager *network, CloudClientConfiguration configuration,
                                             Request request, AccessLoader loadAccess, EventHandler onEvent,
                                             CompletionHandler onCompletion, QObject *parent)
    : QObject(parent)
    , network_(network)
    , configuration_(std::move(configuration))
    , request_(std::move(request))
    , loadAccess_(std::move(loadAccess))
    , onEvent_(std::move(onEvent))
    , onCompletion_(std::move(onCompletion))
    , wait_(new QTimer(this))
{
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] { poll(false); });
}

// The zero timer keeps handlers from running inside start, and its context object drops the call
// if the job is destroyed first.
void CloudTranscriptionJob::start() { QTimer::singleShot(0, this, &CloudTranscriptionJob::checkFile); }

// The completion gets the same empty value as after a successful job; a "result" event before it
// tells the two apart.
void CloudTranscriptionJob::cancel() { finish(std::nullopt); }

void CloudTranscriptionJob::checkFile()
{
    if (finished_)
        return;
    auto checked = CloudUpload::check(request_.sourcePath);
    if (const auto *error = std::get_if<ScoreloomError>(&checked))
        return finish(*error);
    // Stored before the access is requested, because upload reads it through the optional without
    // a test.
    upload_ = std::get<CloudUpload>(std::move(checked));
    progress(1, QStringLiteral("Checking Scoreloom cloud access…"));
    loadAccess([this](const CloudTranscriptionAccess &access) { upload(access); });
}

void CloudTranscriptionJob::loadAccess(std::function<void(const CloudTranscriptionAccess &)> then)
{
    if (finished_)
        return;
    // The loader may answer after the job is gone, so the callback holds a guarded pointer instead
    // of this.
    const QPointer<CloudTranscriptionJob> self(this);
    loadAccess_([self, then = std::move(then)](const AccessResult &result) {
        if (!self || self->finished_)
            return;
        if (const auto *error = std::get_if<ScoreloomError>(&result))
            return self->finish(*error);
        // Kept in the job because later polls reuse it; `then` receives a reference to this stored
        // value.
        self->access_ = std::get<CloudTranscriptionAccess>(result);
        then(*self->access_);
    });
}

void CloudTranscriptionJob::upload(const CloudTranscriptionAccess &access)
{
    auto built = cloudRequest(access, {QStringLiteral("jobs")}, configuration_);
    if (const auto *error = std::get_if<ScoreloomError>(&built))
        return finish(*error);
    QNetworkRequest request = std::get<QNetworkRequest>(std::move(built));
    upload_->setHeaders(request, request_.model, request_.detectBeats);

    auto *body = new QFile(upload_->path, this);
    if (!body->open(QIODevice::ReadOnly)) {
        // The error is read before the file object that holds it is deleted.
        const ScoreloomError error{CloudUpload::fileErrorDomain, int(body->error()), body->errorString()};
        delete body;
        return finish(error);
    }
    progress(5, QStringLiteral("Uploading audio to Scoreloom Cloud…"));
    // The progress handler may have cancelled the job; no request exists yet, so just the file has
    // to go.
    if (finished_) {
        delete body;
        return;
    }
    QNetworkReply *reply = network_->post(request, body);
    // post does not take ownership and reads the file while the transfer runs, so the file must
    // live as long as the reply.
    body->setParent(reply);
    send(reply, [this](const std::variant<QByteArray, ScoreloomError> &answer) {
        // An upload answered 401 is not retried.
        if (const auto *error = std::get_if<ScoreloomError>(&answer))
            return finish(*error);
        accept(std::get<QByteArray>(answer));
    });
}

void CloudTranscriptionJob::accept(const QByteArray &body)
{
    const auto decoded = CloudJob::decode(body);
    if (const auto *error = std::get_if<ScoreloomError>(&decoded))
        return finish(*error);
    const QString id = std::get<CloudJob>(decoded).id;
    if (!isJobID(id))
        return finish(EngineClientError::invalidEvent().toError());
    statusPath_ = id;
    // The deadline counts from the accepted upload, so the time spent uploading does not use it
    // up. The first poll follows without a wait.
    deadline_ = QDeadlineTimer(configuration_.deadlineMilliseconds);
    poll(false);
}

// `afterReload` marks the repeat that follows a fresh access. It skips the deadline test and bars
// a second reload: 401, reload, 401 ends the job with that error, while 401, reload, 200 goes on,
// and the next timed poll may reload again.
void CloudTranscriptionJob::poll(bool afterReload)
{
    if (finished_)
        return;
    // Tested just before a request is sent; an answer that arrives after the deadline is still
    // acted on.
    if (!afterReload && deadline_.hasExpired()) {
        return finish(EngineClientError::cloud(
                          QStringLiteral("Cloud transcription did not finish in time. Please try again."))
                          .toError());
    }
    auto built = cloudRequest(*access_, {QStringLiteral("jobs"), statusPath_}, configuration_);
    if (const auto *error = std::get_if<ScoreloomError>(&built))
        return finish(*error);
    send(network_->get(std::get<QNetworkRequest>(built)),
         [this, afterReload](const std::variant<QByteArray, ScoreloomError> &answer) {
             if (const auto *error = std::get_if<ScoreloomError>(&answer)) {
                 // A refused grant is loaded afresh once, and the poll repeated at once.
                 if (!afterReload && CloudHTTPError::hasStatus(*error, 401))
                     return loadAccess([this](const CloudTranscriptionAccess &) { poll(true); });
                 return finish(*error);
             }
             const auto decoded = CloudJobStatus::decode(std::get<QByteArray>(answer));
             if (const auto *error = std::get_if<ScoreloomError>(&decoded))
                 return finish(*error);
             act(std::get<CloudJobStatus>(decoded));
         });
}

void CloudTranscriptionJob::act(const CloudJobStatus &status)
{
    if (status.state == QLatin1String("done")) {
        if (!status.result)
            return finish(EngineClientError::invalidEvent().toError());
        onEvent_(status.result->event(request_.detectBeats));
        return finish(std::nullopt);
    }
    if (status.state == QLatin1String("queued")) {
        progress(8, QStringLiteral("Waiting for the cloud transcription worker…"));
    } else if (status.state == QLatin1String("running")) {
        // Stays above the 8 shown while queued and below 100 until the result is there: 0 becomes
        // 10, 57 stays 57, 100 becomes 99.
        progress(std::clamp(status.progress, 10.0, 99.0), QStringLiteral("Transcribing on Scoreloom Cloud…"));
    } else if (status.state == QLatin1String("failed")) {
        return finish(EngineClientError::cloud(QStringLiteral("Cloud transcription failed. Please try again.")).toError());
    } else {
        return finish(EngineClientError::invalidEvent().toError());
    }
    // If the progress handler cancelled the job, finish has already stopped the timer and it must
    // not be started again.
    if (!finished_)
        wait_->start(configuration_.pollIntervalMilliseconds);
}

void CloudTranscriptionJob::send(QNetworkReply *reply, Answer answer)
{
    // As a child of the job, the reply is destroyed with it, which also ends the transfer.
    reply->setParent(this);
    reply_ = reply;
    auto limitReached = std::make_shared<bool>(false);
    auto *limit = new QTimer(reply);
    limit->setSingleShot(true);
    // The flag is set before abort, because abort emits finished and the handler below has to find
    // it set. The timer belongs to the reply, so it cannot fire after the reply is deleted.
    connect(limit, &QTimer::timeout, reply, [reply, limitReached] {
        *limitReached = true;
        reply->abort();
    });
    limit->start(configuration_.transferLimitMilliseconds);

    connect(reply, &QNetworkReply::finished, this, [this, reply, limitReached, answer = std::move(answer)] {
        reply->deleteLater();
        if (finished_)
            return;
        // Without an HTTP answer the attribute is missing and converts to 0, which the tests below
        // take as a failure of the transfer itself.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // Comes before the status tests, since a 200 may already have arrived when the body
        // stalls; a cut-off body would otherwise pass as a complete one.
        if (*limitReached)
            return answer(timedOut());
        if (status == 0 && reply->error() == QNetworkReply::OperationCanceledError)
            return answer(timedOut()); // nothing else aborts a transfer but the request's own time-out
        if (status == 0 && reply->error() != QNetworkReply::NoError)
            return answer(ScoreloomError{cloudTransportErrorDomain, int(reply->error()), reply->errorString()});
        if (status == 0)
            return answer(EngineClientError::invalidEvent().toError());
        if (status >= 200 && status <= 299)
            return answer(body);
        answer(CloudHTTPError::fromAnswer(status, body));
    });
}

void CloudTranscriptionJob::progress(double value, const QString &message)
{
    if (!finished_)
        onEvent_(EngineEvent::progress(value, message));
}

// The first call decides the outcome; later ones return at once, such as the one in act after a
// result handler that cancelled.
void CloudTranscriptionJob::finish(const std::optional<ScoreloomError> &error)
{
    if (finished_)
        return;
    finished_ = true;
    wait_->stop();
    if (reply_) {
        // Disconnected first because abort emits finished. The answer handler then no longer runs,
        // so the reply's deletion is scheduled here.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
    // Put off to a later turn so that a caller of cancel is not re-entered by its own completion.
    QTimer::singleShot(0, this, [this, error] {
        // Moved into a local so that the function outlives the job if the completion destroys it.
        const CompletionHandler completion = std::move(onCompletion_);
        deleteLater();
        completion(error);
    });
}
