/*
 * Starts engine processes and cloud jobs and passes their events and outcome to the caller's
 * handlers. Engine work goes to an EngineOutputQueue on a thread of its own, whose sinks post back
 * to this object's thread; there a shared Attempt record holds the handlers and tells whether the
 * attempt has ended. run() launches a process and handleTermination() completes the attempt or
 * repeats it. cloudPreview() starts a job only while neither a process nor another job is active.
 */
#include "services/EngineClient.h"

#include "model/NumericConversion.h"
#include "services/EngineClientError.h"
#include "services/EngineOutputQueue.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <csignal>
#include <limits>

// One launch, kept alive by the sinks that capture it. The request and handlers are stored so that
// handleTermination() can run them again; `completed` holds back late events and a second outcome.
struct EngineClient::Attempt {
    QJsonObject request;
    EventHandler onEvent;
    CompletionHandler onCompletion;
    int number = 0;
    quint64 process = 0;
    bool completed = false;
};

namespace {

// Writing to an engine that has already exited must fail with EPIPE, not end
// the application.
void ignoreBrokenPipes()
{
    // The signal setting applies to the whole process; a further client merely repeats it.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

EngineClient::EngineClient(EngineRuntimeSearch runtimeSearch, QObject *parent)
    : QObject(parent)
    , runtimeSearch_(std::move(runtimeSearch))
{
    ignoreBrokenPipes();
    outputThread_.setObjectName(QStringLiteral("app.scoreloom.engine-output"));
    // Created without a parent, since an object that has one cannot be moved to another thread;
    // the destructor deletes it.
    outputQueue_ = new EngineOutputQueue;
    outputQueue_->moveToThread(&outputThread_);
    outputThread_.start();
}

EngineClient::~EngineClient()
{
    // Deletes the queue on its own thread. This must come before quit(): without a running event
    // loop the blocking call would never return.
    QMetaObject::invokeMethod(outputQueue_, [queue = outputQueue_] { delete queue; }, Qt::BlockingQueuedConnection);
    outputThread_.quit();
    outputThread_.wait();
}

void EngineClient::run(const QJsonObject &request, EventHandler onEvent, CompletionHandler onCompletion, int attempt)
{
    const auto located = locateEngineRuntime(runtimeSearch_);
    if (const auto *error = std::get_if<EngineClientError>(&located)) {
        // This failure is reported before run() returns, not on a later turn.
        onCompletion(error->toError());
        return;
    }
    const EngineRuntime &runtime = std::get<EngineRuntime>(located);

    auto record = std::make_shared<Attempt>(Attempt{request, std::move(onEvent), std::move(onCompletion), attempt});
    EngineOutputQueue::Sinks sinks;
    sinks.event = [this, record](const EngineEvent &event) {
        // Queued to this object's thread, so the handler runs there whichever thread calls the
        // sink.
        QMetaObject::invokeMethod(this, [record, event] {
            if (!record->completed)
                record->onEvent(event);
        }, Qt::QueuedConnection);
    };
    sinks.termination = [this, record](const EngineTermination &termination) {
        QMetaObject::invokeMethod(this, [this, record, termination] { handleTermination(record, termination); },
                                  Qt::QueuedConnection);
    };

    const QByteArray requestLine = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    const int timeoutMs = static_cast<int>(numeric::roundClamped(startupTimeout_ * 1000, 0, std::numeric_limits<int>::max()));
    EngineOutputQueue::Launch launched;
    // Blocking keeps the locals captured by reference alive during the launch. Calling run() on
    // the output thread itself would deadlock here.
    QMetaObject::invokeMethod(outputQueue_, [&] {
        launched = outputQueue_->launch(runtime, requestLine, timeoutMs, std::move(sinks));
    }, Qt::BlockingQueuedConnection);

    if (launched.error) {
        record->completed = true;
        record->onCompletion(launched.error);
        return;
    }
    // Set before control returns to the event loop, so the queued termination of this process
    // finds its number in place.
    record->process = launched.process;
    process_ = launched.process;
}

bool EngineClient::isBusy() const
{
    return process_ != 0 || !cloudTask_.isNull();
}

void EngineClient::terminateProcess()
{
    if (process_ == 0)
        return;
    // process_ stays set until the termination comes back, so isBusy() remains true while the
    // process is ending.
    QMetaObject::invokeMethod(outputQueue_, [queue = outputQueue_, process = process_] { queue->terminate(process); },
                              Qt::QueuedConnection);
}

void EngineClient::handleTermination(const std::shared_ptr<Attempt> &attempt, const EngineTermination &termination)
{
    // If a later run has already stored its own process, the end of an older one must not clear
    // it.
    if (process_ == attempt->process)
        process_ = 0;
    if (attempt->completed)
        return;
    // Also set before a retry, which makes a new record, so events left over from the stalled
    // process are dropped.
    attempt->completed = true;

    const EngineAttemptOutcome outcome = outcomeOfAttempt(termination, attempt->number);
    if (outcome.retry) {
        attempt->onEvent(EngineEvent::progress(0.01, QStringLiteral("Engine startup stalled · retrying…")));
        run(attempt->request, attempt->onEvent, attempt->onCompletion, 1);
        return;
    }
    attempt->onCompletion(outcome.error);
}

void EngineClient::cloudPreview(const QString &sourcePath, const QString &model, bool detectBeats,
                                CloudTranscriptionJob::AccessLoader loadAccess, EventHandler onEvent,
                                CompletionHandler onCompletion)
{
    // A call while busy returns without calling any handler.
    if (isBusy())
        return;
    if (!cloudSession_) {
        // Nothing of it is kept on disk: no cache is set, and every request
        // keeps cookies out and follows no redirect.
        cloudSession_ = new QNetworkAccessManager(this);
        cloudSession_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    if (!cloudConfiguration_)
        cloudConfiguration_ = CloudClientConfiguration::fromSettings(QSettings());

    // The completion is built before the job exists, so it captures a shared slot that is filled
    // right after construction.
    auto started = std::make_shared<CloudTranscriptionJob *>(nullptr);
    auto *job = new CloudTranscriptionJob(
        cloudSession_, *cloudConfiguration_, {sourcePath, model, detectBeats}, std::move(loadAccess),
        std::move(onEvent),
        [this, started, onCompletion = std::move(onCompletion)](const std::optional<ScoreloomError> &error) {
            // Cleared before the handler runs, so the finished job no longer counts as busy there,
            // and only if no other job has taken its place.
            if (cloudTask_ == *started)
                cloudTask_ = nullptr;
            onCompletion(error);
        },
        this);
    *started = job;
    // Stored before start(), so that a completion arriving during start() already finds the job
    // and clears it.
    cloudTask_ = job;
    job->start();
}

void EngineClient::cancelCloudTask()
{
    // cloudTask_ is not cleared here; the completion built in cloudPreview() does that.
    if (cloudTask_)
        cloudTask_->cancel();
}
