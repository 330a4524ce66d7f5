#pragma once

#include "training/LocalTrainingSetup.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>

// Starts the training monitor script detached, so it outlives the
// application, and opens its page only once the monitor itself answers there.
class TrainingMonitorLauncher {
public:
    explicit TrainingMonitorLauncher(LocalTrainingSetup setup);

    std::function<void(const QString &)> onStatusText;
    std::function<void(const QUrl &)> openUrl; // the user's browser unless replaced

    // Starts another monitor (one that finds the port taken exits by itself).
    // With `openInBrowser`, reports its failures and opens the page once the
    // monitor answers; without, stays silent.
    void start(bool openInBrowser);

    QUrl pageUrl() const;

private:
    void probe(int generation, qint64 deadline);
    void report(const QString &text);

    LocalTrainingSetup setup_;
    QObject context_;
    QNetworkAccessManager network_;
    int generation_ = 0;
};
