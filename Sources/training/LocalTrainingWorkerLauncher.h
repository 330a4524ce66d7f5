#pragma once

#include "training/LocalTrainingSetup.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class TrainingMonitorLauncher;

enum class TrainingWorkerStart {
    Started,         // the items are queued and a worker runs for them
    AlreadyRunning,  // the items are queued for the worker that runs
    Unavailable,     // no worker script or interpreter; nothing was queued
    CouldNotStart,   // no library folder, log or process; nothing stays queued
    QueueNotWritten, // an item record could not be written; nothing stays queued
};

struct TrainingWorkerStartResult {
    TrainingWorkerStart outcome = TrainingWorkerStart::Started;
    QString detail; // the error's description for the last three

    bool operator==(const TrainingWorkerStartResult &) const = default;
};

// Launches the local training worker detached, so it outlives the
// application, with its output appended to the library's log, and notices
// its end. Items are marked "queued" only once a worker is about to start,
// and put back as they were when it does not. After the end, the first item
// is reported; items the worker left busy while no other worker holds the
// library are marked "failed".
class LocalTrainingWorkerLauncher {
public:
    LocalTrainingWorkerLauncher(LocalTrainingSetup setup, TrainingMonitorLauncher &monitor);

    std::function<void(const QString &)> onStatusText;
    std::function<void(const TrainingWorkerStartResult &)> onStart;
    std::function<void()> onWorkerEnded; // after the end has been reported

    // `itemMetadataPaths` are the "metadata.json" files to queue, the first
    // being the one reported at the end; `modelTitle` names the model in the
    // status texts.
    void launch(const QStringList &itemMetadataPaths, const QString &modelTitle);
    bool isRunning() const;

private:
    void started(const TrainingWorkerStartResult &result, const QString &text);
    void checkWorker();
    void reportEnd();
    void failAbandonedItems();
    void say(const QString &text);

    LocalTrainingSetup setup_;
    TrainingMonitorLauncher &monitor_;
    QTimer poll_;
    qint64 pid_ = 0;
    QStringList items_;
    QString modelTitle_;
};
