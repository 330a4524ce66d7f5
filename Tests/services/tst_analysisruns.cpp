/*
 * Follows the app controller through whole engine runs, with a fake engine program in place of the
 * real one. A Workspace is given the names of the fake's behaviours, separated by commas where a
 * test launches it more than once, and records the requests it receives. Each test starts a run,
 * checks the state at once, waits until the workspace is idle and checks again. Two rules run
 * through the tests: only the job whose ID is current may change the window, and a run goes on to
 * its next step only if it delivered its own data.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "services/EngineClientError.h"
#include "FakeEngineWorkspace.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUndoStack>

namespace {

// The closing status of a run that analysed the audio and has no next step.
const QString waveformReadyHint = QStringLiteral("Waveform ready · press Transcribe when you are ready");
const QString beatsDetected = QStringLiteral("7 beats detected · ready for editing");

// One note is enough: the tests ask whether the editor was emptied, not what it held. It also
// serves as the edit that fills the undo history.
MIDINotePreview someNote()
{
    MIDINotePreview note;
    note.id = QStringLiteral("N1");
    note.start = 1;
    note.end = 2;
    note.pitch = 60;
    return note;
}

// The fake-engine workspace, with edits for a new analysis to clear.
class Workspace : public FakeEngineWorkspace {
public:
    using FakeEngineWorkspace::FakeEngineWorkspace;

    // Something to be cleared by a new analysis.
    void fillEditor()
    {
        controller.exportedMIDIURL = QUrl::fromLocalFile(folder.filePath("take.mid"));
        controller.pianoRoll->setNotes({someNote()});
    }

    // True only when both traces of the old work are gone, the exported MIDI file and the notes in
    // the roll.
    bool editorWasReset() const
    {
        return controller.exportedMIDIURL.isEmpty() && controller.pianoRoll->notes().isEmpty();
    }
};

} // namespace

class AnalysisRunsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void newSourceIsAnalysed()
    {
        Workspace workspace("analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        workspace.fillEditor();
        controller.audioSaveURL = QUrl::fromLocalFile(workspace.folder.filePath("saved.wav"));
        const QString edited = workspace.folder.filePath("edited.wav");
        const QString normalized = workspace.folder.filePath("normalized.wav");
        // Real files on disk, since the run must delete them and not just forget their URLs.
        QVERIFY(writeFile(edited, "RIFF") && writeFile(normalized, "RIFF"));
        controller.editedSourceURL = QUrl::fromLocalFile(edited);
        controller.normalizedSourceURL = QUrl::fromLocalFile(normalized);
        controller.waveform->setEmptyPrompt("LOADING");
        // A clock that stands at three minutes shows later that the result puts it back to zero.
        controller.clock->setText("00:03:00");

        // Going from no notes to one note puts a step on the undo stack, which the new source has
        // to remove.
        controller.registerAnnotationEdit({}, {someNote()}, QStringLiteral("Add Note Annotation"));
        controller.analyze(workspace.source, true, true, false, false);
        // From here to the wait no event loop runs, so these checks see what analyze() does before
        // it returns, ahead of any engine output.
        QVERIFY(controller.activeAnalysisID);
        // Nothing of the current source goes before the new one has been read.
        QVERIFY(controller.sourceURL.isEmpty());
        QVERIFY(QFile::exists(edited) && QFile::exists(normalized));
        QVERIFY(!workspace.editorWasReset());
        QCOMPARE(workspace.status(), QStringLiteral("Starting audio analysis…"));
        QVERIFY(workspace.showsJob());
        QCOMPARE(controller.progress->value(), 1);
        QVERIFY(controller.waveform->isAnalyzing());
        QCOMPARE(controller.waveform->analysisProgress(), 1.0);
        QCOMPARE(controller.waveform->analysisMessage(), QStringLiteral("Starting audio analysis…"));
        QCOMPARE(controller.waveform->emptyPrompt(), QStringLiteral("DROP AUDIO OR VIDEO"));

        // Lets the event loop run until the job is over; after it, the checks see the state that
        // the result has left.
        WAIT_UNTIL_IDLE(workspace);
        const QJsonObject request = workspace.request(0);
        QCOMPARE(request.value("operation").toString(), QStringLiteral("analyze"));
        QCOMPARE(request.value("source_path").toString(), workspace.source.toLocalFile());
        QCOMPARE(request.value("source_profile").toString(), QStringLiteral("piano"));
        // Compared as a JSON value, so that a missing key or the text "true" would fail as well.
        QCOMPARE(request.value("detect_beats"), QJsonValue(true));

        QVERIFY(controller.waveform->snapshot());
        QCOMPARE(controller.waveform->snapshot()->duration, 4.0);
        // The new source takes over only now that its result has arrived, and the old working
        // copies go in the same step.
        QCOMPARE(controller.sourceURL, workspace.source);
        QVERIFY(controller.audioSaveURL.isEmpty());
        QVERIFY(!QFile::exists(edited) && !QFile::exists(normalized));
        QVERIFY(controller.editedSourceURL.isEmpty() && controller.normalizedSourceURL.isEmpty());
        QVERIFY(workspace.editorWasReset());
        QVERIFY(!controller.undoManager()->canUndo()); // no step of the old source reaches the new audio
        QCOMPARE(controller.tempo->text(), QStringLiteral("120.0"));
        QCOMPARE(controller.clock->text(), QStringLiteral("00:00:00"));
        QCOMPARE(workspace.status(), waveformReadyHint);
        QVERIFY(workspace.showsNoJob());
        // The engine's last progress, unscaled.
        QCOMPARE(controller.waveform->analysisProgress(), 37.5);
        QCOMPARE(controller.progress->value(), 38);
        QCOMPARE(controller.waveform->analysisMessage(), QStringLiteral("Analyzing audio…"));
    }

    // A file the engine cannot read leaves the current source, its working
    // copies, its notes and its undo history as they were.
    void anUnreadableNewSourceChangesNothing_data()
    {
        QTest::addColumn<QString>("behaviour");
        // An exit code of 0 does not make a run successful. The error event has to count although
        // the process ends normally.
        QTest::newRow("error event, exit 0") << "analysis_error_exit0";
        QTest::newRow("exit 2") << "exit2";
        QTest::newRow("incomplete result") << "incomplete_analysis";
    }

    void anUnreadableNewSourceChangesNothing()
    {
        QFETCH(QString, behaviour);
        Workspace workspace(behaviour);
        SCORELOOMAppDelegate &controller = workspace.controller;
        const QUrl current = QUrl::fromLocalFile(workspace.folder.filePath("current.wav"));
        const QString edited = workspace.folder.filePath("edited.wav");
        QVERIFY(writeFile(edited, "RIFF"));
        // Only the URL matters here, so no such file is written. The edited copy does exist,
        // because the test must see that it survives.
        controller.sourceURL = current;
        controller.editedSourceURL = QUrl::fromLocalFile(edited);
        workspace.fillEditor();
        controller.registerAnnotationEdit({}, {someNote()}, QStringLiteral("Add Note Annotation"));

        // Transcription is requested and the cloud allowed, so a controller that went on after the
        // failure would launch the engine again or clear the notes.
        controller.analyze(workspace.source, true, true, true, true);
        WAIT_UNTIL_IDLE(workspace);
        QCOMPARE(controller.sourceURL, current);
        QCOMPARE(controller.editedSourceURL, QUrl::fromLocalFile(edited));
        QVERIFY(QFile::exists(edited));
        QVERIFY(!workspace.editorWasReset());
        QVERIFY(controller.undoManager()->canUndo());
        QVERIFY(workspace.checkout.launches().size() == 1); // no transcription follows
    }

    void missingEngineEndsTheRunAtOnce()
    {
        Workspace workspace("analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        // The old client goes before its place is taken. The new one gets an empty environment and
        // no project to find, and it belongs to the controller, which deletes it.
        delete controller.engine.data();
        controller.engine = new EngineClient({QProcessEnvironment(), {}, {}, QDir::tempPath()}, &controller);
        // With no delay the startup notice would be due as soon as the event loop runs. The wait
        // of 50 ms below gives it that chance, and the error message must still stand.
        controller.analysisStartupNoticeDelay = 0;

        controller.analyze(workspace.source, true, true, true, false);
        // Checked without waiting: the error is reported inside analyze(), so the job has already
        // ended when the call returns.
        QVERIFY(!controller.activeAnalysisID);
        QVERIFY(workspace.showsNoJob());
        const QString message = EngineClientError::projectNotFound().localizedDescription();
        QCOMPARE(workspace.status(), message);
        QTest::qWait(50);
        QCOMPARE(workspace.status(), message);
    }

    void profileGroupsDecideBeatsEditorAndNextStep_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("allowCloud");
        QTest::addColumn<bool>("inReview");
        QTest::addColumn<bool>("projectPending");
        QTest::addColumn<bool>("transcribe");
        QTest::addColumn<bool>("detectsBeats");
        QTest::addColumn<bool>("clearsEditor");
        QTest::addColumn<QString>("finalStatus");

        const QString review = QStringLiteral("Annotation 1/1 · green agreement · orange v8 · purple v9 · blue edited");
        // profile, cloud allowed, in review, project pending, transcribe | beats, clears, status
        QTest::newRow("offline, transcription follows")
            << "piano" << true << false << false << true << true << true
            << "No notes detected for MIDI preview"; // the fake engine's preview holds no notes
        QTest::newRow("offline, no transcription")
            << "guitar" << false << false << false << false << true << true << waveformReadyHint;
        QTest::newRow("offline, project pending")
            << "piano" << false << false << true << false << true << true << "Transcription restored · 0 MIDI notes";
        // When a cloud conversion will follow, the beats are not requested from the local engine
        // and the tempo shows a dash. With no account signed in, the conversion ends in the
        // message that asks for one.
        QTest::newRow("cloud conversion follows, no account")
            << "drums" << true << false << false << true << false << true
            << "Sign in to use Scoreloom Cloud, or choose Basic Pitch to convert offline.";
        // The same profile without leave to use the cloud: beats are detected, the editor keeps
        // its content, and the requested transcription does not start.
        QTest::newRow("cloud without cloud conversion")
            << "drums" << false << false << false << true << true << false << waveformReadyHint;
        QTest::newRow("catalog model without cloud conversion")
            << "vocal_harmony_v2" << false << false << false << true << true << false << waveformReadyHint;
        // An open review changes the case above. Drums without the cloud now do clear the editor,
        // and the clip's status is the last word instead of the hint.
        QTest::newRow("cloud during review") << "drums" << false << true << false << true << true << true << review;
        // Three next steps compete here, the review, the pending project and the transcription.
        // The review wins.
        QTest::newRow("review before a pending project")
            << "piano" << false << true << true << true << true << true << review;
    }

    void profileGroupsDecideBeatsEditorAndNextStep()
    {
        QFETCH(QString, profile);
        QFETCH(bool, allowCloud);
        QFETCH(bool, inReview);
        QFETCH(bool, projectPending);
        QFETCH(bool, transcribe);
        QFETCH(bool, detectsBeats);
        QFETCH(bool, clearsEditor);
        QFETCH(QString, finalStatus);

        Workspace workspace("analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.selectedSourceProfileValue = *SourceProfile::fromRawValue(profile);
        if (inReview) {
            // One empty clip at index 0 is enough to count as a review, shown as 1/1.
            controller.annotationClips = {QJsonObject{}};
            controller.annotationClipIndex = 0;
        }
        if (projectPending)
            controller.pendingTranscriptionProject = PendingProject{};
        workspace.fillEditor();

        controller.analyze(workspace.source, true, false, transcribe, allowCloud);
        // The third argument is false here, and the editor is cleared before analyze() returns.
        // With true, as in newSourceIsAnalysed(), the clearing waits for the result.
        QCOMPARE(workspace.editorWasReset(), clearsEditor);
        QCOMPARE(controller.activeAnalysisDetectsBeats, detectsBeats);
        QVERIFY(controller.sourceURL.isEmpty());

        WAIT_UNTIL_IDLE(workspace);
        // The flag kept by the controller and the one sent to the engine must be the same, or a
        // result without beats would be judged by the wrong rule.
        QCOMPARE(workspace.request(0).value("detect_beats"), QJsonValue(detectsBeats));
        QCOMPARE(workspace.status(), finalStatus);
        QCOMPARE(controller.tempo->text(), detectsBeats ? QStringLiteral("120.0") : QStringLiteral("—"));
    }

    void jobsWithoutTheirOwnSnapshotGoNoFurther_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("finalStatus");
        QTest::newRow("incomplete result")
            << "incomplete_analysis" << "The engine returned incomplete analysis data";
        QTest::newRow("error event, then exit 0") << "analysis_error_exit0" << "No audio stream";
        QTest::newRow("engine failure") << "exit2" << "Analysis failed.";
    }

    void jobsWithoutTheirOwnSnapshotGoNoFurther()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, finalStatus);

        // The waveform still holds the previous analysis.
        Workspace workspace("analysis," + behaviour);
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.analyze(workspace.source, true, true, false, false);
        WAIT_UNTIL_IDLE(workspace);
        QCOMPARE(workspace.status(), waveformReadyHint);

        controller.analyze(workspace.source, true, false, false, false);
        WAIT_UNTIL_IDLE(workspace);
        QCOMPARE(workspace.checkout.launches().size(), 2);
        QCOMPARE(workspace.status(), finalStatus);
        QVERIFY(workspace.showsNoJob());
        // The old snapshot is still there after the failure. Its presence alone therefore cannot
        // mean success, and the controller has to ask whether this job built one.
        QVERIFY(controller.waveform->snapshot());
    }

    void busyClientRefusesSilently()
    {
        Workspace workspace("progress_then_wait");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.analyze(workspace.source, true, true, true, false);
        // The fake reports progress once and then waits, which keeps the engine busy for as long
        // as the test needs.
        QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("Working"), 10000);
        const std::optional<QUuid> job = controller.activeAnalysisID;

        const QUrl other = QUrl::fromLocalFile(workspace.folder.filePath("other.wav"));
        // Three ways into a run are tried while the engine is busy: a plain analysis, a
        // normalisation called directly, and an analysis that would normalise first. None may
        // change the status, the job or the progress.
        controller.analyze(other, false, true, false, true);
        controller.normalizeAndAnalyze(other, true);
        controller.normalizesWaveform = true;
        controller.analyze(other, true, true, true, false);

        QCOMPARE(workspace.status(), QStringLiteral("Working"));
        QCOMPARE(controller.activeAnalysisID, job);
        QVERIFY(!controller.activeNormalizationID);
        QVERIFY(controller.sourceURL.isEmpty()); // neither source has been read
        QCOMPARE(controller.waveform->analysisProgress(), 50.0);
        QVERIFY(workspace.showsJob());
        // A process started by mistake would need a moment to record its launch, so the count is
        // taken after a short wait.
        QTest::qWait(200);
        QCOMPARE(workspace.checkout.launches().size(), 1);

        controller.engine->terminateProcess();
        WAIT_UNTIL_IDLE(workspace);
        QVERIFY(workspace.showsNoJob());
        // A terminated engine ends the job and hides the progress, but puts no message of its own
        // in place of the last one.
        QCOMPARE(workspace.status(), QStringLiteral("Working"));
    }

    void staleJobIsIgnoredOnceANewerOneTookOver()
    {
        Workspace workspace("slow_analysis,analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.analyze(workspace.source, true, true, false, false);
        QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("Analyzing audio…"), 10000);

        const QUuid newer = QUuid::createUuid();
        // Stands in for a later run that has taken over. The first engine still delivers its
        // result, but under an ID that is no longer current.
        controller.activeAnalysisID = newer;
        // Waits for the engine and not for the job, because nothing will ever finish the made-up
        // ID. The 50 ms after it let events that are still queued arrive before the checks.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.engine->isBusy(), 10000);
        QTest::qWait(50);
        QVERIFY(!controller.waveform->snapshot());
        QCOMPARE(workspace.status(), QStringLiteral("Analyzing audio…"));
        QCOMPARE(controller.activeAnalysisID, std::optional<QUuid>(newer));
        QVERIFY(workspace.showsJob());

        // No engine run belongs to this ID, so the test has to clear it before it can start a real
        // one.
        controller.activeAnalysisID.reset();
        controller.analyze(workspace.source, true, false, false, false);
        WAIT_UNTIL_IDLE(workspace);
        QVERIFY(controller.waveform->snapshot());
        QCOMPARE(workspace.status(), waveformReadyHint);
    }

    void silentEngineGetsANoticeAndIsAbandoned()
    {
        Workspace workspace("silent");
        SCORELOOMAppDelegate &controller = workspace.controller;
        // The fake prints nothing. At 0.1 s the notice appears while the job goes on, and at 0.6 s
        // the job is given up.
        controller.analysisStartupNoticeDelay = 0.1;
        controller.analysisStartupGiveUpDelay = 0.6;
        QElapsedTimer clock;
        clock.start();
        controller.analyze(workspace.source, true, true, true, false);

        const QString notice = QStringLiteral("Starting analysis engine from disk…");
        QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), notice, 5000);
        QCOMPARE(controller.waveform->analysisMessage(), notice);
        QVERIFY(controller.activeAnalysisID);
        QVERIFY(workspace.showsJob());

        const QString abandoned = QStringLiteral("The analysis engine did not start. Please try again.");
        QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), abandoned, 5000);
        // Shows that the job was not given up together with the notice. The bound is 550 ms and
        // not 600, so that a timer firing slightly early does not fail the test.
        QVERIFY(clock.elapsed() >= 550);
        QVERIFY(!controller.activeAnalysisID);
        QVERIFY(workspace.showsNoJob());

        // The terminated engine's completion finds the job gone.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.engine->isBusy(), 5000);
        QTest::qWait(50);
        QCOMPARE(workspace.status(), abandoned);
    }

    void progressDisarmsTheStartupChecks()
    {
        Workspace workspace("progress_then_wait");
        SCORELOOMAppDelegate &controller = workspace.controller;
        // Far enough off for the engine to start on a loaded machine.
        controller.analysisStartupNoticeDelay = 2;
        controller.analysisStartupGiveUpDelay = 4;
        QElapsedTimer clock;
        clock.start();
        controller.analyze(workspace.source, true, true, true, false);
        // The progress must arrive before the job would be given up at 4 s. It is what switches
        // off both startup checks.
        QTRY_COMPARE_WITH_TIMEOUT(workspace.status(), QStringLiteral("Working"), 4000);

        // Waits until 4.5 s after the start, past both delays. If the progress came after 1.2 s,
        // this waits another 3.3 s. The limit of 4 s above keeps the number positive.
        QTest::qWait(int(4500 - clock.elapsed()));
        QCOMPARE(workspace.status(), QStringLiteral("Working"));
        QVERIFY(controller.activeAnalysisID);
        QVERIFY(workspace.showsJob());

        controller.engine->terminateProcess();
        WAIT_UNTIL_IDLE(workspace);
    }

    void normalisedCopyIsAnalysed()
    {
        Workspace workspace("normalize,analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.normalizesWaveform = true;
        workspace.fillEditor();

        controller.analyze(workspace.source, true, true, false, false);
        // The normalisation has an ID of its own, and the analysis gets one only when the copy is
        // ready. Unlike a plain new source, the source URL is set and the editor cleared at once.
        QVERIFY(controller.activeNormalizationID);
        QVERIFY(!controller.activeAnalysisID);
        QVERIFY(workspace.editorWasReset());
        QCOMPARE(controller.sourceURL, workspace.source);
        QCOMPARE(workspace.status(), QStringLiteral("Normalizing audio non-destructively…"));
        QCOMPARE(controller.waveform->analysisMessage(), QStringLiteral("Normalizing audio non-destructively…"));
        QCOMPARE(controller.progress->value(), 5);
        QCOMPARE(controller.waveform->analysisProgress(), 5.0);
        QVERIFY(workspace.showsJob() && controller.waveform->isAnalyzing());

        // The second launch is awaited first, so that the idle wait after it covers the analysis
        // and not just the normalisation.
        QTRY_COMPARE_WITH_TIMEOUT(workspace.checkout.launches().size(), 2, 10000);
        WAIT_UNTIL_IDLE(workspace);
        const QJsonObject normalize = workspace.request(0);
        const QString output = normalize.value("output_path").toString();
        QCOMPARE(normalize.value("operation").toString(), QStringLiteral("normalize"));
        QCOMPARE(normalize.value("source_path").toString(), workspace.source.toLocalFile());
        // A fixed prefix and a UUID in capitals without braces: eight digits, three groups of
        // four, then twelve. A new UUID for a run keeps its copy from overwriting another.
        const QRegularExpression name("^Scoreloom-Normalized-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.wav$");
        QVERIFY2(name.match(QFileInfo(output).fileName()).hasMatch(), qPrintable(output));
        // Both sides pass through QFileInfo, so that a different spelling of the temp folder's
        // path does not count as a different folder.
        QCOMPARE(QFileInfo(output).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());

        const QJsonObject analyze = workspace.request(1);
        QCOMPARE(analyze.value("operation").toString(), QStringLiteral("analyze"));
        QCOMPARE(analyze.value("source_path").toString(), output);
        QCOMPARE(analyze.value("detect_beats"), QJsonValue(true));

        QCOMPARE(controller.normalizedSourceURL, QUrl::fromLocalFile(output));
        // The copy is what the app works on from here, while sourceURL still names the user's
        // file.
        QCOMPARE(controller.effectiveSourceURL(), QUrl::fromLocalFile(output));
        QCOMPARE(controller.sourceURL, workspace.source);
        QVERIFY(controller.waveform->snapshot());
        // The caller asked for no transcription, and that holds through the normalisation.
        QCOMPARE(workspace.status(), waveformReadyHint);

        QCOMPARE(contents(output), QByteArray("RIFF normalized"));
        controller.removeNormalizedSource();
        QVERIFY(!QFile::exists(output));
        // Removing the copy must not touch the file it was made from.
        QCOMPARE(contents(workspace.source.toLocalFile()), QByteArray("RIFF source"));
    }

    void normalisationThatDeliversNoUsableFile_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("finalStatus");
        QTest::newRow("reports the source as its output")
            << "normalize_elsewhere" << "The normalization engine wrote its audio to another file · nothing was loaded";
        QTest::newRow("reports no output") << "normalize_no_output" << "The normalization engine returned no audio file";
        QTest::newRow("fails") << "normalize_failing" << "Disk full";
    }

    void normalisationThatDeliversNoUsableFile()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, finalStatus);

        // A second behaviour is listed although no second launch is expected. If the analysis did
        // start, it would succeed, and the launch count and the snapshot would both show it.
        Workspace workspace(behaviour + ",analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.normalizeAndAnalyze(workspace.source, true);
        WAIT_UNTIL_IDLE(workspace);
        QTest::qWait(50);

        QCOMPARE(workspace.status(), finalStatus);
        QCOMPARE(workspace.checkout.launches().size(), 1);
        QVERIFY(controller.normalizedSourceURL.isEmpty());
        // Checks the path that the app asked for, so a half-finished copy would be noticed too.
        QVERIFY(!QFile::exists(workspace.request(0).value("output_path").toString()));
        // In the first row the reported output is the source itself. Cleaning up by the reported
        // path would delete the user's file.
        QCOMPARE(contents(workspace.source.toLocalFile()), QByteArray("RIFF source"));
        QVERIFY(workspace.showsNoJob());
        QVERIFY(!controller.waveform->snapshot());
    }

    void normalisationProgressDefaults()
    {
        Workspace workspace("normalize_no_output");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.normalizeAndAnalyze(workspace.source, true);
        WAIT_UNTIL_IDLE(workspace);
        QCOMPARE(controller.waveform->analysisProgress(), 60.0);
        // This text differs from the one shown when the normalisation starts, so it proves that
        // the engine's progress replaced the starting message.
        QCOMPARE(controller.waveform->analysisMessage(), QStringLiteral("Normalizing audio…"));
    }

    void cancelledNormalisationLeavesNoCopy()
    {
        Workspace workspace("normalize,analysis");
        SCORELOOMAppDelegate &controller = workspace.controller;
        controller.normalizeAndAnalyze(workspace.source, true);
        // Cancelling here means that the job's ID is gone while the engine still runs to its end.
        // The completion then finds no job, so it must delete the copy and start no analysis.
        controller.activeNormalizationID.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!controller.engine->isBusy(), 10000);
        QTest::qWait(50);

        QCOMPARE(workspace.checkout.launches().size(), 1);
        QVERIFY(!QFile::exists(workspace.request(0).value("output_path").toString()));
        QVERIFY(controller.normalizedSourceURL.isEmpty());
    }
};

QTEST_MAIN(AnalysisRunsTest)
#include "tst_analysisruns.moc"
