/*
 * Runs the app controller against the engine in the checkout and checks the analysis, the
 * transcription and the normalised copy. initTestCase() renders one recording into a temporary
 * folder, and the three tests share it, each with a controller of its own. Runs are asynchronous:
 * a test starts one with analyze(), waits until the controller's job IDs are empty, and then reads
 * the waveform, the status and the piano roll. checkAnalysis() holds the expectations that the
 * plain and the normalised run have in common.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QMainWindow>
#include <QSet>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The analysis runs against the real engine program of this checkout, on a
// short piano recording rendered for the test: eight bars at 96 BPM.
class AnalysisEngineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QString checkout = qEnvironmentVariable("SCORELOOM_SOURCE_ROOT");
        // Stops here with a hint when the engine's Python is absent. If initTestCase() fails, Qt
        // Test runs none of the test functions.
        QVERIFY2(QFile::exists(checkout + "/.venv/bin/python"), "run scripts/setup to create the engine's .venv");
        // Set before a controller exists, so that the engine client made with it can read the
        // variable.
        qputenv("SCORELOOM_PROJECT_ROOT", checkout.toUtf8());

        recording = folder.filePath("example.wav");
        QProcess render;
        render.start("bash", {checkout + "/scripts/make-example", recording});
        QVERIFY(render.waitForFinished(60000));
        QCOMPARE(render.exitCode(), 0);
        QVERIFY(QFile::exists(recording));
    }

    void waveformHoldsTheAnalysisAndTheStatusCountsBeats()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        controller.analyze(QUrl::fromLocalFile(recording), true, true, false, true);
        // The ID is set while an analysis runs and emptied when it ends, by success or by failure.
        // The wait therefore proves only that the run is over, and checkAnalysis() has to tell how
        // it went.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.activeAnalysisID, 60000);
        checkAnalysis(controller);
    }

    // The road of a file: analysed, transcribed, its notes in the roll.
    void theRecordingBecomesNotesInTheRoll()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        controller.analyze(QUrl::fromLocalFile(recording), true, true, true, true);
        // The transcription starts after the analysis, under an ID of its own, so both IDs must be
        // empty and the engine idle. The limit is twice that of the analysis alone.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.activeAnalysisID && !controller.activePreviewID
                                     && !controller.engine->isBusy(),
                                 120000);

        const QList<MIDINotePreview> &notes = controller.pianoRoll->notes();
        // A range, because the model's exact note count is not fixed. On failure the status is
        // printed, which names the engine's error if there was one.
        QVERIFY2(notes.size() >= 40 && notes.size() <= 70, qPrintable(controller.status->stringValue()));
        QCOMPARE(controller.status->stringValue(),
                 QStringLiteral("MIDI preview ready · %1 notes detected").arg(notes.size()));
        // The pitches the example plays: its broken chords and its melody.
        const QSet<int> played{41, 43, 45, 48, 50, 52, 55, 57, 59, 60, 64, 71, 72, 74, 76, 77, 79};
        const auto heard = std::count_if(notes.begin(), notes.end(),
                                         [&](const MIDINotePreview &note) { return played.contains(note.pitch); });
        // Nine notes in ten must have a pitch that the example plays, which leaves room for a few
        // misheard ones. The division is on integers and rounds down: 47 notes give 423 / 10, so
        // 42 must match.
        QVERIFY2(heard >= notes.size() * 9 / 10, qPrintable(QString::number(heard)));
        QVERIFY(controller.pianoRoll->annotationMode);
        QCOMPARE(controller.generatedDiagnosticNotes, notes);

        // A picture of the window for a person to look at, in the build tree.
        controller.window->resize(1120, 720);
        QVERIFY(controller.window->grab().save(QStringLiteral("transcribed-example.png")));
    }

    void normalisedCopyOfTheRecordingIsAnalysed()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        controller.normalizesWaveform = true;
        controller.analyze(QUrl::fromLocalFile(recording), true, true, false, true);
        // Two engine runs follow each other here, first the normalisation and then the analysis of
        // its copy, each with its own ID.
        QTRY_VERIFY_WITH_TIMEOUT(!controller.activeNormalizationID && !controller.activeAnalysisID
                                     && !controller.engine->isBusy(),
                                 60000);

        const QString normalized = controller.normalizedSourceURL.toLocalFile();
        QVERIFY2(QFile::exists(normalized), qPrintable(controller.status->stringValue()));
        // The user's file stays the source. The copy is kept in a separate URL, and removing it
        // must leave nothing on disk.
        QCOMPARE(controller.sourceURL, QUrl::fromLocalFile(recording));
        checkAnalysis(controller);
        controller.removeNormalizedSource();
        QVERIFY(!QFile::exists(normalized));
    }

private:
    // A failed check returns from this helper alone, and the calling test goes on. The normalised
    // test thus still removes its copy.
    static void checkAnalysis(const SCORELOOMAppDelegate &controller)
    {
        const std::optional<AnalysisSnapshot> &snapshot = controller.waveform->snapshot();
        QVERIFY2(snapshot, qPrintable(controller.status->stringValue()));
        QVERIFY(qAbs(snapshot->duration - 25.08) < 0.05);
        QCOMPARE(snapshot->sampleRate, 44100);
        QVERIFY(!snapshot->peaks.isEmpty());
        // The tempo is an estimate, so 94.5 passes and 93 does not.
        QVERIFY2(qAbs(snapshot->bpm - 96) < 2, qPrintable(QString::number(snapshot->bpm)));
        // At 96 BPM a beat lasts 0.625 s, so 25.08 s have room for about 40 beats. Asking for 32
        // allows for some missed at the edges.
        QVERIFY2(snapshot->beats.size() >= 32, qPrintable(QString::number(snapshot->beats.size())));

        // Analysed alone, it waits for the user to start the transcription.
        QCOMPARE(controller.status->stringValue(),
                 QStringLiteral("Waveform ready · press Transcribe when you are ready"));
        // The counters show the start of the recording.
        QCOMPARE(controller.clock->text(), QStringLiteral("00:00:00"));
        QVERIFY2(qAbs(controller.tempo->text().toDouble() - 96) < 2, qPrintable(controller.tempo->text()));
        QCOMPARE(controller.waveform->beats(), snapshot->beats);
        QVERIFY(!controller.waveform->isAnalyzing());
    }

    // Deleted with its contents when the test object goes, the rendered recording included.
    QTemporaryDir folder;
    QString recording;
};

QTEST_MAIN(AnalysisEngineTest)
#include "tst_analysisengine.moc"
