/*
 * Drives a launched application controller through writing a project package and opening it again,
 * with a fake engine answering the analyses and an offline backend for playback. A save and its
 * opening use two separate controllers, so nothing the second one shows can come from the first
 * one's memory. Opening goes on after openFiles() returns, hence the polling waits before the
 * checks. The tests share one temporary folder and keep apart by file name; the last one opens
 * cut-off JSON and checks that notes and engine stay untouched.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "audio/AUInstrumentHost.h"
#include "platform/OfflineAudioBackend.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "EditedNote.h"
#include "FakeCheckout.h"

#include <QMainWindow>
#include <QTest>

namespace {

// A launched controller whose engine is the fake engine's analysis (4 s).
struct Workspace {
    Workspace()
    {
        // The launch comes first, so that the engine replaced below is the one the launched
        // controller holds. The old engine is deleted and not just overwritten, or it would live
        // on beside the new one, which the controller owns as its parent.
        controller.applicationDidFinishLaunching();
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search("analysis"), &controller);
        controller.makeAudioBackend = [] { return std::make_unique<OfflineAudioBackend>(44100, 256); };
    }
    // Asks both sides of a job: the engine must be quiet and the controller must have let go of
    // the analysis id.
    bool idle() const { return !controller.engine->isBusy() && !controller.activeAnalysisID; }
    QString status() const { return controller.status->stringValue(); }

    // Declared before the controller and so destroyed after it: the controller's engine was made
    // from this checkout.
    FakeCheckout checkout;
    SCORELOOMAppDelegate controller;
};

} // namespace

class ProjectOpenTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QUrl makeSource(const QString &name)
    {
        // The bytes are no real audio. The fake engine's analysis does not come from them.
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("RIFF source");
        return QUrl::fromLocalFile(path);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What the user made comes back: beats and meter, trim, notes, pedal.
    void aSavedPackageOpensAsItWasSaved()
    {
        const QUrl package = QUrl::fromLocalFile(folder.filePath("Song.scrlom"));
        // Lives outside the block below, because the first controller is gone when the comparison
        // is made.
        BeatMapState saved;
        const QList<MIDINotePreview> notes{editedNote("A", 0.5, 1.0, 60), editedNote("B", 1.25, 2.0, 67)};
        const QList<PedalEvent> pedal{{QStringLiteral("p1"), 0.4, 127}, {QStringLiteral("p2"), 1.9, 0}};
        {
            Workspace w;
            w.controller.analyze(makeSource("take.wav"), true, true, false, false);
            // The edits wait for the analysis to end, so that its result cannot land on top of
            // them.
            QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 10000);
            BeatMapState map = w.controller.document().beatMap();
            map.beats = {0.5, 1.1, 1.7, 2.3, 2.9, 3.5};
            map.barStarts = {0, 3};
            map.meterNumerator = 3;
            map.meterDenominator = 8;
            // The trim from 0.25 to 3.75 lies inside the 4 s analysis and keeps the beats from 0.5
            // to 3.5 within it.
            map.trimStart = 0.25;
            map.trimEnd = 3.75;
            w.controller.document().setBeatMap(map);
            w.controller.document().setNotes(notes);
            w.controller.document().setPedalEvents(pedal);
            // Read back from the document and not taken from the local copy, so the later
            // comparison is with what was really there to be saved.
            saved = w.controller.document().beatMap();
            w.controller.quantizeGrid = 4;
            w.controller.quantizeStrength = 0.5;
            // A result that tests false means success here.
            QVERIFY(!w.controller.writeTranscriptionProject(package));
            QCOMPARE(w.status(), QStringLiteral("Saved project · Song.scrlom"));
            QVERIFY(QFile::exists(folder.filePath("Song.scrlom/project.json")));
        }

        Workspace opened;
        opened.controller.openFiles({package});
        // The opening has two ends to wait for: the analysis of the package's audio and the
        // pending project, which is cleared once it has been applied.
        QTRY_VERIFY_WITH_TIMEOUT(opened.idle() && !opened.controller.pendingTranscriptionProject, 10000);
        QCOMPARE(opened.controller.document().beatMap(), saved);
        QCOMPARE(opened.controller.document().notes(), notes);
        QCOMPARE(opened.controller.document().pedalEvents(), pedal);
        QCOMPARE(opened.status(), QStringLiteral("Transcription restored · 2 MIDI notes"));
        QCOMPARE(opened.controller.transcriptionProjectURL, package);
        QCOMPARE(opened.controller.quantizeGrid, std::optional<int>(4));
        QCOMPARE(opened.controller.quantizeStrength, 0.5);
        QVERIFY(opened.controller.pianoRoll->annotationMode);
        // The audio analysed is the package's own copy.
        const QString analysed = opened.checkout.launches().value(0).value("request").toObject()
                                     .value("source_path").toString();
        // With no launch recorded, value(0) is an empty object and the path an empty string, so
        // this fails with a message and does not crash. The slash in the prefix asks for a file
        // inside the package.
        QVERIFY2(analysed.startsWith(folder.filePath("Song.scrlom/")), qPrintable(analysed));
    }

    // The instrument and its state travel with the project.
    void theInstrumentComesBackWithItsState()
    {
        const QList<InstrumentComponent> installed = AUInstrumentHost::availableComponents();
        const auto piano = std::find_if(installed.begin(), installed.end(), [](const InstrumentComponent &c) {
            return AUInstrumentIdentity::of(c).name.contains(QStringLiteral("Piano"));
        });
        // Has to stand before the first use of *piano, since it leaves the test when the search
        // found nothing.
        QVERIFY2(piano != installed.end(), "mda-lv2 is not installed (scripts/setup installs it)");
        const QUrl package = QUrl::fromLocalFile(folder.filePath("Piano.scrlom"));
        std::optional<QVariantMap> state;
        {
            Workspace w;
            w.controller.analyze(makeSource("piano.wav"), true, true, false, false);
            QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 10000);
            bool loaded = false;
            // Loading ends in a callback, which notes the end but not the outcome. The check for a
            // state that is present and not empty is what shows that the load worked.
            w.controller.auInstrumentHost().load(*piano, std::nullopt,
                                                 [&loaded](const AUInstrumentHost::LoadResult &) { loaded = true; });
            QTRY_VERIFY_WITH_TIMEOUT(loaded, 10000);
            state = w.controller.auInstrumentHost().fullState();
            QVERIFY(state && !state->isEmpty());
            QVERIFY(!w.controller.writeTranscriptionProject(package));
        }
        Workspace opened;
        opened.controller.openFiles({package});
        // Tested from left to right, so the host is reached only once there is one. A selected
        // identity alone is not enough, because the state is compared next and loading must be
        // over by then.
        QTRY_VERIFY_WITH_TIMEOUT(opened.controller.hasAUInstrumentHost()
                                     && opened.controller.auInstrumentHost().selectedIdentity()
                                     && !opened.controller.auInstrumentHost().isLoading(),
                                 10000);
        QCOMPARE(*opened.controller.auInstrumentHost().selectedIdentity(), AUInstrumentIdentity::of(*piano));
        QCOMPARE(opened.controller.auInstrumentHost().fullState(), state);
        // The instrument can be ready before the analysis is, so the opening is left to finish
        // before the controller is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(opened.idle() && !opened.controller.pendingTranscriptionProject, 10000);
    }

    void aProjectThatCannotBeReadChangesNothing()
    {
        const QString damaged = folder.filePath("Damaged.scrlom");
        QVERIFY(QDir().mkpath(damaged));
        QFile json(damaged + "/project.json");
        QVERIFY(json.open(QIODevice::WriteOnly));
        // The notes array is never closed, so the JSON parser must refuse the text. Closing the
        // file puts the bytes on disk before the controller reads them.
        json.write("{\"format\": \"Scoreloom Project\", \"notes\": [");
        json.close();

        Workspace w;
        // This note is the witness: a failed opening that had already emptied or replaced the
        // document would change the count checked below.
        w.controller.document().setNotes({editedNote("mine", 1, 2, 60)});
        w.controller.openFiles({QUrl::fromLocalFile(damaged)});
        QTRY_VERIFY_WITH_TIMEOUT(w.status().startsWith(QStringLiteral("Could not open transcription · ")), 5000);
        QCOMPARE(w.controller.document().notes().size(), 1);
        QVERIFY(w.checkout.launches().isEmpty());
        QVERIFY(!w.controller.pendingTranscriptionProject);
    }
};

QTEST_MAIN(ProjectOpenTest)
#include "tst_projectopen.moc"
