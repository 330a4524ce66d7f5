// Local training: queueing ready items for the worker script of a developer
// checkout, launching it and its monitor. The launchers mark items "queued"
// only once a worker really starts, and report through the status line.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "training/TrainingLibraryLocation.h"
#include "training/TrainingQueueRules.h"

#include <QDesktopServices>

namespace {

const QString pianoModelTitle = QStringLiteral("Piano model");

// Adds an "s" for every count except one: "1 ready item", "3 ready items", "0 ready items".
QString plural(qsizetype count, const char *noun)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(noun) + (count == 1 ? "" : "s");
}

} // namespace

void SCORELOOMAppDelegate::useLocalTrainingSetup(const LocalTrainingSetup &setup)
{
    // The old worker launcher was given a reference to the old monitor, so it goes first;
    // replacing the monitor while that launcher lived could leave it pointing at a destroyed
    // object. The new pair is built in the opposite order for the same reason.
    localTrainingWorker.reset();
    trainingMonitor = std::make_unique<TrainingMonitorLauncher>(setup);
    localTrainingWorker = std::make_unique<LocalTrainingWorkerLauncher>(setup, *trainingMonitor);
    // The status field is tested at each call, so this setup may run before the interface exists.
    const auto say = [this](const QString &text) {
        if (status)
            status->setStringValue(text);
    };
    trainingMonitor->onStatusText = say;
    localTrainingWorker->onStatusText = say;
    // `openURLInDesktop` is looked up when a link is opened, not now, so a handler set later still
    // takes effect. Without one the desktop's default browser is used.
    trainingMonitor->openUrl = [this](const QUrl &url) {
        openURLInDesktop ? openURLInDesktop(url) : QDesktopServices::openUrl(url);
    };
}

// Turns the launcher's callback into a return value. This relies on `onStart` firing inside
// `launch`; if it does not fire, the caller gets a default-constructed result.
// `useLocalTrainingSetup` must have run first, since the launcher is used unchecked.
TrainingWorkerStartResult SCORELOOMAppDelegate::launchLocalTrainingWorker(const QStringList &metadataPaths,
                                                                         const QString &modelTitle)
{
    TrainingWorkerStartResult result;
    localTrainingWorker->onStart = [&result](const TrainingWorkerStartResult &start) { result = start; };
    localTrainingWorker->launch(metadataPaths, modelTitle);
    // The callback holds a reference to the local `result`, so it must be gone before this method
    // returns.
    localTrainingWorker->onStart = nullptr;
    if (result.outcome == TrainingWorkerStart::QueueNotWritten)
        status->setStringValue(QStringLiteral("Could not queue ready training items · ") + result.detail);
    return result;
}

void SCORELOOMAppDelegate::startLocalTrainingMonitor(bool openInBrowser)
{
    trainingMonitor->start(openInBrowser);
}

void SCORELOOMAppDelegate::openTrainingMonitor()
{
    if (authorizeTrainingProcess())
        startLocalTrainingMonitor(true);
}

void SCORELOOMAppDelegate::trainReadyItemsLocally()
{
    if (!authorizeTrainingProcess())
        return;
    // The rows are either a list or an error. An error ends the command with its message in the
    // status line and nothing is launched.
    const std::variant<QList<ScoreloomTrainingSetRow>, ScoreloomError> listed = trainingSetRows();
    if (const auto *error = std::get_if<ScoreloomError>(&listed)) {
        status->setStringValue(QStringLiteral("Could not queue ready training items · ") + error->message);
        return;
    }
    QStringList paths;
    for (const ScoreloomTrainingSetRow &row : std::get<QList<ScoreloomTrainingSetRow>>(listed)) {
        if (isQueueableTrainingItem(row.metadata))
            paths.append(row.metadataURL.toLocalFile());
    }
    if (paths.isEmpty()) {
        status->setStringValue(QStringLiteral("No ready piano training items"));
        return;
    }
    // Written before the launch so that whatever the launcher reports, including a queue that
    // could not be written, replaces it and stays visible.
    status->setStringValue(QStringLiteral("Queued ") + plural(paths.size(), "ready item")
                           + QStringLiteral(" for local training"));
    launchLocalTrainingWorker(paths, pianoModelTitle);
}

// Queues the members of one set, matched by set name across `rows`; `row` supplies just the name
// and is queued only if it is also in the list. An empty result here means "no error to show", not
// "started": a set without queueable items also returns it, after explaining itself in the status
// line.
std::optional<ScoreloomError> SCORELOOMAppDelegate::queueReadyTrainingSet(const ScoreloomTrainingSetRow &row,
                                                                          const QList<ScoreloomTrainingSetRow> &rows)
{
    const QString setName = row.setName();
    QStringList paths;
    for (const ScoreloomTrainingSetRow &member : rows) {
        if (member.setName() == setName && isQueueableTrainingItem(member.metadata))
            paths.append(member.metadataURL.toLocalFile());
    }
    if (paths.isEmpty()) {
        status->setStringValue(setName + QStringLiteral(" has no rights-cleared Ready items in the Train split"));
        return std::nullopt;
    }
    status->setStringValue(QStringLiteral("Queued ") + plural(paths.size(), "ready track") + QStringLiteral(" from ")
                           + setName);
    const TrainingWorkerStartResult started = launchLocalTrainingWorker(paths, pianoModelTitle);
    // Only a failed queue write becomes an error for the caller. Every other outcome returns
    // nothing.
    if (started.outcome == TrainingWorkerStart::QueueNotWritten)
        return ScoreloomError{QString::fromLatin1(trainingErrorDomain), 1, started.detail};
    return std::nullopt;
}
