/*
 * Drives trimming and audio saving through a fake engine and checks files, requests and edits
 * afterwards. A trim is two engine jobs: a render into a temporary file, then an analysis without
 * beat detection, after which the beat map, notes and pedal events return shifted onto the new
 * audio. The controller keeps the distance from the original source as an offset, which adds up
 * over trims and is put back when a project is written. Saving renders the working audio to a
 * chosen path and remembers that path for the next save.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "FakeEngineWorkspace.h"

#include <QJsonArray>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>

namespace {

// Pitch and velocity are the same for all notes made here, so comparing whole notes after a trim
// also shows that these fields came through unchanged.
MIDINotePreview note(const char *id, double start, double end)
{
    return {QString::fromLatin1(id), start, end, 60, 90, QStringLiteral("edited"), {}};
}

// A launched controller with an 8 s source analysed, a beat every second
// with bars on 0, 4 and 6 s, two notes and a held pedal, the trim range at
// 2...6 s. Its engine is the fake engine with the given behaviours.
class Workspace : public FakeEngineWorkspace {
public:
    explicit Workspace(const QString &behaviour)
        : FakeEngineWorkspace(behaviour)
    {
        controller.sourceURL = source;

        AnalysisSnapshot snapshot;
        snapshot.duration = 8;
        snapshot.sampleRate = 44100;
        snapshot.bpm = 60;
        snapshot.peaks = {0.2, 0.4};
        controller.waveform->setSnapshot(snapshot);
        BeatMapState map;
        map.beats = {0, 1, 2, 3, 4, 5, 6, 7};
        map.barStarts = {0, 4, 6};
        map.trimStart = 2;
        map.trimEnd = 6;
        map.meterNumerator = 2;
        controller.document().setBeatMap(map, EditDocument::Change::loaded);
        // The notes cover three cases of a 2...6 s trim: one starts before it, one ends after it,
        // and one lies wholly in front and has to vanish.
        controller.pianoRoll->setNotes({note("crossing", 1.5, 3.0), note("late", 5.0, 7.0), note("gone", 0.5, 1.0)});
        // The pedal goes down before the trim start and up inside the range, so the kept part
        // begins with the pedal already held.
        controller.document().setPedalEvents({{QStringLiteral("down"), 1.0, 127}, {QStringLiteral("up"), 4.5, 0}},
                                             EditDocument::Change::loaded);
        before = edits();
    }

    struct Edits {
        BeatMapState beatMap;
        QList<MIDINotePreview> notes;
        QList<PedalEvent> pedal;
        bool operator==(const Edits &) const = default;
    };
    Edits edits() const
    {
        return {controller.document().beatMap(), controller.document().notes(), controller.document().pedalEvents()};
    }

    Edits before;
};

const QString trimProcessed = QStringLiteral("Trim processed · existing beat map and annotations preserved");

} // namespace

class TrimTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Two trims in a row: each renders the working audio, replaces the
    // previous working copy and carries the edits onto the new time base.
    void trimsMoveTheEditsOntoTheTrimmedAudio()
    {
        // The fake engine takes one behaviour per launch in this order, and the two trims need two
        // launches each.
        Workspace w("render,analysis,render,analysis");
        const QString normalized = w.folder.filePath("Scoreloom-Normalized.wav");
        QVERIFY(writeFile(normalized, "RIFF normalized"));
        w.controller.normalizedSourceURL = QUrl::fromLocalFile(normalized);
        // Set beforehand so that the later check proves the trim clears it: a save path chosen for
        // the old audio must not be reused for the trimmed one.
        w.controller.audioSaveURL = QUrl::fromLocalFile(w.folder.filePath("saved.wav"));
        // Gives the undo stack a step, so that the count of 0 after the trim has something to
        // clear.
        w.controller.registerAnnotationEdit({}, w.controller.document().notes(), QStringLiteral("Add Note"));

        w.controller.processTrim();
        QCOMPARE(w.status(), QStringLiteral("Trimming audio…"));
        QVERIFY(w.controller.activeAudioRenderID);
        QVERIFY(w.controller.progress->isVisible() && w.controller.waveform->isAnalyzing());
        QTRY_COMPARE_WITH_TIMEOUT(w.status(), trimProcessed, 10000);
        WAIT_UNTIL_IDLE(w);
        QVERIFY(w.showsNoJob());

        // The normalised audio was the one rendered, and is gone now.
        const QJsonObject render = w.request(0);
        QCOMPARE(render.value("operation"), QJsonValue("render_audio"));
        QCOMPARE(render.value("source_path"), QJsonValue(normalized));
        QCOMPARE(render.value("trim_start").toDouble(), 2.0);
        QCOMPARE(render.value("trim_end").toDouble(), 6.0);
        const QString trimmed = render.value("output_path").toString();
        QCOMPARE(QFileInfo(trimmed).absolutePath(), QDir(QDir::tempPath()).absolutePath());
        QVERIFY(QFileInfo(trimmed).fileName().startsWith("Scoreloom-Edit-"));
        QVERIFY(trimmed.endsWith(".wav"));
        QVERIFY(!QFile::exists(normalized));
        QVERIFY(w.controller.normalizedSourceURL.isEmpty());
        QCOMPARE(w.controller.editedSourceURL, QUrl::fromLocalFile(trimmed));
        QCOMPARE(w.controller.effectiveSourceURL(), QUrl::fromLocalFile(trimmed));
        QCOMPARE(w.controller.sourceURL, w.source);
        // Time 0 of the trimmed file is 2.0 s in the untouched source, and the offset records
        // that.
        QCOMPARE(w.controller.effectiveSourceOffset, 2.0);
        QVERIFY(w.controller.audioSaveURL.isEmpty());

        // The trimmed file is analysed without beats; the edits come back on its axis.
        const QJsonObject analysis = w.request(1);
        QCOMPARE(analysis.value("operation"), QJsonValue("analyze"));
        QCOMPARE(analysis.value("source_path"), QJsonValue(trimmed));
        // Detecting beats again would compete with the user's own beat map, which is carried over
        // from the time before the trim.
        QCOMPARE(analysis.value("detect_beats"), QJsonValue(false));
        const BeatMapState &map = w.controller.document().beatMap();
        // Beats 2 to 6 move back by 2 s. Both trim boundaries count as inside, so the beat at 6 s
        // stays and becomes 4; the bars on 4 and 6 become 2 and 4, and the bar on 0 is lost.
        QCOMPARE(map.beats, (QList<double>{0, 1, 2, 3, 4}));
        QCOMPARE(map.barStarts, (QSet<int>{2, 4}));
        QCOMPARE(map.trimStart, 0.0);
        QCOMPARE(map.trimEnd, 4.0);
        QCOMPARE(map.meterNumerator, 2);
        const QList<MIDINotePreview> notes = w.controller.document().notes();
        QCOMPARE(notes.size(), 2);
        // The crossing note ran from 1.5 to 3.0 s, so shifting gives -0.5 to 1.0 and the start is
        // cut to 0. The late note gives 3.0 to 5.0 and is cut at the new end of 4.0.
        QCOMPARE(notes[0], note("crossing", 0.0, 1.0));
        QCOMPARE(notes[1], note("late", 3.0, 4.0));
        const QList<PedalEvent> pedal = w.controller.document().pedalEvents();
        QCOMPARE(pedal.size(), 2);
        // The press at 1.0 s lies before the trim, yet dropping it would lose the held pedal, so
        // it reappears at 0 with its value of 127. The release moves from 4.5 to 2.5 s.
        QCOMPARE(pedal[0].time, 0.0);
        QCOMPARE(pedal[0].value, 127);
        QCOMPARE(pedal[1], (PedalEvent{QStringLiteral("up"), 2.5, 0}));
        QVERIFY(!w.controller.pendingTrimRestore);
        // No undo step may put edits of the old time base back.
        QCOMPARE(w.controller.undoManager()->count(), 0);
        QVERIFY(w.controller.window->isWindowModified());

        // A second trim starts from the first one's file and replaces it.
        w.controller.waveform->setTrimStart(1);
        w.controller.waveform->setTrimEnd(3);
        w.controller.processTrim();
        // The same text was already shown after the first trim; the wait holds only because
        // processTrim() replaces it at once with its starting message.
        QTRY_COMPARE_WITH_TIMEOUT(w.status(), trimProcessed, 10000);
        WAIT_UNTIL_IDLE(w);
        QCOMPARE(w.request(2).value("source_path"), QJsonValue(trimmed));
        QVERIFY(!QFile::exists(trimmed));
        const QString second = w.request(2).value("output_path").toString();
        QVERIFY(QFile::exists(second));
        // Offsets add up: 2.0 from the first trim plus 1 from the second.
        QCOMPARE(w.controller.effectiveSourceOffset, 3.0);
        QCOMPARE(w.controller.document().beatMap().beats, (QList<double>{0, 1, 2}));
        // The crossing note now ends exactly at 1 s and the late one starts exactly at 3 s;
        // touching a boundary is not enough for a note to be kept, unlike for beats.
        QVERIFY(w.controller.document().notes().isEmpty()); // both notes lay outside 1...3 s

        // A project written now stores the edits on the source's axis.
        const QString projectPath = w.folder.filePath("take.json");
        QVERIFY(!w.controller.writeTranscriptionProject(QUrl::fromLocalFile(projectPath)));
        const QJsonObject project = QJsonDocument::fromJson(contents(projectPath)).object();
        // The first beat is 0 on the working axis, and the offset of 3.0 takes it back to 3.0 on
        // the source.
        QCOMPARE(project.value("rhythm").toObject().value("beats").toArray().first().toDouble(), 3.0);

        // A new source forgets the working copy and its offset.
        w.controller.removeEditedSource();
        QVERIFY(!QFile::exists(second));
        QCOMPARE(w.controller.effectiveSourceOffset, 0.0);
    }

    void failedRendersLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::newRow("engine failure") << "render_failing" << "Cannot read the audio";
        QTest::newRow("no file named") << "render_no_output" << "The audio editor returned no file";
        QTest::newRow("another file named")
            << "render_elsewhere" << "The audio editor wrote its audio to another file · nothing was loaded";
        QTest::newRow("cancelled") << "slow_render" << "Analysis cancelled";
    }

    void failedRendersLeaveEverythingAsItWas()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        Workspace w(behaviour);
        w.controller.processTrim();
        // Cancelling has to hit a running job, so the test first waits until the status has moved
        // on from its starting text.
        if (behaviour == QLatin1String("slow_render")) {
            QTRY_COMPARE_WITH_TIMEOUT(w.status(), QStringLiteral("Processing audio…"), 10000);
            w.controller.cancelAnalysis();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy(), 10000);
        QTRY_VERIFY(w.isIdle());
        QCOMPARE(w.status(), status);
        QVERIFY(w.showsNoJob());
        QCOMPARE(w.checkout.launches().size(), 1); // no analysis follows
        // Whatever the failed render may have written has to go too; it is polled because the
        // removal may come after the controller turns idle.
        QTRY_VERIFY(!QFile::exists(w.request(0).value("output_path").toString()));
        QCOMPARE(contents(w.source.toLocalFile()), QByteArray("RIFF source"));
        QVERIFY(w.controller.editedSourceURL.isEmpty());
        QCOMPARE(w.controller.effectiveSourceURL(), w.source);
        QCOMPARE(w.controller.effectiveSourceOffset, 0.0);
        QVERIFY(!w.controller.pendingTrimRestore);
        QVERIFY(w.edits() == w.before);
    }

    void trimsThatCannotStartChangeNothing_data()
    {
        QTest::addColumn<double>("trimStart");
        QTest::addColumn<double>("trimEnd");
        QTest::addColumn<bool>("analysed");
        QTest::addColumn<QString>("status");
        const QString moveText = QStringLiteral("Move a trim boundary before processing the trim");
        QTest::newRow("markers at both ends") << 0.0 << 8.0 << true << moveText;
        // 0.4 ms off the start still counts as not moved; the 0.6 ms used in a later test is
        // processed, so the limit lies between them.
        QTest::newRow("start within half a millisecond") << 0.0004 << 8.0 << true << moveText;
        QTest::newRow("end past the audio") << 0.0 << 12.0 << true << moveText;
        QTest::newRow("no analysis") << 2.0 << 6.0 << false << "Load audio before trimming";
    }

    void trimsThatCannotStartChangeNothing()
    {
        QFETCH(double, trimStart);
        QFETCH(double, trimEnd);
        QFETCH(bool, analysed);
        QFETCH(QString, status);
        Workspace w("render");
        if (!analysed)
            w.controller.waveform->setSnapshot(std::nullopt);
        w.controller.waveform->setTrimStart(trimStart);
        w.controller.waveform->setTrimEnd(trimEnd);
        // Taken anew and not from w.before, because the beat map holds trim bounds and the markers
        // have just been moved.
        const Workspace::Edits before = w.edits();
        w.controller.processTrim();
        QCOMPARE(w.status(), status);
        QVERIFY(!w.controller.activeAudioRenderID);
        QVERIFY(!w.controller.engine->isBusy());
        QVERIFY(w.edits() == before);
    }

    void aTrimJustOffTheStartIsProcessedAndABusyEngineRefuses()
    {
        Workspace w("slow_render");
        w.controller.waveform->setTrimStart(0.0006);
        w.controller.waveform->setTrimEnd(8);
        w.controller.processTrim();
        QCOMPARE(w.status(), QStringLiteral("Trimming audio…"));
        // The launch may be recorded some time after processTrim() returns, and reading the
        // request earlier could give an empty one.
        QTRY_COMPARE_WITH_TIMEOUT(w.checkout.launches().size(), 1, 10000);
        QCOMPARE(w.request(0).value("trim_start").toDouble(), 0.0006);
        w.controller.processTrim();
        QCOMPARE(w.status(), QStringLiteral("Wait for the current process to finish"));
        w.controller.renderSavedAudio(QUrl::fromLocalFile(w.folder.filePath("out.wav")));
        QCOMPARE(w.status(), QStringLiteral("Wait for the current process to finish"));
        w.controller.cancelAnalysis();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy(), 10000);
        QCOMPARE(w.checkout.launches().size(), 1);
    }

    void savingWritesTheWorkingAudio_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written"); // empty: nothing is rendered
        QTest::addColumn<QString>("status");
        QTest::newRow("a WAV name in any case is kept") << "render" << "mix.WAV" << "mix.WAV" << "Saved audio: mix.WAV";
        // The suffix is added and not swapped, so mix.aiff becomes mix.aiff.wav. The row above
        // shows that the check for .wav ignores case.
        QTest::newRow("another extension gets .wav added")
            << "render" << "mix.aiff" << "mix.aiff.wav" << "Saved audio: mix.aiff.wav";
        // The chosen path is the source itself; rendering there would overwrite the audio it is
        // made from, so nothing may start.
        QTest::newRow("over its own source")
            << "render" << "take.wav" << ""
            << "Choose another file · the edited audio cannot replace the audio it is made from";
        QTest::newRow("engine failure") << "render_failing" << "mix.wav" << "" << "Cannot read the audio";
        QTest::newRow("another file named") << "render_elsewhere" << "mix.wav" << ""
                                            << "The audio editor wrote its audio to another file than the one chosen";
    }

    void savingWritesTheWorkingAudio()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QString, status);
        Workspace w(behaviour);
        QStringList offered;
        // Stands in for the save panel: it notes the default path on offer and answers with the
        // row's choice. A growing list means that the panel was opened again.
        w.controller.chooseAudioSavePath = [&](const QString &defaultPath) {
            offered.append(defaultPath);
            return w.folder.filePath(chosen);
        };
        w.controller.saveAudio(); // nothing saved yet: the panel opens
        QCOMPARE(offered, QStringList{w.folder.filePath("take-edited.wav")});
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy() && !w.controller.activeAudioRenderID, 10000);
        QCOMPARE(w.status(), status);
        QVERIFY(w.showsNoJob());
        QCOMPARE(contents(w.source.toLocalFile()), QByteArray("RIFF source"));
        if (written.isEmpty()) {
            // A failed save must not be remembered, or the next one would go to that path without
            // asking.
            QVERIFY(w.controller.audioSaveURL.isEmpty());
            return;
        }

        const QJsonObject request = w.request(0);
        const QStringList keys = request.keys();
        // The exact key set shows that no trim_end is sent: although the trim markers stand at 2
        // and 6 s, saving starts at 0 and names no end.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 (QSet<QString>{"protocol_version", "request_id", "operation", "source_path", "output_path",
                                "trim_start"}));
        QCOMPARE(request.value("operation"), QJsonValue("render_audio"));
        QCOMPARE(request.value("source_path"), QJsonValue(w.source.toLocalFile()));
        QCOMPARE(request.value("trim_start"), QJsonValue(0));
        const QString path = w.folder.filePath(written);
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.controller.audioSaveURL, QUrl::fromLocalFile(path));

        // Saving again renders to the same file without asking.
        w.controller.saveAudio();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy() && !w.controller.activeAudioRenderID, 10000);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(w.request(1).value("output_path"), QJsonValue(path));
    }

    // The panel answers mix.aiff, but .wav is added afterwards, so the file really written is one
    // the panel could not have asked about.
    void saveAsAsksBeforeReplacingAFileThePanelDidNotName()
    {
        Workspace w("render");
        const QString existing = w.folder.filePath("mix.aiff.wav");
        QVERIFY(writeFile(existing, "keep me"));
        QStringList asked;
        bool replace = false;
        w.controller.chooseAudioSavePath = [&](const QString &) { return w.folder.filePath("mix.aiff"); };
        // Reads replace by reference, so the same callback first refuses and later agrees.
        w.controller.confirmAudioReplace = [&](const QString &path) {
            asked.append(path);
            return replace;
        };
        w.controller.saveAudioAs();
        QCOMPARE(asked, QStringList{existing});
        QVERIFY(!w.controller.engine->isBusy());
        QCOMPARE(contents(existing), QByteArray("keep me"));

        replace = true;
        w.controller.saveAudioAs();
        QTRY_VERIFY_WITH_TIMEOUT(!w.controller.engine->isBusy() && !w.controller.activeAudioRenderID, 10000);
        QCOMPARE(w.status(), QStringLiteral("Saved audio: mix.aiff.wav"));
        QVERIFY(contents(existing) != QByteArray("keep me"));

        // A cancelled panel does nothing; without a source nothing opens.
        w.controller.chooseAudioSavePath = [](const QString &) { return QString(); };
        w.controller.saveAudioAs();
        // Still the one launch from the agreed save; the empty path from the panel started
        // nothing.
        QCOMPARE(w.checkout.launches().size(), 1);
        w.controller.sourceURL.clear();
        w.controller.saveAudioAs();
        QCOMPARE(w.status(), QStringLiteral("Load audio before saving"));
    }
};

QTEST_MAIN(TrimTest)
#include "tst_trim.moc"
