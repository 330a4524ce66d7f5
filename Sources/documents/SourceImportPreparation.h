#pragma once

#include "documents/SourceFileProbe.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

// How often a wait for a cloud placeholder checks the file: every 0.2 s, at
// most 600 times (about two minutes).
struct SourceImportTiming {
    int pollIntervalMilliseconds = 200;
    int pollCount = 600;
};

// Makes sure a new source file can be read before the converter is chosen.
// A ready file is handed on at once. A cloud placeholder (a sibling named
// "." + file name + ".icloud") starts a wait on a background thread that checks
// the file every poll interval, up to the poll count, until it is readable and
// not empty. Everything else fails with a status text and, where the user must
// act, an alert.
//
// At most one wait acts: a new `prepare` or `abandonPendingDownload` supersedes
// the running one, which stops at its next check without any effect. Callbacks
// run on the thread that owns this object, and none runs after it is destroyed.
class SourceImportPreparation : public QObject {
    Q_OBJECT

public:
    using Timing = SourceImportTiming;
    struct Alert {
        QString message;
        QString informativeText;
        bool operator==(const Alert &) const = default;
    };
    struct Failure {
        QString status;
        std::optional<Alert> alert;
        bool operator==(const Failure &) const = default;
    };

    static inline const QString downloadingPrompt = QStringLiteral("DOWNLOADING AUDIO FROM ICLOUD…");
    static inline const QString emptyPrompt = QStringLiteral("DROP AUDIO OR VIDEO");

    using Probe = std::function<SourceFileState(const QString &path)>;

    // `probe` is called on the background thread during a wait.
    explicit SourceImportPreparation(Probe probe = probeSourceFile, Timing timing = {}, QObject *parent = nullptr);
    ~SourceImportPreparation() override;

    // The file can be converted now; `status` is set after a completed wait.
    std::function<void(const QUrl &, const std::optional<QString> &status)> onReady;
    std::function<void(const QUrl &, const Failure &)> onFailed;
    // A wait began: show `status` and put `downloadingPrompt` on the waveform.
    std::function<void(const QUrl &, const QString &status)> onDownloadStarted;
    // A wait ended (before onReady or onFailed): put `emptyPrompt` back.
    std::function<void()> onDownloadEnded;
    // A running wait was replaced or abandoned; it will have no effect.
    std::function<void(const QUrl &)> onSuperseded;

    void prepare(const QUrl &url);
    void abandonPendingDownload();
    std::optional<QUuid> pendingDownloadID() const;

    static QString placeholderPath(const QString &path);

private:
    struct SharedWait;

    void startWait(const QUrl &url);
    void finishWait(const QUuid &id, const QUrl &url, bool ready);
    void supersede();

    Probe probe_;
    Timing timing_;
    std::shared_ptr<SharedWait> shared_;
    QUrl pendingURL_;
};
