#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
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
        controller.applicationDidFinishLaunching();
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search("analysis"), &controller);
    }
    bool idle() const { return !controller.engine->isBusy() && !controller.activeAnalysisID; }
    QString status() const { return controller.status->stringValue(); }

    FakeCheckout checkout;
    SCORELOOMAppDelegate controller;
};

} // namespace

class ProjectOpenTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    QUrl makeSource(const QString &name)
    {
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
        BeatMapState saved;
        const QList<MIDINotePreview> notes{editedNote("A", 0.5, 1.0, 60), editedNote("B", 1.25, 2.0, 67)};
        const QList<PedalEvent> pedal{{QStringLiteral("p1"), 0.4, 127}, {QStringLiteral("p2"), 1.9, 0}};
        {
            Workspace w;
            w.controller.analyze(makeSource("take.wav"), true, true, false, false);
            QTRY_VERIFY_WITH_TIMEOUT(w.idle(), 10000);
            BeatMapState map = w.controller.document().beatMap();
            map.beats = {0.5, 1.1, 1.7, 2.3, 2.9, 3.5};
            map.barStarts = {0, 3};
            map.meterNumerator = 3;
            map.meterDenominator = 8;
            map.trimStart = 0.25;
            map.trimEnd = 3.75;
            w.controller.document().setBeatMap(map);
            w.controller.document().setNotes(notes);
            w.controller.document().setPedalEvents(pedal);
            saved = w.controller.document().beatMap();
            QVERIFY(!w.controller.writeTranscriptionProject(package));
            QCOMPARE(w.status(), QStringLiteral("Saved project · Song.scrlom"));
            QVERIFY(QFile::exists(folder.filePath("Song.scrlom/project.json")));
        }

        Workspace opened;
        opened.controller.openFiles({package});
        QTRY_VERIFY_WITH_TIMEOUT(opened.idle() && !opened.controller.pendingTranscriptionProject, 10000);
        QCOMPARE(opened.controller.document().beatMap(), saved);
        QCOMPARE(opened.controller.document().notes(), notes);
        QCOMPARE(opened.controller.document().pedalEvents(), pedal);
        QCOMPARE(opened.status(), QStringLiteral("Transcription restored · 2 MIDI notes"));
        QCOMPARE(opened.controller.transcriptionProjectURL, package);
        QVERIFY(opened.controller.pianoRoll->annotationMode);
        // The audio analysed is the package's own copy.
        const QString analysed = opened.checkout.launches().value(0).value("request").toObject()
                                     .value("source_path").toString();
        QVERIFY2(analysed.startsWith(folder.filePath("Song.scrlom/")), qPrintable(analysed));
    }

    void aProjectThatCannotBeReadChangesNothing()
    {
        const QString damaged = folder.filePath("Damaged.scrlom");
        QVERIFY(QDir().mkpath(damaged));
        QFile json(damaged + "/project.json");
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write("{\"format\": \"Scoreloom Project\", \"notes\": [");
        json.close();

        Workspace w;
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
