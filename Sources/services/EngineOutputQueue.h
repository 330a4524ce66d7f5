#pragma once

#include "model/ScoreloomError.h"
#include "services/EngineEvent.h"
#include "services/EngineRuntime.h"
#include "services/EngineTermination.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// Owns the engine processes and everything read from them. It lives on a
// thread of its own, so all its functions run there, one at a time: output
// is split and parsed into typed events here, never on the main thread, and
// the start-up watchdog fires here too.
class EngineOutputQueue : public QObject {
    Q_OBJECT

public:
    // Called on this queue's thread; each sink posts what it is given onward.
    struct Sinks {
        std::function<void(const EngineEvent &)> event;
        std::function<void(const EngineTermination &)> termination;
    };

    struct Launch {
        quint64 process = 0; // identifies the launched process; 0 when the launch failed
        std::optional<ScoreloomError> error;
    };

    explicit EngineOutputQueue(QObject *parent = nullptr);
    ~EngineOutputQueue() override;

    // Starts the engine, writes `requestLine` to its standard input and closes
    // it, then arms the watchdog. When the launch or the write fails, the
    // error is returned and the process, if any, is stopped without reporting
    // anything through `sinks`.
    Launch launch(const EngineRuntime &runtime, const QByteArray &requestLine, int startupTimeoutMs, Sinks sinks);

    // Asks a running process to terminate; its ending then counts as requested.
    void terminate(quint64 process);

private:
    struct Run;

    void readOutput(Run &run);
    void finish(quint64 process, int exitCode, bool endedBySignal);
    void checkStartup(quint64 process);
    void forget(quint64 process);

    std::map<quint64, std::unique_ptr<Run>> runs_;
    quint64 current_ = 0;
    quint64 nextProcess_ = 1;
};
