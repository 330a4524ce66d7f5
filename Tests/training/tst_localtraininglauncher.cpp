/*
 * Runs the worker and monitor launchers against real child processes, with small Python scripts in
 * a FakeTrainingCheckout taking the place of the application's own. Launchers turns the callbacks
 * into lists and a counter, so a test launches, lets the event loop run until one of them changes,
 * and then compares texts, start results and the items' metadata.json. A file named "go" in the
 * library holds a fake worker at a chosen point until the test creates it. Monitors run detached,
 * so tests end them through /proc.
 */
#include "training/LocalTrainingWorkerLauncher.h"
#include "training/TrainingMonitorLauncher.h"
#include "FakeTrainingCheckout.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A worker that logs a line to each stream, optionally waits for a file
// "go" in the library, sets every queued item to END, optionally waits for
// "go" again (its last look at the queue is over), and then exits or kills
// itself.
QByteArray fakeWorker(const char *end, bool waitForGo = false, bool crash = false, bool waitAfterScan = false)
{
    // END, AFTER, WAIT and CRASH are placeholders, and replace changes each occurrence, so the
    // script must not use these capitals for anything else. fakeWorker("rejected", true) yields
    // "while True and not ..." before the scan and "while False and not ..." after it. Both waits
    // share one deadline of 20 seconds from the start, so a worker whose "go" never comes still
    // ends. The prints flush at once because SIGKILL would discard buffered lines.
    return QByteArray(R"(
import json, os, signal, sys, time
library = sys.argv[sys.argv.index("--library") + 1]
print("fake worker run in " + os.getcwd(), flush=True)
print("fake worker error line", file=sys.stderr, flush=True)
deadline = time.time() + 20
while WAIT and not os.path.exists(os.path.join(library, "go")) and time.time() < deadline:
    time.sleep(0.02)
for folder, _, files in os.walk(library):
    if "metadata.json" in files:
        path = os.path.join(folder, "metadata.json")
        record = json.load(open(path))
        if record.get("status") == "queued":
            record["status"] = "END"
            json.dump(record, open(path, "w"))
while AFTER and not os.path.exists(os.path.join(library, "go")) and time.time() < deadline:
    time.sleep(0.02)
if CRASH:
    os.kill(os.getpid(), signal.SIGKILL)
)")
        .replace("END", end)
        .replace("AFTER", waitAfterScan ? "True" : "False")
        .replace("WAIT", waitForGo ? "True" : "False")
        .replace("CRASH", crash ? "True" : "False");
}

// A monitor that answers HEAD and GET on its port, with the monitor's own
// header when OURS, for at most ten seconds; it exits when the port is taken.
QByteArray fakeMonitor(bool ours)
{
    // The port arrives through the environment, so the launcher has to set that variable for its
    // child. The shutdown is called from the timer's thread because it waits for serve_forever to
    // stop, which would never happen if it were called from the serving thread itself.
    return QByteArray(R"(
import http.server, os, sys, threading
class Page(http.server.BaseHTTPRequestHandler):
    def do_HEAD(self):
        self.send_response(200)
        if OURS:
            self.send_header("X-Scoreloom-Training-Monitor", "1")
        self.end_headers()
    do_GET = do_HEAD
    def log_message(self, *_):
        pass
try:
    server = http.server.HTTPServer(("127.0.0.1", int(os.environ["SCORELOOM_TRAINING_MONITOR_PORT"])), Page)
except OSError:
    sys.exit(1)
threading.Timer(10, server.shutdown).start()
server.serve_forever()
)")
        .replace("OURS", ours ? "True" : "False");
}

// Listening on port 0 lets the system pick an unused port. The probe closes on return, which frees
// the port for the monitor.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Owns both launchers and records what they report. The monitor is declared before the worker
// because members are built in that order and the worker's constructor takes the monitor. The
// callbacks capture this, so the object must stay where it was made.
struct Launchers {
    explicit Launchers(const LocalTrainingSetup &setup)
        : monitor(setup)
        , worker(setup, monitor)
    {
        // Both launchers write to the same list, so an exact comparison in a worker test also
        // catches an unexpected word from the monitor.
        monitor.onStatusText = [this](const QString &text) { texts << text; };
        monitor.openUrl = [this](const QUrl &url) { opened << url; };
        worker.onStatusText = [this](const QString &text) { texts << text; };
        worker.onStart = [this](const TrainingWorkerStartResult &result) { starts << result; };
        worker.onWorkerEnded = [this] { ++ends; };
    }

    TrainingMonitorLauncher monitor;
    LocalTrainingWorkerLauncher worker;
    QStringList texts;
    QList<QUrl> opened;
    QList<TrainingWorkerStartResult> starts;
    int ends = 0;
};

QString status(const QString &metadataPath)
{
    return FakeTrainingCheckout::record(metadataPath).value(QStringLiteral("status")).toString();
}

// Returns the raw bytes, so that a test can tell whether an item was changed in anything at all,
// not just in its status.
QByteArray contents(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Ends every process whose command line names `path`: the detached monitors a test started.
void endProcessesNaming(const QString &path)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList({}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : pids) {
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Names such as "self" convert to 0 and are skipped; kill with 0 would signal the test's
        // own process group. The temporary folder's path is unique, so a match on it picks out the
        // processes of this checkout.
        if (pid.toInt() > 0 && commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(path.toUtf8()))
            ::kill(pid.toInt(), SIGTERM);
    }
}

} // namespace

class LocalTrainingLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void workerEnd_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("endText");
        QTest::addColumn<QString>("itemStatus");
        QTest::addColumn<bool>("abandoned");
        const QString failed = QStringLiteral("Local training failed · see the training worker log");
        QTest::newRow("accepted") << fakeWorker("accepted") << "Piano model training accepted and installed"
                                  << "accepted" << false;
        QTest::newRow("rejected") << fakeWorker("rejected")
                                  << "Piano model candidate retained but did not pass benchmarks" << "rejected" << false;
        // The worker itself gives this verdict, so the text is that of a failure but the log gets
        // no line about a missing verdict.
        QTest::newRow("failed") << fakeWorker("failed") << failed << "failed" << false;
        // The worker is killed with the items still at "training", so it is the launcher that has
        // to turn them to "failed".
        QTest::newRow("crashed while training") << fakeWorker("training", false, true) << failed << "failed" << true;
        // A normal exit is not enough: an item still queued when its worker ends is marked as
        // failed too.
        QTest::newRow("exited leaving it queued") << fakeWorker("queued") << failed << "failed" << true;
    }

    void workerEnd()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, endText);
        QFETCH(QString, itemStatus);
        QFETCH(bool, abandoned);
        FakeTrainingCheckout checkout;
        checkout.writeScript(QStringLiteral("local_training_worker.py"), script);
        const QString first = checkout.addItem(QStringLiteral("first"));
        const QString second = checkout.addItem(QStringLiteral("second"));
        Launchers launchers(checkout.setup(freePort()));

        // addItem leaves items "ready" and the fake worker touches only "queued" ones, so the
        // verdicts below also prove that launch queued both before the worker looked.
        launchers.worker.launch({first, second}, QStringLiteral("Piano model"));
        // Compared without running the event loop, so launch must report the start before it
        // returns.
        QCOMPARE(launchers.starts, (QList<TrainingWorkerStartResult>{{TrainingWorkerStart::Started, {}}}));
        QCOMPARE(launchers.texts, QStringList{QStringLiteral("Local training started for Piano model")});
        QTRY_COMPARE_WITH_TIMEOUT(launchers.ends, 1, 20000);
        QVERIFY(!launchers.worker.isRunning());
        QCOMPARE(launchers.texts.last(), endText);
        QCOMPARE(status(first), itemStatus);
        QCOMPARE(status(second), itemStatus);
        const QJsonObject record = FakeTrainingCheckout::record(first);
        // Changing the status must keep the fields of the record that the launcher does not use.
        QCOMPARE(record.value(QStringLiteral("notes")).toString(), QStringLiteral("kept"));
        // Neither addItem nor the fake worker writes this field, so it can only come from the
        // launcher.
        QVERIFY(QDateTime::fromString(record.value(QStringLiteral("training_updated_at")).toString(), Qt::ISODate)
                    .isValid());
        const QByteArray log = contents(checkout.library() + QStringLiteral("/local-training-worker.log"));
        // The worker prints its current directory, which shows that it was started in the
        // checkout's root.
        QVERIFY(log.contains("fake worker run in " + checkout.root().toUtf8()));
        // This line went to the error stream, so both streams end up in the one log.
        QVERIFY(log.contains("fake worker error line"));
        // The line must be there when the launcher had to give the verdict, and absent when the
        // worker gave one, even "failed".
        QCOMPARE(log.contains("first: failed · the worker ended without a verdict"), abandoned);
    }

    void logKeepsEveryRun()
    {
        FakeTrainingCheckout checkout;
        checkout.writeScript(QStringLiteral("local_training_worker.py"), fakeWorker("rejected"));
        Launchers launchers(checkout.setup(freePort()));
        for (int run = 1; run <= 2; ++run) {
            // Each run gets an item of its own, and the end count must equal the run's number
            // before the next launch, so the runs never overlap.
            launchers.worker.launch({checkout.addItem(QStringLiteral("item%1").arg(run))}, QStringLiteral("Piano model"));
            QTRY_COMPARE_WITH_TIMEOUT(launchers.ends, run, 20000);
        }
        // Two matches mean that the second run appended to the log and did not replace it.
        QCOMPARE(contents(checkout.library() + QStringLiteral("/local-training-worker.log")).count("fake worker run"), 2);
    }

    void secondLaunchWhileRunningQueuesForThatWorker()
    {
        FakeTrainingCheckout checkout;
        // Holds the worker before its scan, so it is still running, and has yet to read the queue,
        // when the second launch comes.
        checkout.writeScript(QStringLiteral("local_training_worker.py"), fakeWorker("rejected", true));
        const QString first = checkout.addItem(QStringLiteral("first"));
        const QString later = checkout.addItem(QStringLiteral("later"));
        Launchers launchers(checkout.setup(freePort()));
        launchers.worker.launch({first}, QStringLiteral("Piano model"));
        QVERIFY(launchers.worker.isRunning());
        launchers.worker.launch({later}, QStringLiteral("Piano model"));
        QCOMPARE(launchers.starts.last().outcome, TrainingWorkerStart::AlreadyRunning);
        QCOMPARE(launchers.texts.last(), QStringLiteral("Training queued · the local worker is already running"));
        QCOMPARE(status(later), QStringLiteral("queued"));
        // Opening for writing creates the file, and its mere existence releases the worker.
        QFile(checkout.library() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
        // Two launches but one end: the same worker handled both items.
        QTRY_COMPARE_WITH_TIMEOUT(launchers.ends, 1, 20000);
        QCOMPARE(status(first), QStringLiteral("rejected"));
        QCOMPARE(status(later), QStringLiteral("rejected"));
    }

    // Queued after the running worker's last look at the queue: a worker is
    // started again for it once that one has ended.
    void itemsQueuedTooLateGetAWorkerOfTheirOwn()
    {
        FakeTrainingCheckout checkout;
        // This worker scans first and waits afterwards, so it stays alive without looking at the
        // queue again.
        checkout.writeScript(QStringLiteral("local_training_worker.py"), fakeWorker("accepted", false, false, true));
        const QString first = checkout.addItem(QStringLiteral("first"));
        const QString late = checkout.addItem(QStringLiteral("late"));
        Launchers launchers(checkout.setup(freePort()));
        launchers.worker.launch({first}, QStringLiteral("Piano model"));
        // Once this verdict is on disk the worker has dealt with the first item. A file caught
        // half written reads as an empty status and is simply tried again.
        QTRY_COMPARE_WITH_TIMEOUT(status(first), QStringLiteral("accepted"), 20000);
        launchers.worker.launch({late}, QStringLiteral("Piano model"));
        QCOMPARE(launchers.starts.last().outcome, TrainingWorkerStart::AlreadyRunning);
        // The file stays in place, so the worker started for the late item passes its wait at
        // once.
        QFile(checkout.library() + QStringLiteral("/go")).open(QIODevice::WriteOnly);
        // The first worker's end must not be counted while a follow-up is due: the count reaches 1
        // when the second is done, which is why the late item already has its verdict on the next
        // line.
        QTRY_COMPARE_WITH_TIMEOUT(launchers.ends, 1, 20000);
        QCOMPARE(status(late), QStringLiteral("accepted"));
        QCOMPARE(launchers.starts.last().outcome, TrainingWorkerStart::Started);
    }

    void itemsLeftToAnotherWorkerStayQueued()
    {
        FakeTrainingCheckout checkout;
        // The same script as in the row "exited leaving it queued", where the item turns to
        // "failed". The lock taken below makes the difference.
        checkout.writeScript(QStringLiteral("local_training_worker.py"), fakeWorker("queued"));
        const QString item = checkout.addItem(QStringLiteral("item"));
        QDir().mkpath(checkout.library());
        const QByteArray lockPath = QFile::encodeName(checkout.library() + QStringLiteral("/.local-training-worker.lock"));
        // Plays the other worker. A flock belongs to the open file description, so an attempt
        // through a separate open finds it held even within this process. O_CLOEXEC keeps the
        // descriptor from the launched worker, which could otherwise hold the lock beyond the
        // close below.
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
        Launchers launchers(checkout.setup(freePort()));
        launchers.worker.launch({item}, QStringLiteral("Piano model"));
        QTRY_COMPARE_WITH_TIMEOUT(launchers.ends, 1, 20000);
        ::close(lock);
        QCOMPARE(status(item), QStringLiteral("queued"));
        // No failure text follows, since the item is left for the holder of the lock.
        QCOMPARE(launchers.texts, QStringList{QStringLiteral("Local training started for Piano model")});
    }

    void noWorkerStartsAndNothingStaysQueued_data()
    {
        QTest::addColumn<bool>("scriptPresent");
        QTest::addColumn<QByteArray>("interpreter");
        // Held as an int, which QTest knows without a metatype for the enum.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("textStart");
        QTest::newRow("no worker script") << false << QByteArray() << int(TrainingWorkerStart::Unavailable)
                                          << "Training not queued · local worker is unavailable in this build";
        // The file exists and is executable, so the search accepts it, but its first line names a
        // program that does not exist, so starting it fails. The expected text stops before the
        // reason, which comes from the system.
        QTest::newRow("interpreter cannot run") << true << QByteArray("#!/nonexistent/python\n")
                                                << int(TrainingWorkerStart::CouldNotStart)
                                                << "Training not queued · worker could not start · ";
    }

    void noWorkerStartsAndNothingStaysQueued()
    {
        QFETCH(bool, scriptPresent);
        QFETCH(QByteArray, interpreter);
        QFETCH(int, outcome);
        QFETCH(QString, textStart);
        FakeTrainingCheckout checkout;
        if (scriptPresent)
            checkout.writeScript(QStringLiteral("local_training_worker.py"), fakeWorker("accepted"));
        // An empty value keeps the link to the system's Python.
        if (!interpreter.isEmpty()) {
            const QString python = checkout.root() + QStringLiteral("/.venv/bin/python");
            // The link has to go first, as writing through it would aim at /usr/bin/python3
            // itself.
            QFile::remove(python);
            QFile file(python);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(interpreter);
            // Without the execute permission the search would pass over the checkout and the row
            // would end as unavailable.
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        const QString item = checkout.addItem(QStringLiteral("item"));
        const QByteArray before = contents(item);
        Launchers launchers(checkout.setup(freePort()));
        launchers.worker.launch({item}, QStringLiteral("Piano model"));
        QCOMPARE(int(launchers.starts.value(0).outcome), outcome);
        // On an empty list value(0) gives an empty string, so a launcher that says nothing fails
        // here instead of reading out of range.
        QVERIFY2(launchers.texts.value(0).startsWith(textStart), qPrintable(launchers.texts.value(0)));
        // Compares the whole file, so neither a queued status nor a new time stamp may remain
        // after a launch that failed.
        QCOMPARE(contents(item), before);
        QVERIFY(!launchers.worker.isRunning());
    }

    void monitorOpensOnlyWhenItAnswers_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::addColumn<bool>("opened");
        QTest::newRow("our monitor") << true << true;
        QTest::newRow("another server on the port") << false << false;
    }

    void monitorOpensOnlyWhenItAnswers()
    {
        QFETCH(bool, ours);
        QFETCH(bool, opened);
        FakeTrainingCheckout checkout;
        // Present in both rows. In the foreign row its port is already taken, so a monitor started
        // there exits with 1.
        checkout.writeScript(QStringLiteral("training_monitor.py"), fakeMonitor(true));
        QTcpServer foreign;
        if (!ours) {
            QVERIFY(foreign.listen(QHostAddress::LocalHost, 0));
            // Answers with status 200 but without the monitor's header, so a good status alone
            // must not pass for our monitor.
            QObject::connect(&foreign, &QTcpServer::newConnection, &foreign, [&foreign] {
                QTcpSocket *socket = foreign.nextPendingConnection();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            });
        }
        const quint16 port = ours ? freePort() : foreign.serverPort();
        Launchers launchers(checkout.setup(port));
        launchers.monitor.start(true);
        // Success and failure each give one text, so this wait serves both rows.
        QTRY_COMPARE_WITH_TIMEOUT(launchers.texts.size(), 1, 10000);
        // Done before the comparisons, because a failing one returns from the test and would leave
        // the detached monitor running.
        endProcessesNaming(checkout.root());
        if (opened) {
            QCOMPARE(launchers.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))});
            QCOMPARE(launchers.texts.first(), QStringLiteral("Opened the local training monitor"));
        } else {
            QVERIFY(launchers.opened.isEmpty());
            QVERIFY(launchers.texts.first().startsWith(QStringLiteral("Could not open training monitor · ")));
        }
    }

    // The checkout's own monitor script, started as the application starts it.
    void realMonitorIsRecognised()
    {
        FakeTrainingCheckout checkout;
        // The macro is a string literal supplied by the build, naming the source tree.
        const QString source = QStringLiteral(SCORELOOM_SOURCE_ROOT);
        // Linked into the checkout, so the process is started by a path that endProcessesNaming
        // can match.
        QVERIFY(QFile::link(source + QStringLiteral("/scripts/training_monitor.py"),
                            checkout.root() + QStringLiteral("/scripts/training_monitor.py")));
        // Keeps the same place relative to the script as in the source tree.
        QVERIFY(QFile::link(source + QStringLiteral("/transcriber"), checkout.root() + QStringLiteral("/transcriber")));
        // Also creates the library folder, which the constructor does not make.
        checkout.addItem(QStringLiteral("item"));
        const quint16 port = freePort();
        Launchers launchers(checkout.setup(port));
        launchers.monitor.start(true);
        QTRY_COMPARE_WITH_TIMEOUT(launchers.texts.size(), 1, 10000);
        endProcessesNaming(checkout.root());
        QCOMPARE(launchers.texts.first(), QStringLiteral("Opened the local training monitor"));
        QCOMPARE(launchers.opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))});
    }

    void missingMonitorSpeaksOnlyWhenAsked()
    {
        FakeTrainingCheckout checkout;
        Launchers launchers(checkout.setup(freePort()));
        // No monitor script was written, so both calls find nothing to start. The flag decides
        // whether that is said aloud.
        launchers.monitor.start(false);
        QVERIFY(launchers.texts.isEmpty());
        launchers.monitor.start(true);
        QCOMPARE(launchers.texts, QStringList{QStringLiteral("Local training monitor is unavailable in this build")});
        QVERIFY(launchers.opened.isEmpty());
    }
};

// Needs no display: the core application's event loop is enough for the processes, sockets and
// waits used here.
QTEST_GUILESS_MAIN(LocalTrainingLauncherTest)
#include "tst_localtraininglauncher.moc"
