/*
 * Launches the monitor script as a detached process and, if asked, polls its port over HTTP until
 * the right server answers. start() hands the port and library folder over through the
 * environment, then starts a chain in which probe() reschedules itself until success or the
 * deadline. The chains share generation_: each start that opens the browser raises it, so an older
 * chain stops at its next reply and at most one page opens per chain.
 */
#include "training/TrainingMonitorLauncher.h"

#include "training/LocalPythonScript.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTimer>

namespace {

const QByteArray identityHeader = QByteArrayLiteral("X-Scoreloom-Training-Monitor");
constexpr int probeIntervalMilliseconds = 150;
constexpr int probeTimeoutMilliseconds = 1000;

} // namespace

TrainingMonitorLauncher::TrainingMonitorLauncher(LocalTrainingSetup setup)
    : openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , setup_(std::move(setup))
{
    // The page is on the loopback address, so a proxy configured for the system must not get these
    // requests.
    network_.setProxy(QNetworkProxy::NoProxy);
}

QUrl TrainingMonitorLauncher::pageUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(setup_.monitorPort));
}

void TrainingMonitorLauncher::report(const QString &text)
{
    if (onStatusText)
        onStatusText(text);
}

void TrainingMonitorLauncher::start(bool openInBrowser)
{
    const auto location = localPythonScript(QStringLiteral("training_monitor.py"), setup_.scriptStartDirectories);
    if (!location) {
        // A start without the browser ends here silently; the same holds for a failed launch
        // below.
        if (openInBrowser)
            report(QStringLiteral("Local training monitor is unavailable in this build"));
        return;
    }
    QProcess process;
    process.setProgram(location->python);
    process.setArguments({location->script, QStringLiteral("--daemon")});
    process.setWorkingDirectory(location->root);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SCORELOOM_TRAINING_MONITOR_PORT"), QString::number(setup_.monitorPort));
    environment.insert(QStringLiteral("SCORELOOM_TRAINING_LIBRARY"), setup_.libraryRoot);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A detached child does not depend on this local QProcess, which is destroyed when start()
    // returns.
    if (!process.startDetached()) {
        if (openInBrowser)
            report(QStringLiteral("Could not open training monitor · ") + process.errorString());
        return;
    }
    // The deadline is an absolute time and is only compared after a failed reply, so at least one
    // request goes out even with a timeout of zero.
    if (openInBrowser)
        probe(++generation_, QDateTime::currentMSecsSinceEpoch() + setup_.monitorAnswerTimeoutMilliseconds);
}

// Asks the port for the page until our monitor answers it or the time is up;
// whatever else holds the port never gets the browser.
void TrainingMonitorLauncher::probe(int generation, qint64 deadline)
{
    QNetworkRequest request(pageUrl());
    request.setTransferTimeout(probeTimeoutMilliseconds);
    QNetworkReply *reply = network_.head(request);
    // With context_ as receiver, here and for the timer below, a callback cannot run once the
    // launcher's context_ is gone.
    QObject::connect(reply, &QNetworkReply::finished, &context_, [this, reply, generation, deadline] {
        reply->deleteLater();
        if (generation != generation_)
            return;
        // A 200 status alone could come from some other server on this port; the identity header
        // must also equal "1".
        const bool ours = reply->error() == QNetworkReply::NoError
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
            && reply->rawHeader(identityHeader) == "1";
        if (ours) {
            openUrl(pageUrl());
            report(QStringLiteral("Opened the local training monitor"));
        } else if (QDateTime::currentMSecsSinceEpoch() < deadline) {
            QTimer::singleShot(probeIntervalMilliseconds, &context_, [this, generation, deadline] {
                probe(generation, deadline);
            });
        } else {
            report(QStringLiteral("Could not open training monitor · no training monitor answers on ")
                   + pageUrl().toString());
        }
    });
}
