/*
 * Runs EngineClient's cloud job end to end against a scripted fake service and checks how it ends,
 * what it reports and what it sends. A test first gives the fake its upload and poll answers, then
 * starts the job, lets the event loop run until the completion callback, and compares the
 * collected events, error and recorded requests. Answers and configuration have to be in place
 * before the start. CloudRun holds the state of one job, so data rows share nothing but constants.
 * The size limit and the editor address rule are checked by direct calls, without a job.
 */
#include "services/CloudUpload.h"
#include "services/EngineClient.h"
#include "services/EngineClientError.h"
#include "FakeCloud.h"

#include <QTemporaryDir>
#include <QTest>

using Message = std::optional<QString>;

namespace {

// The smallest result the tests expect to decode. The fraction in the pedal value is deliberate
// input for progressOnTheWay(), and "downbeats" has to be there even when beat detection is off.
const QJsonObject oneNoteResult{
    {"notes", QJsonArray{QJsonObject{{"start", 1.0}, {"end", 1.5}, {"note", 60}, {"velocity", 90}}}},
    {"pedal", QJsonArray{QJsonArray{2.0, 64.7}}},
    {"bpm", 120},
    {"beats", QJsonArray{0.5, 1.0}},
    {"downbeats", QJsonArray{0.5}},
};

// Swaps in a single note and leaves the other fields valid, so a decoding failure can come from
// that note alone.
QJsonObject withNote(const QJsonObject &note)
{
    QJsonObject result = oneNoteResult;
    result.insert("notes", QJsonArray{note});
    return result;
}

// One cloud job against the fake service: the client, an audio file to send,
// and everything the job reported. The access loader hands out "grant-1",
// "grant-2", ... for the fake's address.
class CloudRun {
public:
    CloudRun()
    {
        // Tests that need other timing call this again before start(), which replaces the
        // configuration set here.
        client.setCloudConfiguration(cloud.configuration());
        source = folder.filePath("take.wav");
        write(source, "RIFF audio bytes");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // QVERIFY returns from write() alone and not from the calling test, and it needs a
        // function that returns void. The file is closed, and so flushed, when it goes out of
        // scope, before a job reads it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The callbacks capture this, so the CloudRun has to outlive the job it started.
    void start(const QString &path, bool detectBeats = true)
    {
        client.cloudPreview(
            path, QStringLiteral("drums"), detectBeats,
            [this](std::function<void(const CloudTranscriptionJob::AccessResult &)> deliver) {
                // Counted before the answer, so the first load yields "grant-1" and a load that
                // ends in accessError counts as well.
                ++accessLoads;
                if (accessError)
                    return deliver(*accessError);
                // An empty editorURL stands for the fake's own address; refusalsBeforeSending()
                // sets another one to have it refused.
                deliver(CloudTranscriptionAccess{editorURL.isEmpty() ? cloud.editorURL() : editorURL,
                                                 QStringLiteral("grant-%1").arg(accessLoads)});
            },
            [this](const EngineEvent &event) { events.append(event); },
            [this](const std::optional<ScoreloomError> &error) {
                // Counting instead of setting a flag lets waitForCompletion() insist on exactly
                // one call. An empty error here means success or a cancel; resultEvent() tells the
                // two apart.
                ++completions;
                outcome = error;
            });
    }
    void start() { start(source); }

    // Keeps the event loop running while it waits, which the client and the fake need to make
    // progress. The 20 seconds are just the limit for a job that hangs.
    void waitForCompletion() { QTRY_COMPARE_WITH_TIMEOUT(completions, 1, 20000); }
    // Keeps "no error" apart from an error with an empty message, which a plain QString could not
    // do.
    Message errorText() const { return outcome ? Message(outcome->message) : Message(); }

    QList<double> progressValues() const
    {
        QList<double> values;
        // Reads the value without asking whether there is one, so it relies on progress events
        // carrying it. Events of other kinds are skipped.
        for (const EngineEvent &event : events)
            if (event.kind == EngineEvent::Kind::progress)
                values.append(*event.value);
        return values;
    }
    std::optional<EngineEvent> resultEvent() const
    {
        for (const EngineEvent &event : events)
            if (event.kind == EngineEvent::Kind::result)
                return event;
        return std::nullopt;
    }
    // The upload is a POST, so picking the GET requests leaves the polls in the order they
    // arrived.
    QList<QJsonObject> polls() const
    {
        QList<QJsonObject> polls;
        for (const QJsonObject &request : cloud.requests())
            if (request.value("method") == QLatin1String("GET"))
                polls.append(request);
        return polls;
    }

    // Declared before the client on purpose: members are destroyed in reverse order, so the client
    // goes while the fake still exists.
    FakeCloud cloud;
    EngineClient client;
    QTemporaryDir folder;
    QString source;
    QUrl editorURL;
    std::optional<ScoreloomError> accessError;
    int accessLoads = 0;
    QList<EngineEvent> events;
    int completions = 0;
    std::optional<ScoreloomError> outcome;
};

const Message noError;
const QString failedText = QStringLiteral("Cloud transcription failed. Please try again.");
// Taken from the error itself, so a change of its wording does not break these tests.
const QString invalidText = EngineClientError::invalidEvent().localizedDescription();

} // namespace

// QTest calls the private slots in turn and runs a slot once for each row of its matching _data
// slot. The column types there must be the ones the slot names in QFETCH.
class CloudTranscriptionTest : public QObject {
    Q_OBJECT

private slots:
    // Sends QStandardPaths to its test locations, so a run leaves the user's own settings and data
    // alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // How a job ends for the answers its polls get, and how often it loaded the access.
    void pollingEndings_data()
    {
        QTest::addColumn<QList<QJsonObject>>("answers");
        QTest::addColumn<Message>("error");
        QTest::addColumn<int>("accessLoads");
        QTest::addColumn<QStringList>("grants"); // of the polls, in turn

        const QJsonObject done = FakeCloud::done(oneNoteResult);
        // The text in the body reaches the user when the second attempt is refused too; after one
        // refusal it is dropped.
        const QJsonObject refused = FakeCloud::answer(401, QJsonObject{{"error", "Grant expired"}});
        // The access is loaded once at the start and reused for the later polls.
        QTest::newRow("queued, running, done")
            << QList{FakeCloud::state("queued", 40), FakeCloud::state("running", 3), done} << noError << 1
            << QStringList{"grant-1", "grant-1", "grant-1"};
        QTest::newRow("failed") << QList{FakeCloud::state("running", 20), FakeCloud::state("failed", 20)}
                                << Message(failedText) << 1 << QStringList{"grant-1", "grant-1"};
        QTest::newRow("a 401, then success with the new grant")
            << QList{refused, done} << noError << 2 << QStringList{"grant-1", "grant-2"};
        // One reload is allowed per refusal. The second 401 in a row ends the job with the
        // service's text, without a third load.
        QTest::newRow("two 401s in a row") << QList{refused, refused} << Message("Grant expired") << 2
                                           << QStringList{"grant-1", "grant-2"};
        // An accepted poll renews the right to reload: grant-1 is refused, grant-2 gets "running",
        // the next poll with grant-2 is refused, and grant-3 gets the result. That makes three
        // loads for four polls.
        QTest::newRow("a 401 on a later round reloads again")
            << QList{refused, FakeCloud::state("running", 50), refused, done} << noError << 3
            << QStringList{"grant-1", "grant-2", "grant-2", "grant-3"};
        // The redirect points at the job itself, so following it would show up as a second poll in
        // the grants.
        QTest::newRow("a redirect is not followed")
            << QList{FakeCloud::answer(302, QJsonObject{}, QJsonArray{QJsonArray{"Location", "/jobs/" + cloudJobID}})}
            << Message(CloudHTTPError::unavailableText) << 1 << QStringList{"grant-1"};
        QTest::newRow("done without a result")
            << QList{FakeCloud::state("done", 100)} << Message(invalidText) << 1 << QStringList{"grant-1"};
        // A state the client does not know ends the job at once instead of being taken for "still
        // running".
        QTest::newRow("an unknown state") << QList{FakeCloud::state("paused", 50)} << Message(invalidText) << 1
                                          << QStringList{"grant-1"};
        // JSON has one number type, so a pitch counts as an integer by its value. 60.0 passes
        // here, while 60.5 is refused in resultsThatDoNotDecodeEndTheJob().
        QTest::newRow("pitch 60.0 is an integer")
            << QList{FakeCloud::done(withNote({{"start", 1}, {"end", 2}, {"note", 60.0}, {"velocity", 90}}))}
            << noError << 1 << QStringList{"grant-1"};
    }

    void pollingEndings()
    {
        QFETCH(QList<QJsonObject>, answers);
        QFETCH(Message, error);
        QFETCH(int, accessLoads);
        QFETCH(QStringList, grants);
        CloudRun run;
        run.cloud.acceptUpload(cloudJobID);
        run.cloud.answerPolls(cloudJobID, answers);
        run.start();
        // No event loop has run since start(), so the client must be busy from the call itself and
        // not from the first reply.
        QVERIFY(run.client.isBusy());
        run.waitForCompletion();
        QVERIFY(!run.client.isBusy());
        QCOMPARE(run.errorText(), error);
        QCOMPARE(run.accessLoads, accessLoads);
        QStringList sent;
        for (const QJsonObject &poll : run.polls())
            sent.append(FakeCloud::header(poll, "X-Scoreloom-Access"));
        QCOMPARE(sent, grants);
        // A result event and an error exclude each other, and one of them must be there.
        QCOMPARE(run.resultEvent().has_value(), !error);
        // The result has to be the last event. A failed job still has events, because progress is
        // reported before anything is sent, so last() is valid in these rows.
        QCOMPARE(run.events.last().kind, error ? EngineEvent::Kind::progress : EngineEvent::Kind::result);
    }

    void progressOnTheWay()
    {
        CloudRun run;
        run.cloud.acceptUpload(cloudJobID);
        run.cloud.answerPolls(cloudJobID, {FakeCloud::state("queued", 40), FakeCloud::state("running", 3),
                                           FakeCloud::state("running", 250), FakeCloud::state("running", 42.5),
                                           FakeCloud::done(oneNoteResult)});
        run.start();
        run.waitForCompletion();
        // Checking the access gives 1 and uploading 5. "queued" gives 8 whatever number came with
        // it, here 40. For "running" the number is held between 10 and 99: 3 becomes 10, 250
        // becomes 99 and 42.5 stays. The bar may fall back, as from 99 to 42.5, and "done" adds no
        // progress value.
        QCOMPARE(run.progressValues(), (QList<double>{1, 5, 8, 10, 99, 42.5}));
        QStringList messages;
        for (const EngineEvent &event : run.events)
            messages.append(event.message.value_or(QString()));
        // The last text is empty because the result event carries no message and value_or() fills
        // in for it.
        QCOMPARE(messages, (QStringList{"Checking Scoreloom cloud access…", "Uploading audio to Scoreloom Cloud…",
                                        "Waiting for the cloud transcription worker…", "Transcribing on Scoreloom Cloud…",
                                        "Transcribing on Scoreloom Cloud…", "Transcribing on Scoreloom Cloud…", ""}));
        const QJsonObject result = run.resultEvent()->result.toObject();
        QCOMPARE(result.value("notes").toArray().size(), 1);
        // The pair [2.0, 64.7] turns into an object, and the value loses its fraction without
        // rounding: 64, not 65.
        QCOMPARE(result.value("pedal_events").toArray(), (QJsonArray{QJsonObject{{"time", 2.0}, {"value", 64}}}));
        QCOMPARE(result.value("cloud_rhythm").toObject().value("bpm").toDouble(), 120.0);
    }

    void resultsThatDoNotDecodeEndTheJob_data()
    {
        QTest::addColumn<QJsonObject>("result");
        QTest::newRow("pitch 60.5") << withNote({{"start", 1}, {"end", 2}, {"note", 60.5}, {"velocity", 90}});
        QTest::newRow("no velocity") << withNote({{"start", 1}, {"end", 2}, {"note", 60}});
        QJsonObject noDownbeats = oneNoteResult;
        noDownbeats.remove("downbeats");
        // The job below runs with beat detection off, which does not make this field optional.
        QTest::newRow("no downbeats, even without beat detection") << noDownbeats;
    }

    void resultsThatDoNotDecodeEndTheJob()
    {
        QFETCH(QJsonObject, result);
        CloudRun run;
        run.cloud.acceptUpload(cloudJobID);
        run.cloud.answerPolls(cloudJobID, {FakeCloud::done(result)});
        run.start(run.source, false);
        run.waitForCompletion();
        QVERIFY(run.outcome);
        // The domain separates a decoding error from the other errors of a job. The check above
        // has to come first, since an empty outcome must not be dereferenced.
        QCOMPARE(run.outcome->domain, cloudDecodingDomain);
        QVERIFY(!run.resultEvent());
    }

    void theUploadAndThePollAsSent()
    {
        CloudRun run;
        // The upper-case short ending checks that the extension is normalised: ".AIF" has to be
        // sent as ".aiff".
        const QString aif = run.folder.filePath("Take.AIF");
        CloudRun::write(aif, "FORM aiff bytes");
        // The cookie's path covers the poll addresses, so a client that kept cookies would send it
        // back with the polls below.
        run.cloud.acceptUpload(cloudJobID, QJsonArray{QJsonArray{"Set-Cookie", "session=kept; Path=/"}});
        run.cloud.answerPolls(cloudJobID, {FakeCloud::state("queued"), FakeCloud::done(oneNoteResult)});
        run.start(aif, false);
        run.waitForCompletion();
        QCOMPARE(run.errorText(), noError);

        const QList<QJsonObject> requests = run.cloud.requests();
        // One upload and two polls, for "queued" and "done".
        QCOMPARE(requests.size(), 3);
        const QJsonObject upload = requests[0];
        QCOMPARE(upload.value("method"), "POST");
        QCOMPARE(upload.value("path"), "/jobs");
        QCOMPARE(upload.value("body"), "FORM aiff bytes");
        const QStringList named{"X-Scoreloom-Access", "Content-Type", "Content-Length", "X-Scoreloom",
                                "X-Scoreloom-Model", "X-Scoreloom-Detect-Beats", "X-File-Extension"};
        QStringList sentInOrder;
        QStringList values;
        // The headers come as a list of pairs, which keeps their order and any repetition. Names
        // outside the list are passed over, while a wanted header sent twice would add an entry
        // and fail the comparison.
        for (const QJsonValue &pair : upload.value("headers").toArray()) {
            const QString name = pair.toArray().at(0).toString();
            for (const QString &wanted : named) {
                // HTTP header names ignore case, so the spelling on the wire does not matter.
                if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    sentInOrder.append(wanted);
                    values.append(pair.toArray().at(1).toString());
                }
            }
        }
        QCOMPARE(sentInOrder, named);
        // "15" is the length of "FORM aiff bytes", and "0" is the false passed to start() for beat
        // detection.
        QCOMPARE(values, (QStringList{"grant-1", "application/octet-stream", "15", "beta", "drums", "0", ".aiff"}));

        for (const QJsonObject &poll : requests.mid(1)) {
            QCOMPARE(poll.value("path"), "/jobs/" + cloudJobID);
            QCOMPARE(poll.value("body"), "");
            QCOMPARE(FakeCloud::header(poll, "X-Scoreloom-Access"), "grant-1");
            QVERIFY2(!FakeCloud::hasHeader(poll, "Cookie"), "a cookie the service set was sent back");
        }
    }

    void uploadAnswers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("error");
        const auto id = [](const QString &value) { return FakeCloud::answer(200, QJsonObject{{"id", value}}); };
        // Unlike a poll, a refused upload does not load the access again; the job ends with the
        // service's text.
        QTest::newRow("401 is not retried") << FakeCloud::answer(401, QJsonObject{{"error", "No grant"}}) << "No grant";
        QTest::newRow("a redirect is not followed")
            << FakeCloud::answer(302, QJsonObject{{"error", "Moved"}}, QJsonArray{QJsonArray{"Location", "/jobs"}})
            << "Moved";
        // This id has 32 characters, so the upper-case letters are the sole reason to refuse it.
        // The next two rows keep the letters valid and miss the length by one on either side.
        QTest::newRow("upper-case id") << id("0123456789ABCDEF0123456789abcdef") << invalidText;
        QTest::newRow("31 characters") << id(cloudJobID.left(31)) << invalidText;
        QTest::newRow("33 characters") << id(cloudJobID + "0") << invalidText;
        // A value of the wrong type gets a message that names the field, whereas a text of the
        // wrong form gets the general invalidText.
        QTest::newRow("id not text") << FakeCloud::answer(200, QJsonObject{{"id", 7}})
                                     << "Scoreloom Cloud sent an answer that cannot be read · \"id\" is not text";
    }

    void uploadAnswers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, error);
        CloudRun run;
        run.cloud.answerUpload(answer);
        run.start();
        run.waitForCompletion();
        QCOMPARE(run.errorText(), Message(error));
        QCOMPARE(run.accessLoads, 1);
        QCOMPARE(run.cloud.requests().size(), 1); // the upload only: no poll, no redirect followed
    }

    // Refused before any request is sent.
    void refusalsBeforeSending_data()
    {
        // The file is checked before the access is loaded, hence 0 loads for file refusals. The
        // editor address arrives with the access, so refusing it takes 1 load.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("editorPath"); // appended to the fake's address
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("accessLoads");
        const QString unsupported = QStringLiteral("The cloud converter needs a supported audio or video file.");
        const QString tooLarge = QStringLiteral("Choose a recording no larger than 256 MB for cloud conversion.");
        const QString badAddress = QStringLiteral("Scoreloom returned an invalid cloud editor address.");
        QTest::newRow("ogg") << "take.ogg" << QByteArray("OggS") << "" << unsupported << 0;
        // An empty file is refused with the same text as one that is too large.
        QTest::newRow("empty file") << "take.wav" << QByteArray() << "" << tooLarge << 0;
        QTest::newRow("missing file") << "gone.wav" << QByteArray() << "" << "No such file or directory" << 0;
        QTest::newRow("editor address with a path") << "take.wav" << QByteArray("RIFF") << "editor" << badAddress << 1;
        QTest::newRow("editor address with a query") << "take.wav" << QByteArray("RIFF") << "?a=1" << badAddress << 1;
    }

    void refusalsBeforeSending()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, editorPath);
        QFETCH(QString, error);
        QFETCH(int, accessLoads);
        CloudRun run;
        // Lets the fake take an upload, so a request sent by mistake would run normally and be
        // caught by the empty list at the end.
        run.cloud.acceptUpload(cloudJobID);
        const QString path = run.folder.filePath(fileName);
        // The missing file must not be created, or the row would test an empty file instead.
        if (fileName != QLatin1String("gone.wav"))
            CloudRun::write(path, bytes);
        run.editorURL = QUrl(run.cloud.editorURL().toString() + editorPath);
        run.start(path);
        run.waitForCompletion();
        QCOMPARE(run.errorText(), Message(error));
        QCOMPARE(run.accessLoads, accessLoads);
        QVERIFY(run.cloud.requests().isEmpty());
    }

    void anAccessFailureEndsTheJobUnchanged()
    {
        CloudRun run;
        run.accessError = ScoreloomError{"Scoreloom.EngineClient", 0, "Open Settings → Account and sign in to use Scoreloom Cloud."};
        run.start();
        run.waitForCompletion();
        // Compares the whole error, so domain, code and message must all come through as the
        // loader gave them.
        QCOMPARE(run.outcome, run.accessError);
        QVERIFY(run.cloud.requests().isEmpty());
    }

    void theSizeLimitIsInclusive()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("long.flac");
        QFile file(path);
        // Resizing gives the file its length without writing 256 MB of content; the check goes by
        // size and extension, and no job is started.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(CloudUpload::maximumBytes));
        file.close();
        const auto accepted = CloudUpload::check(path);
        QVERIFY(std::holds_alternative<CloudUpload>(accepted));
        QCOMPARE(std::get<CloudUpload>(accepted).size, CloudUpload::maximumBytes);
        // One byte over the limit turns the answer into an error. std::get throws if the variant
        // still holds an upload.
        QVERIFY(QFile(path).resize(CloudUpload::maximumBytes + 1));
        QCOMPARE(std::get<ScoreloomError>(CloudUpload::check(path)).message,
                 "Choose a recording no larger than 256 MB for cloud conversion.");
    }

    void editorAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("host only") << "https://cloud.example" << true;
        QTest::newRow("path /") << "https://cloud.example/" << true;
        // 443 is the default port of https, so naming it changes nothing, while 8443 is refused.
        QTest::newRow("port 443") << "https://cloud.example:443/" << true;
        QTest::newRow("upper-case host") << "https://CLOUD.example/" << true;
        QTest::newRow("port 8443") << "https://cloud.example:8443/" << false;
        QTest::newRow("plain http") << "http://cloud.example/" << false;
        // Starts with the expected host, so comparing by prefix would wrongly let it through.
        QTest::newRow("another host") << "https://cloud.example.net/" << false;
        QTest::newRow("a further path") << "https://cloud.example/v2/" << false;
        QTest::newRow("a user name") << "https://ada@cloud.example/" << false;
        QTest::newRow("a password") << "https://ada:pw@cloud.example/" << false;
        QTest::newRow("a query") << "https://cloud.example/?x=1" << false;
        QTest::newRow("a fragment") << "https://cloud.example/#top" << false;
    }

    void editorAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        CloudClientConfiguration configuration;
        configuration.expectedHost = QStringLiteral("cloud.example");
        QCOMPARE(isAcceptedEditorAddress(QUrl(address), configuration), accepted);
        // Without an expected host no address is accepted, not even those accepted a moment ago.
        configuration.expectedHost.clear();
        QVERIFY(!isAcceptedEditorAddress(QUrl(address), configuration));
    }

    void theDeadlineEndsAJobThatNeverFinishes()
    {
        CloudRun run;
        run.client.setCloudConfiguration(run.cloud.configuration(30, 400));
        run.cloud.acceptUpload(cloudJobID);
        // The script never reaches "done", so nothing but the time limit can end the job.
        run.cloud.answerPolls(cloudJobID, {FakeCloud::state("running", 50)});
        run.start();
        run.waitForCompletion();
        QCOMPARE(run.errorText(), Message("Cloud transcription did not finish in time. Please try again."));
        // At least two polls show that the job kept asking and was not ended by its first answer.
        QVERIFY(run.polls().size() >= 2);
    }

    void aCancelEndsTheJobQuietly()
    {
        CloudRun run;
        run.client.setCloudConfiguration(run.cloud.configuration(60000));
        run.cloud.acceptUpload(cloudJobID);
        run.cloud.answerPolls(cloudJobID, {FakeCloud::state("queued"), FakeCloud::done(oneNoteResult)});
        run.start();
        // The third value is the 8 for "queued", after 1 and 5, so the first poll has been
        // answered when the cancel comes.
        QTRY_COMPARE_WITH_TIMEOUT(run.progressValues().size(), 3, 20000); // waiting after the first poll
        run.client.cancelCloudTask();
        run.waitForCompletion();
        // A cancel completes the job without an error. What tells it from success is the missing
        // result event, and the scripted "done" is never fetched.
        QCOMPARE(run.errorText(), noError);
        QVERIFY(!run.resultEvent());
        QCOMPARE(run.polls().size(), 1);
        QVERIFY(!run.client.isBusy());
    }

    void aSecondCallWhileBusyDoesNothing()
    {
        CloudRun run;
        run.cloud.acceptUpload(cloudJobID);
        run.cloud.answerPolls(cloudJobID, {FakeCloud::done(oneNoteResult)});
        run.start();
        bool called = false;
        // The refused call must stay silent: it neither loads the access nor reports an event, and
        // not even its completion runs.
        run.client.cloudPreview(
            run.source, "drums", false, [&](auto) { called = true; }, [&](const EngineEvent &) { called = true; },
            [&](const std::optional<ScoreloomError> &) { called = true; });
        run.waitForCompletion();
        // Gives a late callback of the refused call time to arrive before the flag is read.
        QTest::qWait(50);
        QVERIFY(!called);
        QCOMPARE(run.cloud.requests().size(), 2);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below.
QTEST_MAIN(CloudTranscriptionTest)
#include "tst_cloudtranscription.moc"
