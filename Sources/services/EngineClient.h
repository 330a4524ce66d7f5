#pragma once

#include "model/ScoreloomError.h"
#include "services/CloudRequests.h"
#include "services/CloudTranscriptionJob.h"
#include "services/EngineEvent.h"
#include "services/EngineRuntime.h"
#include "services/EngineTermination.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

class EngineOutputQueue;
class QNetworkAccessManager;

// Runs transcription jobs. A local job launches the engine program once, sends
// it one request line and turns the lines it writes into events; the way the
// process ends becomes the job's one completion. A silent engine is stopped
// and tried once more. Everything the caller sees arrives on the main thread.
class EngineClient : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const EngineEvent &event)>;
    using CompletionHandler = std::function<void(const std::optional<ScoreloomError> &error)>;

    explicit EngineClient(EngineRuntimeSearch runtimeSearch = EngineRuntimeSearch::forThisApplication(),
                          QObject *parent = nullptr);
    ~EngineClient() override;

    // Starts one local job; callers pass attempt 0. Does not test isBusy():
    // a job started while another runs replaces it as the current process.
    // `onEvent` gets each event in the order the engine wrote them;
    // `onCompletion` is called exactly once, after every event. When no engine
    // is found, or it cannot be launched or sent its request, the completion
    // comes before run() returns.
    void run(const QJsonObject &request, EventHandler onEvent, CompletionHandler onCompletion, int attempt = 0);

    // Starts one cloud transcription of the file at `sourcePath` with the
    // converter `model`, unless the client is busy, in which case nothing at
    // all happens. `loadAccess` is asked for the account's access before the
    // upload and again after a status poll is refused with 401. `onEvent`
    // gets "progress" events and at most one "result" event (with
    // "cloud_rhythm" when `detectBeats`); `onCompletion` follows them once,
    // unless the client is destroyed first. A cancelled job completes without
    // an error.
    void cloudPreview(const QString &sourcePath, const QString &model, bool detectBeats,
                      CloudTranscriptionJob::AccessLoader loadAccess, EventHandler onEvent,
                      CompletionHandler onCompletion);
    // Ends the running cloud job, if there is one.
    void cancelCloudTask();
    // Read from the settings when a cloud job first needs it, unless set.
    void setCloudConfiguration(const CloudClientConfiguration &configuration) { cloudConfiguration_ = configuration; }

    // True while an engine process or a cloud job runs. Every action that
    // starts a job tests this first.
    bool isBusy() const;

    // Asks the running engine to terminate (SIGTERM); its job then completes
    // without an error, after the events it had already written.
    void terminateProcess();

    // Seconds the engine has to write its first event.
    double startupTimeout() const { return startupTimeout_; }
    void setStartupTimeout(double seconds) { startupTimeout_ = seconds; }

private:
    struct Attempt;

    void handleTermination(const std::shared_ptr<Attempt> &attempt, const EngineTermination &termination);

    EngineRuntimeSearch runtimeSearch_;
    QThread outputThread_;
    EngineOutputQueue *outputQueue_ = nullptr;
    quint64 process_ = 0; // the current local job's process, while it runs
    QPointer<CloudTranscriptionJob> cloudTask_;
    QNetworkAccessManager *cloudSession_ = nullptr; // made on first use
    std::optional<CloudClientConfiguration> cloudConfiguration_;
    double startupTimeout_ = 60;
};
