/*
 * Probes a source once, then hands it on, reports a failure or polls for it on a pool thread. A
 * wait runs from prepare() through startWait() and the pool task to finishWait(), which a queued
 * call brings back to the owner's thread. Each wait has its own id in SharedWait; replacing or
 * clearing that id is what cancels it, so the task and finishWait() both compare it before acting.
 * The mutex is released before any callback runs, because a callback may call back into this
 * object and the lock is not recursive.
 */
#include "documents/SourceImportPreparation.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <algorithm>

// What the main thread and a background wait share. Only the main thread
// writes it; the wait reads it once per pass and again before it posts its end.
struct SourceImportPreparation::SharedWait {
    QMutex mutex;
    // Null once the preparation is destroyed; the task's shared_ptr keeps this struct alive beyond
    // that.
    SourceImportPreparation *owner = nullptr;
    // Empty while no wait is pending.
    std::optional<QUuid> current;

    bool isCurrent(const QUuid &id)
    {
        QMutexLocker lock(&mutex);
        return owner && current == id;
    }
};

namespace {

using Failure = SourceImportPreparation::Failure;
using Alert = SourceImportPreparation::Alert;

QString fileName(const QUrl &url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

Failure unavailable(const QUrl &url)
{
    return {QStringLiteral("The selected audio file is not readable"),
            Alert{QStringLiteral("Audio File Is Unavailable"),
                  QStringLiteral("Scoreloom cannot read ") + fileName(url)
                      + QStringLiteral(". Check that the drive is connected and the file permissions allow access.")}};
}

// The folder test comes first, and a missing path, whose size is also 0, must not be called empty,
// hence the check of `exists`.
Failure failureOf(const QUrl &url, const SourceFileState &state)
{
    if (state.isDirectory)
        return {QStringLiteral("The selected item is a folder, not an audio or video file"), std::nullopt};
    if (state.exists && state.isReadable && state.size == 0)
        return {QStringLiteral("The selected audio file is empty"), std::nullopt};
    return unavailable(url);
}

Failure stillInCloud(const QUrl &url)
{
    return {QStringLiteral("The iCloud audio download did not complete"),
            Alert{QStringLiteral("Audio Is Still in iCloud"),
                  fileName(url)
                      + QStringLiteral(" could not be downloaded. Let your cloud storage client download it, "
                                       "then try the import again.")}};
}

} // namespace

SourceImportPreparation::SourceImportPreparation(Probe probe, Timing timing, QObject *parent)
    : QObject(parent), probe_(std::move(probe)), timing_(timing), shared_(std::make_shared<SharedWait>())
{
    shared_->owner = this;
}

SourceImportPreparation::~SourceImportPreparation()
{
    // Blocks while a task is posting its result; a task that gets the lock later finds no owner
    // and stops. Qt drops calls still queued for a destroyed receiver.
    QMutexLocker lock(&shared_->mutex);
    shared_->owner = nullptr;
    shared_->current.reset();
}

QString SourceImportPreparation::placeholderPath(const QString &path)
{
    const QFileInfo file(path);
    // "/a/song.wav" gives "/a/.song.wav.icloud".
    return file.dir().filePath(QStringLiteral(".") + file.fileName() + QStringLiteral(".icloud"));
}

std::optional<QUuid> SourceImportPreparation::pendingDownloadID() const
{
    QMutexLocker lock(&shared_->mutex);
    return shared_->current;
}

void SourceImportPreparation::prepare(const QUrl &url)
{
    // Runs before the probe, so a new file cancels the old wait even when it is ready at once or
    // fails.
    supersede();
    const QString path = url.toLocalFile();
    const SourceFileState state = probe_(path);
    if (state.isReady()) {
        if (onReady)
            onReady(url, std::nullopt);
        return;
    }
    // An existing but empty or unreadable file also waits if its placeholder is there; a folder
    // does not.
    if (!state.isDirectory && probe_(placeholderPath(path)).exists) {
        startWait(url);
        return;
    }
    if (onFailed)
        onFailed(url, failureOf(url, state));
}

void SourceImportPreparation::abandonPendingDownload()
{
    supersede();
}

void SourceImportPreparation::supersede()
{
    {
        QMutexLocker lock(&shared_->mutex);
        if (!shared_->current)
            return;
        shared_->current.reset();
    }
    // Copied and cleared before the callback, which may itself start a new wait and set
    // pendingURL_ again.
    const QUrl abandoned = pendingURL_;
    pendingURL_.clear();
    if (onSuperseded)
        onSuperseded(abandoned);
}

void SourceImportPreparation::startWait(const QUrl &url)
{
    const QUuid id = QUuid::createUuid();
    {
        QMutexLocker lock(&shared_->mutex);
        shared_->current = id;
    }
    pendingURL_ = url;
    if (onDownloadStarted)
        onDownloadStarted(url, QStringLiteral("Downloading ") + fileName(url) + QStringLiteral(" from iCloud…"));

    // The task captures copies and the shared state, not `this`, so it can outlive the object. If
    // onDownloadStarted abandoned the wait, the first pass ends it.
    QThreadPool::globalInstance()->start([shared = shared_, probe = probe_, timing = timing_, id, url] {
        const QString path = url.toLocalFile();
        bool ready = false;
        for (int pass = 0; pass < timing.pollCount; ++pass) {
            if (!shared->isCurrent(id))
                return;
            if (probe(path).isReady()) {
                ready = true;
                break;
            }
            // A negative interval would turn into a huge unsigned sleep, so it is raised to 0.
            QThread::msleep(static_cast<unsigned long>(std::max(timing.pollIntervalMilliseconds, 0)));
        }
        // Posted under the lock, so the owner cannot be destroyed in between.
        QMutexLocker lock(&shared->mutex);
        // The wait may have been superseded during the last probe or sleep.
        if (!shared->owner || shared->current != id)
            return;
        SourceImportPreparation *owner = shared->owner;
        QMetaObject::invokeMethod(
            owner, [owner, id, url, ready] { owner->finishWait(id, url, ready); }, Qt::QueuedConnection);
    });
}

void SourceImportPreparation::finishWait(const QUuid &id, const QUrl &url, bool ready)
{
    {
        QMutexLocker lock(&shared_->mutex);
        // A prepare() that ran while this call was queued has changed the id, so the stale result
        // is dropped.
        if (shared_->current != id)
            return;
        shared_->current.reset();
    }
    pendingURL_.clear();
    if (onDownloadEnded)
        onDownloadEnded();
    if (ready) {
        if (onReady)
            onReady(url, QStringLiteral("iCloud download complete · choose the converter model"));
    } else if (onFailed) {
        onFailed(url, stillInCloud(url));
    }
}
