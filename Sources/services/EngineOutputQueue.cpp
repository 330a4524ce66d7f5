/*
 * Starts engine processes, feeds their output through the line splitter to the event sink and
 * reports how they end to the termination sink. launch() registers a Run in runs_, and the
 * process's signals then drive readOutput() and finish(). A Run is erased by finish(), or by
 * launch() if the process ended while launch() was still using it.
 */
#include "services/EngineOutputQueue.h"

#include "services/EngineErrorTail.h"
#include "services/EngineLineSplitter.h"

#include <QProcess>
#include <QTimer>

// State of one process. It is held by unique_ptr so that its address stays fixed, because the
// signal handlers capture it by reference.
struct EngineOutputQueue::Run {
    QProcess *process = nullptr;
    Sinks sinks;
    EngineLineSplitter lines;
    EngineErrorTail errors;
    bool receivedAnyEvent = false;
    bool receivedTerminalEvent = false;
    bool timedOut = false;
    bool stopRequested = false;
    bool writeFailed = false;
    bool abandoned = false; // its job has already completed: report nothing more
    bool launching = true;
    bool ended = false;
};

namespace {

ScoreloomError processError(const QProcess &process)
{
    return {QStringLiteral("QProcess"), static_cast<int>(process.error()), process.errorString()};
}

} // namespace

EngineOutputQueue::EngineOutputQueue(QObject *parent)
    : QObject(parent)
{
}

EngineOutputQueue::~EngineOutputQueue()
{
    // Leaving the application ends every engine that still runs.
    for (auto &[id, run] : runs_) {
        // Disconnected first: otherwise the end seen by waitForFinished() would call finish(),
        // which erases from runs_ while this loop walks it.
        run->process->disconnect(this);
        if (run->process->state() != QProcess::NotRunning) {
            run->process->kill();
            run->process->waitForFinished(5000);
        }
    }
}

EngineOutputQueue::Launch EngineOutputQueue::launch(const EngineRuntime &runtime, const QByteArray &requestLine,
                                                    int startupTimeoutMs, Sinks sinks)
{
    const quint64 id = nextProcess_++;
    auto owned = std::make_unique<Run>();
    Run &run = *owned;
    run.sinks = std::move(sinks);
    run.process = new QProcess(this);
    QProcess &process = *run.process;
    process.setProgram(runtime.python);
    process.setArguments({QStringLiteral("-m"), QStringLiteral("transcriber.engine_service")});
    process.setWorkingDirectory(runtime.root);
    process.setProcessEnvironment(runtime.environment);

    connect(&process, &QProcess::readyReadStandardOutput, this, [this, &run] { readOutput(run); });
    connect(&process, &QProcess::readyReadStandardError, this,
            [&run] { run.errors.append(run.process->readAllStandardError()); });
    connect(&process, &QProcess::errorOccurred, this, [&run](QProcess::ProcessError error) {
        if (error == QProcess::WriteError)
            run.writeFailed = true;
    });
    connect(&process, &QProcess::finished, this, [this, id](int exitCode, QProcess::ExitStatus status) {
        finish(id, exitCode, status == QProcess::CrashExit);
    });

    process.start();
    // Waits without a time limit. The Run is not in runs_ yet, so on failure it goes away with
    // `owned`, after its process.
    if (!process.waitForStarted(-1)) {
        Launch failed{0, processError(process)};
        process.disconnect(this);
        delete &process;
        return failed;
    }
    // Registered before the write, because the waits below can deliver finished(), and finish()
    // finds a run only through runs_.
    runs_.emplace(id, std::move(owned));
    current_ = id;

    // The whole request goes out before this returns. The wait may also read
    // output, or see the engine end; both are handled as they would be later.
    process.write(requestLine);
    // Takes effect once the pending bytes are written, so the engine reads its line and then the
    // end of input.
    process.closeWriteChannel();
    // The limit applies to each wait, not to the whole request, so a large request may take longer
    // as long as bytes keep moving.
    while (!run.writeFailed && process.bytesToWrite() > 0) {
        if (!process.waitForBytesWritten(startupTimeoutMs))
            break;
    }
    const bool written = !run.writeFailed && process.bytesToWrite() == 0;
    run.launching = false;

    std::optional<ScoreloomError> writeError;
    if (!written) {
        writeError = processError(process);
        run.abandoned = true;
        terminate(id);
    }
    // A run that ended during the waits was kept by finish() and is erased here. Otherwise the
    // watchdog starts, tied to the process object so that it cannot fire after that is deleted.
    if (run.ended)
        forget(id);
    else if (!writeError)
        QTimer::singleShot(startupTimeoutMs, &process, [this, id] { checkStartup(id); });
    if (writeError)
        return {0, writeError};
    return {id, std::nullopt};
}

void EngineOutputQueue::terminate(quint64 process)
{
    const auto found = runs_.find(process);
    if (found == runs_.end() || found->second->ended)
        return;
    Run &run = *found->second;
    if (run.process->state() == QProcess::NotRunning)
        return;
    // Set only after the checks above, so an engine that had already stopped by itself is not
    // counted as stopped on request.
    run.stopRequested = true;
    run.process->terminate();
}

void EngineOutputQueue::readOutput(Run &run)
{
    const QByteArray bytes = run.process->readAllStandardOutput();
    if (run.abandoned || bytes.isEmpty())
        return;
    for (const QJsonObject &line : run.lines.consume(bytes)) {
        // Any object the engine writes shows that it has started.
        run.receivedAnyEvent = true;
        const std::optional<EngineEvent> event = EngineEvent::fromLine(line);
        if (!event)
            continue;
        if (event->isTerminal())
            run.receivedTerminalEvent = true;
        run.sinks.event(*event);
    }
}

void EngineOutputQueue::finish(quint64 process, int exitCode, bool endedBySignal)
{
    const auto found = runs_.find(process);
    if (found == runs_.end())
        return;
    Run &run = *found->second;
    // Drains what is still buffered before reporting, so that the last events precede the
    // termination and the error text is complete.
    readOutput(run);
    run.errors.append(run.process->readAllStandardError());
    run.ended = true;
    if (!run.abandoned) {
        run.sinks.termination({run.timedOut, run.stopRequested, endedBySignal, exitCode, run.errors.message(),
                               run.receivedTerminalEvent});
    }
    if (!run.launching) // else launch() is still using this run and forgets it itself
        forget(process);
}

// The process is deleted later because this can run inside its own finished() signal. The Run is
// destroyed at once, so no reference to it may be used after this call.
void EngineOutputQueue::forget(quint64 process)
{
    const auto found = runs_.find(process);
    found->second->process->disconnect(this);
    found->second->process->deleteLater();
    runs_.erase(found);
}

void EngineOutputQueue::checkStartup(quint64 process)
{
    const auto found = runs_.find(process);
    // Only the most recently started process is watched; one that a newer launch has replaced is
    // left running.
    if (process != current_ || found == runs_.end())
        return;
    Run &run = *found->second;
    if (run.ended || run.receivedAnyEvent || run.process->state() == QProcess::NotRunning)
        return;
    // outcomeOfAttempt() tests this flag before the stop request that terminate() records, so
    // attempt 0 is retried and a later one becomes the start-up error.
    run.timedOut = true;
    terminate(process);
}
