/*
 * Runs EngineClient against fake engine processes and checks what each job hands to its callbacks.
 * FakeCheckout selects the fake's behaviour by name and logs its launches with pid and request;
 * names separated by a comma apply to successive launches. start() begins a job and notes its
 * callbacks in a JobRecord, and runToCompletion() also turns the event loop until the job
 * completes. Expected events are written as JSON and parsed by objects(), so they compare directly
 * with the delivered ones. A record must outlive its job, because the callbacks hold a reference
 * to it.
 */
#include "services/EngineClient.h"
#include "services/EngineClientError.h"
#include "services/EngineRequest.h"
#include "FakeCheckout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using OptionalError = std::optional<ScoreloomError>;

namespace {

// Everything one job reported to its callbacks.
struct JobRecord {
    QList<EngineEvent> events;
    // A list rather than a single value, so that a second completion of the same job would show.
    QList<OptionalError> completions;
    // Tells failures reported from inside run() apart from those that arrive later through the
    // event loop.
    bool completedBeforeRunReturned = false;
    // Stays -1 until a completion comes. An event delivered afterwards makes the two numbers
    // differ: completion after one event stores 1, while events.size() grows to 2.
    int eventsAtCompletion = -1;
};

QJsonObject analyzeRequest()
{
    return EngineRequest::analyze("/tmp/source.wav", true);
}

void start(EngineClient &client, JobRecord &record, const QJsonObject &request = analyzeRequest())
{
    client.run(
        request, [&record](const EngineEvent &event) { record.events.append(event); },
        [&record](const OptionalError &error) {
            record.completions.append(error);
            record.eventsAtCompletion = static_cast<int>(record.events.size());
        });
    // Read directly after run(), so a completion found here was delivered during that call.
    record.completedBeforeRunReturned = !record.completions.isEmpty();
}

// Starts a job and waits for its completion; false when none came in time.
bool runToCompletion(EngineClient &client, JobRecord &record, const QJsonObject &request = analyzeRequest())
{
    start(client, record, request);
    // Returns at once when start() already brought the completion; otherwise it processes events
    // for up to 10 seconds.
    return QTest::qWaitFor([&record] { return !record.completions.isEmpty(); }, 10000);
}


// The events of the engine lines in a JSON array, as the client delivers them.
QList<EngineEvent> objects(const QByteArray &jsonArray)
{
    QList<EngineEvent> list;
    for (const QJsonValue &value : QJsonDocument::fromJson(jsonArray).array()) {
        // Elements that EngineEvent does not accept are dropped, so a mistyped expectation yields
        // a shorter list instead of an error here.
        if (const std::optional<EngineEvent> event = EngineEvent::fromLine(value.toObject()))
            list.append(*event);
    }
    return list;
}

const QByteArray progress = R"({"event": "progress", "value": 50, "message": "Working"})";
const QByteArray result = R"({"event": "result", "result": {"ok": true}})";

ScoreloomError engineError(int code, const QString &message)
{
    return {engineErrorDomain, code, message};
}

bool processExists(qint64 pid)
{
    // Signal 0 delivers nothing and only asks whether the process can be signalled. A process that
    // has ended but was not yet reaped by its parent still counts as existing.
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

} // namespace

class EngineClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void deliversEventsAndOneCompletion_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QByteArray>("events");
        // An empty optional stands for a job that completed without error.
        QTest::addColumn<OptionalError>("error");

        const QByteArray progressAndResult = "[" + progress + "," + result + "]";
        QTest::newRow("progress and result") << "result" << progressAndResult << OptionalError();
        QTest::newRow("events split over several writes") << "split" << progressAndResult << OptionalError();
        QTest::newRow("two events in one write") << "two_in_one" << progressAndResult << OptionalError();
        QTest::newRow("lines that are no objects are skipped") << "noise" << "[" + result + "]" << OptionalError();
        // The unfinished result line is not delivered and so does not end the job properly: the
        // error is the same as for an engine that sent nothing but progress.
        QTest::newRow("last line without newline is lost")
            << "no_newline" << "[" + progress + "]" << OptionalError(EngineClientError::invalidEvent().toError());
        // An error event is a valid end of a job. The failure reaches the caller as an event, and
        // the completion itself carries no error.
        QTest::newRow("error event then exit 0")
            << "error_event" << QByteArray(R"([{"event": "error", "error": {"message": "Unreadable audio"}}])")
            << OptionalError();
        QTest::newRow("exit 0 without terminal event")
            << "progress_only" << "[" + progress + "]" << OptionalError(EngineClientError::invalidEvent().toError());
        // With nothing on standard error the client supplies its own text; otherwise the engine's
        // text is passed on with its spaces and newline, as the next row shows.
        QTest::newRow("exit 2, empty standard error")
            << "exit2" << QByteArray("[]") << OptionalError(engineError(2, "Analysis failed."));
        QTest::newRow("exit 2, standard error untrimmed")
            << "exit2_stderr" << QByteArray("[]") << OptionalError(engineError(2, "  engine failed: bad file\n"));
        // A delivered result does not outweigh the exit code: the event stays, but the completion
        // reports code 1 with the standard error text.
        QTest::newRow("result then exit 1")
            << "result_exit1" << "[" + result + "]" << OptionalError(engineError(1, "late failure"));
        // Death by a signal is reported as the negated signal number, here -9, which keeps it
        // apart from ordinary exit codes.
        QTest::newRow("crash by a signal")
            << "crash" << QByteArray("[]")
            << OptionalError(engineError(-SIGKILL, "The transcription engine stopped unexpectedly (signal 9)."));
        // The same signal after terminateProcess() is no error, see
        // terminateCompletesWithoutError(); here the client did not ask for it and reports -15.
        QTest::newRow("terminate signal the client did not send")
            << "own_sigterm" << "[" + progress + "]"
            << OptionalError(engineError(-SIGTERM, "The transcription engine stopped unexpectedly (signal 15)."));
    }

    void deliversEventsAndOneCompletion()
    {
        QFETCH(QString, behaviour);
        QFETCH(QByteArray, events);
        QFETCH(OptionalError, error);

        FakeCheckout checkout;
        EngineClient client(checkout.search(behaviour));
        JobRecord record;
        start(client, record);
        // After a normal start the outcome arrives through the event loop, so run() returns with
        // the job still open.
        QVERIFY(!record.completedBeforeRunReturned);
        QVERIFY(client.isBusy());

        QTRY_COMPARE_WITH_TIMEOUT(record.completions.size(), 1, 10000);
        QCOMPARE(record.events, objects(events));
        // Equal numbers mean that no event followed the completion.
        QCOMPARE(record.eventsAtCompletion, record.events.size());
        QCOMPARE(record.completions.first(), error);
        QVERIFY(!client.isBusy());
        // A failed or crashed engine is not started again; the retry is kept for engines that stay
        // silent.
        QCOMPARE(checkout.launches().size(), 1);
    }

    void sendsTheRequestAsOneLine()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("result"));
        // Kept in a variable because each call of analyzeRequest() creates a new request_id, and a
        // second call would not compare equal.
        const QJsonObject request = analyzeRequest();
        JobRecord record;
        QVERIFY(runToCompletion(client, record, request));

        const QList<QJsonObject> launches = checkout.launches();
        QCOMPARE(launches.size(), 1);
        QCOMPARE(launches.first().value("request").toObject(), request);
    }

    void keepsTheLastMebibyteOfStandardError()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("huge_stderr"));
        JobRecord record;
        QVERIFY(runToCompletion(client, record));

        const OptionalError error = record.completions.first();
        QVERIFY(error);
        QCOMPARE(error->domain, engineErrorDomain);
        QCOMPARE(error->code, 3);
        QCOMPARE(error->message.size(), 1048576);
        // The limit counts bytes and cuts through a multibyte character. Its leftover byte cannot
        // be decoded and becomes one U+FFFD, so 1 + 1048575 letters make up the 1048576
        // characters.
        QCOMPARE(error->message.front(), QChar(0xFFFD));
        QCOMPARE(error->message.count(QLatin1Char('x')), 1048575);
    }

    void retriesASilentEngineOnceThenTimesOut()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("silent"));
        // The time applies to each launch, so two silent engines take about 4 seconds, well within
        // the 10 seconds that runToCompletion() waits.
        client.setStartupTimeout(2.0); // Python starts slowly on a loaded machine
        JobRecord record;
        QVERIFY(runToCompletion(client, record));
        QCOMPARE(record.completions.first(), OptionalError(EngineClientError::startupTimeout().toError()));
        // This event comes from the client, not from the engine. It appears once, since the second
        // timeout ends the job instead of starting another retry.
        const EngineEvent retrying = EngineEvent::progress(0.01, QStringLiteral("Engine startup stalled · retrying…"));
        QCOMPARE(record.events, QList<EngineEvent>{retrying});

        const QList<QJsonObject> launches = checkout.launches();
        QCOMPARE(launches.size(), 2);
        // The retry sends the identical request, request_id included, to a new process with
        // another pid.
        QCOMPARE(launches[0].value("request"), launches[1].value("request"));
        QVERIFY(launches[0].value("pid") != launches[1].value("pid"));
        QVERIFY(!client.isBusy());
    }

    void firstEventDisarmsTheWatchdog()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("progress_then_work")); // works 3 s after its first event
        // Shorter than the 3 seconds of work, so a watchdog still armed after the first event
        // would fire and leave a second launch and a retry event.
        client.setStartupTimeout(2.0);
        JobRecord record;
        QVERIFY(runToCompletion(client, record));
        QCOMPARE(record.events, objects("[" + progress + "," + result + "]"));
        QCOMPARE(record.completions.first(), OptionalError());
        QCOMPARE(checkout.launches().size(), 1);
    }

    void olderJobsEndDoesNotClearTheNewerProcess()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("progress_then_work,progress_then_wait"));
        JobRecord older;
        JobRecord newer;
        start(client, older);
        // The first event proves that the older engine is up and busy with its own behaviour
        // before the second one is launched.
        QTRY_COMPARE_WITH_TIMEOUT(older.events.size(), 1, 10000);
        start(client, newer);

        QTRY_COMPARE_WITH_TIMEOUT(older.completions.size(), 1, 10000);
        QCOMPARE(older.completions.first(), OptionalError());
        // The older process has ended, but the client must still track the newer one; otherwise
        // terminateProcess() below would have nothing to stop.
        QVERIFY(client.isBusy());
        QCOMPARE(newer.events, objects("[" + progress + "]"));

        client.terminateProcess();
        QTRY_COMPARE_WITH_TIMEOUT(newer.completions.size(), 1, 10000);
        QCOMPARE(newer.completions.first(), OptionalError());
        QVERIFY(!client.isBusy());
    }

    void terminateCompletesWithoutError()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("progress_then_wait"));
        JobRecord record;
        start(client, record);
        // Waiting for the event makes sure that the stop hits an engine past its startup and that
        // the event list is settled.
        QTRY_COMPARE_WITH_TIMEOUT(record.events.size(), 1, 10000);
        QVERIFY(client.isBusy());

        client.terminateProcess();
        QTRY_COMPARE_WITH_TIMEOUT(record.completions.size(), 1, 10000);
        QCOMPARE(record.completions.first(), OptionalError());
        QCOMPARE(record.events, objects("[" + progress + "]"));
        QVERIFY(!client.isBusy());
    }

    void failedRequestWriteStopsTheEngineAndCompletesOnce()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("close_input"));
        QJsonObject request = analyzeRequest();
        request.insert("padding", QString(2 * 1048576, QLatin1Char('p'))); // more than a pipe holds
        JobRecord record;
        start(client, record, request);

        // The write fails while run() is still sending the request, so the error is delivered
        // before it returns.
        QVERIFY(record.completedBeforeRunReturned);
        QCOMPARE(record.completions.size(), 1);
        QVERIFY(record.completions.first().has_value());
        QCOMPARE(record.completions.first()->domain, QStringLiteral("QProcess"));
        QVERIFY(!client.isBusy());

        // The job's completion does not wait for the fake to log its launch, hence the polling.
        QTRY_COMPARE_WITH_TIMEOUT(checkout.launches().size(), 1, 10000);
        const qint64 pid = checkout.launches().first().value("pid").toInteger();
        QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), 10000);
        // Leaves time for the end of the stopped process to arrive, which must not cause a second
        // completion.
        QTest::qWait(200);
        QCOMPARE(record.completions.size(), 1);
        QVERIFY(record.events.isEmpty());
    }

    void overrideWithoutInterpreterReportsTheLaunchError()
    {
        QTemporaryDir emptyRoot;
        FakeCheckout checkout; // a valid checkout that must not be searched
        EngineRuntimeSearch search = checkout.search("result");
        // The override is taken without looking inside the directory, so the missing interpreter
        // is noticed only when the process fails to start.
        search.environment.insert("SCORELOOM_PROJECT_ROOT", emptyRoot.path());
        search.checkoutStartDirectories = {checkout.path()};
        EngineClient client(search);
        JobRecord record;
        start(client, record);

        QVERIFY(record.completedBeforeRunReturned);
        QCOMPARE(record.completions.size(), 1);
        QVERIFY(record.completions.first().has_value());
        QCOMPARE(record.completions.first()->domain, QStringLiteral("QProcess"));
        QCOMPARE(record.completions.first()->code, int(QProcess::FailedToStart));
        QVERIFY(!client.isBusy());
        // A launch logged here would mean that the client fell back to the valid checkout offered
        // as a start directory.
        QVERIFY(checkout.launches().isEmpty());
    }

    void noRuntimeReportsProjectNotFound()
    {
        QTemporaryDir nothingHere;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A value set on the machine running the test would count as an override and lead to a
        // launch error instead of projectNotFound.
        environment.remove("SCORELOOM_PROJECT_ROOT");
        EngineClient client({environment, nothingHere.filePath("share/scoreloom"), {nothingHere.path()},
                             QDir::tempPath()});
        JobRecord record;
        start(client, record);

        QVERIFY(record.completedBeforeRunReturned);
        QCOMPARE(record.completions, QList<OptionalError>{EngineClientError::projectNotFound().toError()});
        QTest::qWait(50);
        QVERIFY(record.events.isEmpty());
        QVERIFY(!client.isBusy());
    }

    void engineEnvironmentIsOffline()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("environment"));
        JobRecord record;
        QVERIFY(runToCompletion(client, record));
        QCOMPARE(record.completions.first(), OptionalError());
        QCOMPARE(record.events.size(), 1);

        const QJsonObject reported = record.events.first().result.toObject();
        const QJsonObject environment = reported.value("environment").toObject();
        for (const QString &name : modelOverrideVariables)
            QVERIFY2(!environment.contains(name), qPrintable(name));
        QCOMPARE(environment.value("PYTHONDONTWRITEBYTECODE"), QJsonValue("1"));
        // Variables other than the model overrides are passed on, and this one tells the fake
        // which behaviour to play.
        QCOMPARE(environment.value("SCORELOOM_FAKE_ENGINE"), QJsonValue("environment"));
        QCOMPARE(environment.value("SCORELOOM_PROJECT_ROOT"), QJsonValue(checkout.path()));
        // Both sides are made canonical because the temporary directory may be reached through a
        // symbolic link, which the engine's working directory shows resolved.
        QCOMPARE(QDir(reported.value("cwd").toString()).canonicalPath(), QDir(checkout.path()).canonicalPath());
    }

    void retryThatAnswersCompletesTheJob()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("silent,result"));
        client.setStartupTimeout(3.0); // long enough for the second engine to answer
        JobRecord record;
        QVERIFY(runToCompletion(client, record));
        QCOMPARE(record.completions.first(), OptionalError());
        // The client's retry notice comes first, then progress and result from the second engine.
        QCOMPARE(record.events.size(), 3);
        QCOMPARE(record.events[0].value, std::optional<double>(0.01));
        QCOMPARE(record.events.mid(1), objects("[" + progress + "," + result + "]"));
    }

    void nextJobStartsClean()
    {
        FakeCheckout checkout;
        EngineClient client(checkout.search("no_newline,result"));
        JobRecord first;
        QVERIFY(runToCompletion(client, first));
        QCOMPARE(first.completions.first(), OptionalError(EngineClientError::invalidEvent().toError()));

        JobRecord second;
        QVERIFY(runToCompletion(client, second));
        // If the first job's unfinished line were kept, the new progress line would be glued to
        // it, fail to parse and be missing here.
        QCOMPARE(second.events, objects("[" + progress + "," + result + "]"));
        QCOMPARE(second.completions.first(), OptionalError());
    }

    void destroyingTheClientStopsItsEngine()
    {
        FakeCheckout checkout;
        // Declared outside the block so that the callbacks' target is still there after the client
        // is gone.
        JobRecord record;
        {
            EngineClient client(checkout.search("progress_then_wait"));
            start(client, record);
            QTRY_COMPARE_WITH_TIMEOUT(record.events.size(), 1, 10000);
        }
        const qint64 pid = checkout.launches().first().value("pid").toInteger();
        // Checked without waiting: when the destructor returns, the process must already have
        // ended and been reaped.
        QVERIFY(!processExists(pid));
        QTest::qWait(50);
        QVERIFY(record.completions.isEmpty());
    }
};

QTEST_GUILESS_MAIN(EngineClientTest)
#include "tst_engineclient.moc"
