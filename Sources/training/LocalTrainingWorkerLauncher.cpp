/*
 * Starts a detached worker process for training items and polls its process id to notice its end,
 * as a detached process sends no finished signal. A launch either adds its items to a worker that
 * still runs or marks them queued and starts a new one. When the worker has ended, the outcome is
 * read from the item records on disk, not from an exit code, and items still queued may get
 * another launch. `pid_`, `items_` and `modelTitle_` describe the current worker; a `pid_` of 0
 * means there is none.
 */
#include "training/LocalTrainingWorkerLauncher.h"

#include "platform/AdvisoryFileLock.h"
#include "platform/ProcessLiveness.h"
#include "training/LocalPythonScript.h"
#include "training/TrainingItem.h"
#include "training/TrainingItemStatus.h"
#include "training/TrainingMonitorLauncher.h"
#include "training/TrainingQueueRules.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

constexpr int pollMilliseconds = 250;

// An unreadable record, a missing status and a status that is not a string all give an empty text,
// which equals none of the status names compared below.
QString statusOf(const QString &metadataPath)
{
    const auto record = readItemRecord(metadataPath);
    const QJsonValue status = record ? record->value(QStringLiteral("status")) : QJsonValue();
    return status.isString() ? status.toString() : QString();
}

} // namespace

LocalTrainingWorkerLauncher::LocalTrainingWorkerLauncher(LocalTrainingSetup setup, TrainingMonitorLauncher &monitor)
    : setup_(std::move(setup))
    , monitor_(monitor)
{
    poll_.setInterval(pollMilliseconds);
    poll_.callOnTimeout([this] { checkWorker(); });
}

bool LocalTrainingWorkerLauncher::isRunning() const
{
    return pid_ != 0 && processIsRunning(pid_);
}

void LocalTrainingWorkerLauncher::say(const QString &text)
{
    if (onStatusText)
        onStatusText(text);
}

void LocalTrainingWorkerLauncher::started(const TrainingWorkerStartResult &result, const QString &text)
{
    // An empty text leaves the last status text standing; a queue that could not be written is
    // reported this way, with its message going to onStart alone.
    if (!text.isEmpty())
        say(text);
    if (onStart)
        onStart(result);
}

void LocalTrainingWorkerLauncher::launch(const QStringList &itemMetadataPaths, const QString &modelTitle)
{
    const QString time = trainingTimestamp();
    if (pid_ != 0 && !processIsRunning(pid_))
        checkWorker(); // an end the poll has not seen yet is reported before the next launch
    // Asked afresh because checkWorker() may just have started a new worker for items left
    // waiting.
    if (isRunning()) {
        const auto queued = markItemsQueued(itemMetadataPaths, time);
        if (const auto *error = std::get_if<ScoreloomError>(&queued))
            return started({TrainingWorkerStart::QueueNotWritten, error->message}, {});
        // Joining the list lets checkWorker() find these items if they are still queued when the
        // worker ends.
        items_ += itemMetadataPaths;
        return started({TrainingWorkerStart::AlreadyRunning, {}},
                       QStringLiteral("Training queued · the local worker is already running"));
    }
    monitor_.start(false);
    const auto location = localPythonScript(QStringLiteral("local_training_worker.py"), setup_.scriptStartDirectories);
    if (!location)
        return started({TrainingWorkerStart::Unavailable, {}},
                       QStringLiteral("Training not queued · local worker is unavailable in this build"));

    const auto couldNotStart = [this](const QString &description) {
        started({TrainingWorkerStart::CouldNotStart, description},
                QStringLiteral("Training not queued · worker could not start · ") + description);
    };
    if (!QDir().mkpath(setup_.libraryRoot))
        return couldNotStart(QStringLiteral("The training library folder %1 cannot be made.").arg(setup_.libraryRoot));
    // Opened here only to create the file and to learn of a failure in time; the process gets it
    // by name later. Doing this before the items are marked leaves their records untouched on
    // failure.
    QFile log(trainingWorkerLogPath(setup_));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return couldNotStart(log.errorString());
    log.close();

    // The items are marked before the process starts, so a worker that looks at the queue at once
    // finds them. The snapshots returned here allow a failed start to be undone.
    const auto queued = markItemsQueued(itemMetadataPaths, time);
    if (const auto *error = std::get_if<ScoreloomError>(&queued))
        return started({TrainingWorkerStart::QueueNotWritten, error->message}, {});

    QProcess process;
    process.setProgram(location->python);
    process.setArguments({location->script, QStringLiteral("--library"), setup_.libraryRoot});
    process.setWorkingDirectory(location->root);
    // The worker can outlive this program, so its input and output are tied to the null device and
    // the log file rather than to pipes held here.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(log.fileName(), QIODevice::Append);
    process.setStandardErrorFile(log.fileName(), QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        // The error alternative has already returned above, so the variant holds the snapshots
        // here.
        restoreItemRecords(std::get<std::vector<ItemRecordSnapshot>>(queued));
        return couldNotStart(process.errorString());
    }
    // Set only once the process has started, and before started() runs, so that a callback asking
    // isRunning() sees the new worker.
    pid_ = pid;
    items_ = itemMetadataPaths;
    modelTitle_ = modelTitle;
    poll_.start();
    started({TrainingWorkerStart::Started, {}}, QStringLiteral("Local training started for ") + modelTitle);
}

void LocalTrainingWorkerLauncher::checkWorker()
{
    if (processIsRunning(pid_))
        return;
    poll_.stop();
    // Cleared before anything below can call launch(), which would otherwise see an ended worker
    // and enter checkWorker() again. A successful launch() restarts the poll.
    pid_ = 0;
    // Needs `items_` still filled, so it runs before the list is cleared. It may also change
    // statuses to "failed", which the search for waiting items then sees.
    reportEnd();
    // Items queued after the worker's last look at the queue would wait for
    // ever: they get a worker of their own, unless another one holds the library.
    QStringList waiting;
    for (const QString &path : std::as_const(items_)) {
        if (statusOf(path) == QLatin1String("queued"))
            waiting.append(path);
    }
    items_.clear();
    if (!waiting.isEmpty() && !advisoryLockIsHeld(trainingWorkerLockPath(setup_))) {
        // The outcome of this launch goes to onStart; onWorkerEnded is not called on this path.
        launch(waiting, modelTitle_);
        return;
    }
    if (onWorkerEnded)
        onWorkerEnded();
}

void LocalTrainingWorkerLauncher::reportEnd()
{
    if (items_.isEmpty())
        return;
    // The first item alone decides the message, even when the others ended differently.
    const QString status = statusOf(items_.first());
    if (status == QLatin1String("accepted"))
        say(modelTitle_ + QStringLiteral(" training accepted and installed"));
    else if (status == QLatin1String("rejected"))
        say(modelTitle_ + QStringLiteral(" candidate retained but did not pass benchmarks"));
    else if (status == QLatin1String("failed"))
        say(QStringLiteral("Local training failed · see the training worker log"));
    else if (isBusyTrainingStatus(status) && !advisoryLockIsHeld(trainingWorkerLockPath(setup_))) {
        // Reached only when the lock is free: while it is held, another worker may still be busy
        // with these items, so their statuses are left alone.
        failAbandonedItems();
        say(QStringLiteral("Local training failed · see the training worker log"));
    }
}

// The worker ended and no other one holds the library: nothing will ever give
// these items a verdict, and busy items can be neither edited nor removed.
void LocalTrainingWorkerLauncher::failAbandonedItems()
{
    QFile log(trainingWorkerLogPath(setup_));
    // A log that cannot be opened does not keep the items from being marked.
    const bool logOpen = log.open(QIODevice::WriteOnly | QIODevice::Append);
    const QString time = trainingTimestamp();
    for (const QString &path : std::as_const(items_)) {
        // Items that are no longer busy are skipped, as are those for which writeItemStatus()
        // reports success; the log line is for the busy items whose status write did not succeed.
        if (!isBusyTrainingStatus(statusOf(path)) || writeItemStatus(path, QStringLiteral("failed"), time))
            continue;
        const auto record = readItemRecord(path);
        // Without a readable title the log line names the item by its metadata path.
        const QJsonValue title = record ? record->value(QStringLiteral("title")) : QJsonValue();
        if (logOpen)
            log.write(QStringLiteral("[%1] %2: failed · the worker ended without a verdict\n")
                          .arg(time, title.isString() ? title.toString() : path)
                          .toUtf8());
    }
}
