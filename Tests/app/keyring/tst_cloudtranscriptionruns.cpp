/*
 * Runs cloud transcriptions end to end through a launched controller, with a local site answering
 * for the account and cloud services and a fake checkout standing in for the engine. A test builds
 * a CloudWorkspace, scripts the cloud's answers, calls begin() and waits for the work to end. It
 * then checks the notes, the status text, the requests the site logged and the files on disk. The
 * answers must be scripted before begin(), because the job asks for them as soon as it runs.
 */
#include "../../services/FakeCheckout.h"
#include "../../services/FakeCloud.h"
#include "../NoteFixtures.h"
#include "../SteadyAnalysis.h"
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/DesktopAccountKeychain.h"
#include "services/DesktopAccountSession.h"
#include "services/EngineClient.h"
#include "services/EngineClientError.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cmath>

namespace {

// What the roll and the lane show of a result, without the identifiers each
// run makes up.
struct Shown {
    // Start, end, pitch, velocity, annotation status and pitch bends, in the order shown() fills
    // them. A note property left out of this tuple is not compared between a local and a cloud
    // run.
    QList<std::tuple<double, double, int, int, QString, QList<PitchBendPoint>>> notes;
    QList<std::pair<double, int>> pedal;
    QString status;

    // Memberwise and exact, so note times must match to the last bit; only the pedal times are
    // rounded beforehand.
    bool operator==(const Shown &) const = default;
};

// Pitch 67 occurs in neither note of cloudPreview (60 and 64), so finding this note again proves
// that no result replaced it.
MIDINotePreview userNote() { return note("mine", 3, 4, 67, 50); }

// The result of the fake engine's "preview" in the cloud service's form.
const QJsonObject cloudPreview{
    {"notes", QJsonArray{QJsonObject{{"start", 1.0}, {"end", 1.5}, {"note", 60}, {"velocity", 90}},
                         QJsonObject{{"start", 0.25}, {"end", 0.75}, {"note", 64}, {"velocity", 70}}}},
    {"pedal", QJsonArray{QJsonArray{0.5, 127}, QJsonArray{0.1, 0}, QJsonArray{1.5, 127}, QJsonArray{1.0, 0}}},
    {"bpm", 100},
    {"beats", QJsonArray{0.0, 0.6, 1.2}},
    {"downbeats", QJsonArray{0.0}},
};

// A launched controller with a signed-in account (a saved session, the
// account service and the cloud service faked by one loopback site), a
// 20 s analysis of "take.wav", and the fake engine with `behaviour`.
class CloudWorkspace {
public:
    // The order matters: the settings, the account answer and the token must be stored before the
    // launch, because the launch already loads the account with them.
    explicit CloudWorkspace(const QString &behaviour)
    {
        QSettings settings;
        settings.setValue("accountServiceHost", QStringLiteral("127.0.0.1:%1").arg(cloud.site.port()));
        settings.setValue("testTrustedCertificatePath", cloud.site.certificatePath());
        const QJsonObject account{{"name", "Ada"}, {"email", "ada@example.com"},
                                  {"editorURL", cloud.editorURL().toString()}, {"transcriptionGrant", "grant-1"}};
        // The site's answer file holds the HTTP status and the body as a string, so the account is
        // serialised once on its own and again inside the answer.
        const QJsonObject answer{{"status", 200}, {"body", QString::fromUtf8(QJsonDocument(account).toJson())}};
        cloud.site.write("api", "desktop-account.json", QJsonDocument(answer).toJson());
        QVERIFY(!DesktopAccountKeychain().storeToken(QStringLiteral("session-token")));

        controller.applicationDidFinishLaunching();
        // Waiting here fixes the count at one load before a test starts, which lets the tests
        // expect exact totals later.
        QTRY_COMPARE_WITH_TIMEOUT(accountLoads(), 1, 10000); // the refresh at launch
        QTRY_VERIFY(!controller.desktopAccount().isTaskRunning());
        // The engine made at launch is swapped for one that runs the fake checkout. The controller
        // is its parent and so deletes it.
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search(behaviour), &controller);
        controller.engine->setCloudConfiguration(cloud.configuration());

        // With only a trim start set, the range ends at these 20 s.
        controller.waveform->setSnapshot(steadyAnalysis(20));
        // Runs with "drums" go to the cloud here, while the "piano" run in the first test stays
        // with the local engine.
        controller.selectedSourceProfileValue = *SourceProfile::fromRawValue("drums");
        source = QUrl::fromLocalFile(folder.filePath("take.wav"));
        // The text is no real audio, but the test of the untrimmed source compares the uploaded
        // body with it. The file is flushed and closed when the constructor ends.
        QFile file(source.toLocalFile());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("RIFF source audio") > 0);
    }

    void begin() { controller.beginPitchPreview(source, true); }
    // Both conditions are needed: the controller must have let go of its preview and the engine
    // must be idle before results and files are checked.
    bool finished() const { return !controller.activePreviewID && !controller.engine->isBusy(); }

    // Counts the logged requests by path; each comparison adds 0 or 1.
    int accountLoads() const
    {
        int loads = 0;
        for (const QJsonObject &request : cloud.site.jsonLines("api/requests.jsonl"))
            loads += request.value("path") == QLatin1String("/api/v1/desktop-account");
        return loads;
    }
    // Only POST requests count as uploads, so status polls made with another method don't raise
    // the number.
    QList<QJsonObject> uploads() const
    {
        QList<QJsonObject> uploads;
        for (const QJsonObject &request : cloud.requests())
            if (request.value("method") == QLatin1String("POST"))
                uploads.append(request);
        return uploads;
    }
    // Takes the path from the first render the engine was asked for. Without one it is empty, and
    // QFile::exists() is then false, so a test can poll this before the render starts.
    QString renderedPath() const
    {
        for (const QJsonObject &launch : checkout.launches())
            if (launch.value("request").toObject().value("operation") == QLatin1String("render_audio"))
                return launch.value("request").toObject().value("output_path").toString();
        return {};
    }

    Shown shown() const
    {
        Shown shown;
        for (const MIDINotePreview &note : controller.pianoRoll->notes())
            shown.notes.append({note.start, note.end, note.pitch, note.velocity, note.annotationStatus, note.pitchBends});
        // Rounded to nine decimals, so that pedal times differing only in their last bits after
        // the shift by the trim start still compare equal.
        for (const PedalEvent &event : controller.document().pedalEvents())
            shown.pedal.append({std::round(event.time * 1e9) / 1e9, event.value});
        shown.status = controller.status->stringValue();
        return shown;
    }

    // Members are destroyed in reverse order, so the controller goes before the folder, the
    // checkout and the site it works with. Keep it declared after them.
    FakeCloud cloud;
    FakeCheckout checkout;
    QTemporaryDir folder;
    SCORELOOMAppDelegate controller;
    QUrl source;
};

// A macro, because a failed QTRY check returns from the function it stands in; inside a helper
// function the test itself would carry on.
#define WAIT_UNTIL_FINISHED(w) QTRY_VERIFY_WITH_TIMEOUT((w).finished(), 20000)

} // namespace

class CloudTranscriptionRunsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before the application is configured, so that standard paths looked up from here on
        // are the test locations and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    // A trimmed range is rendered first and the render uploaded; the result
    // lands as the local engine's does, shifted by the trim start.
    void aCloudJobsNotesLandLikeALocalOnes()
    {
        // The fake engine needs both behaviours: "preview" for the local run and "render" for the
        // trimmed range of the cloud run.
        CloudWorkspace w("preview,render");
        w.controller.waveform->setTrimStart(10);
        w.controller.selectedSourceProfileValue = *SourceProfile::fromRawValue("piano");
        w.begin();
        WAIT_UNTIL_FINISHED(w);
        const Shown local = w.shown();
        // Guards the later comparison, which two empty results would also pass.
        QCOMPARE(local.notes.size(), 2);

        // Clears away the local result, so that the equal notes at the end can only come from the
        // cloud run.
        w.controller.document().setNotes({userNote()});
        w.controller.selectedSourceProfileValue = *SourceProfile::fromRawValue("drums");
        w.cloud.acceptUpload(cloudJobID);
        w.cloud.answerPolls(cloudJobID, {FakeCloud::state("running", 40), FakeCloud::done(cloudPreview)});
        w.begin();
        QCOMPARE(w.controller.status->stringValue(), "Preparing cloud conversion…");
        QCOMPARE(w.controller.document().notes(), QList<MIDINotePreview>{userNote()}); // kept until the result
        WAIT_UNTIL_FINISHED(w);
        // With the trim start at 10, the note from 0.25 to 0.75 s lands at 10.25 to 10.75 s in
        // both runs.
        QCOMPARE(w.shown(), local);

        // Launch 0 was the local preview, so the render is launch 1.
        const QJsonObject render = w.checkout.launches().value(1).value("request").toObject();
        QCOMPARE(render.value("operation"), "render_audio");
        QCOMPARE(render.value("trim_start").toDouble(), 10.0);
        QCOMPARE(render.value("trim_end").toDouble(), 20.0);
        QVERIFY(QFileInfo(w.renderedPath()).fileName().startsWith("Scoreloom-Cloud-"));
        QVERIFY2(!QFile::exists(w.renderedPath()), "the rendered upload is left behind");
        const QList<QJsonObject> uploads = w.uploads();
        QCOMPARE(uploads.size(), 1);
        QVERIFY(uploads[0].value("body").toString().contains("\"trim_start\": 10")); // the render, not the source
        QCOMPARE(FakeCloud::header(uploads[0], "X-Scoreloom-Model"), "drums");
        QCOMPARE(FakeCloud::header(uploads[0], "X-Scoreloom-Detect-Beats"), "1");
        QCOMPARE(FakeCloud::header(uploads[0], "X-Scoreloom-Access"), "grant-1");

        // The detected rhythm replaces the beat map, shifted like the notes.
        QCOMPARE(w.controller.waveform->snapshot()->beats, (QList<double>{10.0, 10.6, 11.2}));
        // The tempo is not shifted: the result's 100 replaces the 120 of the steady analysis.
        QCOMPARE(w.controller.waveform->snapshot()->bpm, 100.0);
        // One load of the access for the job, then one refresh of the account.
        QTRY_COMPARE_WITH_TIMEOUT(w.accountLoads(), 3, 10000);
    }

    void theWholeSupportedSourceIsUploadedAsItIs()
    {
        CloudWorkspace w("result");
        // A trim of 0.4 ms still counts as the whole source, so the engine is never launched to
        // render.
        w.controller.waveform->setTrimStart(0.0004);
        w.cloud.acceptUpload(cloudJobID);
        w.cloud.answerPolls(cloudJobID, {FakeCloud::done(cloudPreview)});
        w.begin();
        WAIT_UNTIL_FINISHED(w);
        QVERIFY(w.checkout.launches().isEmpty());
        QCOMPARE(w.uploads().value(0).value("body"), "RIFF source audio");
        // Only a rendered file is removed after its upload; the user's source has to stay.
        QVERIFY(QFile::exists(w.source.toLocalFile()));
        QCOMPARE(w.controller.status->stringValue(), "MIDI preview ready · 2 notes detected");
    }

    // A render that did not run to its result is never uploaded, and its file goes.
    void unfinishedRendersAreNotUploaded_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        // Shared by the three rows where the engine reports no failure of its own that could be
        // shown, yet leaves no usable result.
        const QString invalid = EngineClientError::invalidEvent().localizedDescription();
        QTest::newRow("engine failure") << "render_failing" << "Cannot read the audio";
        QTest::newRow("ended by a signal") << "render_killed" << "The transcription engine stopped unexpectedly (signal 9).";
        QTest::newRow("error event, then exit 0") << "render_error_exit0" << invalid;
        QTest::newRow("no file written") << "render_no_output" << invalid;
        QTest::newRow("another file reported") << "render_elsewhere" << invalid;
    }

    void unfinishedRendersAreNotUploaded()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        CloudWorkspace w(behaviour);
        // The cloud would accept and finish the job, so an empty upload list shows that the
        // controller's side held it back.
        w.cloud.acceptUpload(cloudJobID);
        w.cloud.answerPolls(cloudJobID, {FakeCloud::done(cloudPreview)});
        w.controller.document().setNotes({userNote()});
        w.controller.waveform->setTrimStart(5);
        w.begin();
        WAIT_UNTIL_FINISHED(w);
        QCOMPARE(w.controller.status->stringValue(), status);
        QVERIFY(w.uploads().isEmpty());
        // An empty path would let the next check pass without any render having been asked for.
        QVERIFY(!w.renderedPath().isEmpty());
        QVERIFY(!QFile::exists(w.renderedPath()));
        QCOMPARE(w.controller.document().notes(), QList<MIDINotePreview>{userNote()});
        QVERIFY(!w.controller.progress->isVisible() && !w.controller.waveform->isAnalyzing());
    }

    void aCancelDeletesTheRenderedFile_data()
    {
        QTest::addColumn<QString>("behaviour");
        // Also selects the moment of the cancel: 0 during the render, 1 after the upload.
        QTest::addColumn<int>("uploads");
        QTest::newRow("during the render") << "slow_render" << 0;
        QTest::newRow("while polling") << "render" << 1;
    }

    void aCancelDeletesTheRenderedFile()
    {
        QFETCH(QString, behaviour);
        QFETCH(int, uploads);
        CloudWorkspace w(behaviour);
        w.controller.engine->setCloudConfiguration(w.cloud.configuration(60000));
        w.cloud.acceptUpload(cloudJobID);
        // The second answer would deliver a result if polling went on after the cancel.
        w.cloud.answerPolls(cloudJobID, {FakeCloud::state("queued"), FakeCloud::done(cloudPreview)});
        w.controller.document().setNotes({userNote()});
        w.controller.waveform->setTrimStart(5);
        w.begin();
        // Waits for the file on disk or for progress 8, so that the cancel falls in the stage the
        // row names.
        if (uploads == 0)
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(w.renderedPath()), 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(w.controller.waveform->analysisProgress(), 8.0, 20000);
        w.controller.cancelAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy(), 20000);
        // Leaves time for a late result or file to show up before the checks.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(w.renderedPath()));
        QCOMPARE(w.uploads().size(), uploads);
        QCOMPARE(w.controller.document().notes(), QList<MIDINotePreview>{userNote()});
        QCOMPARE(w.controller.status->stringValue(), "Analysis cancelled");
    }

    void aFailedCloudJobRefreshesNoAccount()
    {
        CloudWorkspace w("result");
        w.cloud.acceptUpload(cloudJobID);
        w.cloud.answerPolls(cloudJobID, {FakeCloud::state("failed")});
        w.begin();
        WAIT_UNTIL_FINISHED(w);
        QCOMPARE(w.controller.status->stringValue(), "Cloud transcription failed. Please try again.");
        // A refresh would arrive late, so the count is read after a pause. A successful job
        // reaches 3 loads, this one must stay at 2.
        QTest::qWait(200);
        QCOMPARE(w.accountLoads(), 2); // the launch refresh and the job's access
    }
};

QTEST_MAIN(CloudTranscriptionRunsTest)
#include "tst_cloudtranscriptionruns.moc"
