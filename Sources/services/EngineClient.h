#pragma once

#include "model/ScoreloomError.h"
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
    QPointer<QObject> cloudTask_;
    double startupTimeout_ = 60;
};
