/*
 * Runs the controller's pitch preview against a fake engine and checks what reaches the document,
 * the piano roll and the status line. A Transcription owns the fake checkout and a launched
 * controller; a test sets the trim range, profile or notes on it, calls begin() and then waits for
 * the run to end. activePreviewID ties a run to its result, so several checks turn on whether that
 * ID is set, cleared or replaced. Requests are read back from the launches that the checkout
 * records.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "FakeCheckout.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cmath>

namespace {

// Built with fixed values and a fixed id, so a fresh call compares equal to the note stored
// earlier.
MIDINotePreview userNote()
{
    MIDINotePreview note;
    note.id = QStringLiteral("mine");
    note.start = 3;
    note.end = 4;
    note.pitch = 67;
    note.velocity = 50;
    note.annotationStatus = QStringLiteral("edited");
    return note;
}

// A launched controller holding a 20 s analysis, its engine the fake engine
// with the given behaviours.
class Transcription {
public:
    // The engine the controller has after launching is deleted and replaced before a run starts.
    // The new one gets the controller as its parent, so it is destroyed with it.
    explicit Transcription(const QString &behaviour)
    {
        controller.applicationDidFinishLaunching();
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search(behaviour), &controller);
        AnalysisSnapshot snapshot;
        snapshot.duration = 20;
        snapshot.sampleRate = 44100;
        snapshot.bpm = 120;
        snapshot.peaks = {0.2, 0.4};
        for (int i = 0; i < 40; ++i)
            snapshot.beats.append(0.5 * i);
        controller.waveform->setSnapshot(snapshot);
        source = QUrl::fromLocalFile(QStringLiteral("/tmp/take.wav"));
    }

    void begin() { controller.beginPitchPreview(source, true); }
    // True before the first run as well, so it means something only after begin(). Both parts are
    // needed, since the ID and the engine are separate states and one may settle before the other.
    bool finished() const { return !controller.activePreviewID && !controller.engine->isBusy(); }
    QString status() const { return controller.status->stringValue(); }
    QJsonObject request(int launch) const { return checkout.launches().value(launch).value("request").toObject(); }

    // Declared before the controller, so it is destroyed after the controller and the engine that
    // was set up from it.
    FakeCheckout checkout;
    SCORELOOMAppDelegate controller;
    QUrl source;
};

// A macro and not a function, because a timed-out QTRY check returns from the function it stands
// in, which has to be the test itself.
#define WAIT_UNTIL_FINISHED(t) QTRY_VERIFY_WITH_TIMEOUT((t).finished(), 10000)

} // namespace

class TranscriptionRunsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void resultsLandShiftedByTheTrimStart_data()
    {
        QTest::addColumn<double>("trimStart");
        QTest::addColumn<double>("trimEnd");
        QTest::addColumn<double>("sentEnd");
        QTest::newRow("whole recording") << 0.0 << 20.0 << 20.0;
        QTest::newRow("from 10 s") << 10.0 << 20.0 << 20.0;
        QTest::newRow("a trim end past the audio stops at its end") << 2.5 << 35.0 << 20.0;
    }

    void resultsLandShiftedByTheTrimStart()
    {
        QFETCH(double, trimStart);
        QFETCH(double, trimEnd);
        QFETCH(double, sentEnd);
        Transcription t("preview");
        t.controller.waveform->setTrimStart(trimStart);
        t.controller.waveform->setTrimEnd(trimEnd);
        t.begin();
        // begin() has to set the ID, the status and the analyzing state before it returns, as the
        // test runs no event loop between the call and these checks.
        QVERIFY(t.controller.activePreviewID);
        QCOMPARE(t.status(), QStringLiteral("Starting Basic Pitch…"));
        QVERIFY(t.controller.waveform->isAnalyzing());
        WAIT_UNTIL_FINISHED(t);

        const QJsonObject request = t.request(0);
        QCOMPARE(request.value("operation"), QJsonValue("preview"));
        QCOMPARE(request.value("source_profile"), QJsonValue("piano"));
        QCOMPARE(request.value("options").toObject().value("trim_start").toDouble(), trimStart);
        QCOMPARE(request.value("options").toObject().value("trim_end").toDouble(), sentEnd);

        // The note without an end is dropped; the others keep their order.
        const QList<MIDINotePreview> notes = t.controller.document().notes();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0].id, QStringLiteral("n1"));
        // The engine counts from the start of the trimmed part, so a note at 1.0 s with a trim
        // start of 10 s lands at 11.0 s. The second note ends before the first one starts, which
        // shows that the notes are not sorted by time.
        QCOMPARE(notes[0].start, trimStart + 1.0);
        QCOMPARE(notes[1].end, trimStart + 0.75);
        QCOMPARE(t.controller.pianoRoll->notes(), notes);

        // Pedal: sorted by time, values clamped, an event without a time dropped.
        const QList<PedalEvent> pedal = t.controller.document().pedalEvents();
        QList<std::pair<double, int>> shown;
        // Taking the trim start off again lets one expected list serve the three rows. The sum and
        // difference can round, as 10.1 - 10 does, hence the tolerance below.
        for (const PedalEvent &event : pedal)
            shown.append({event.time - trimStart, event.value});
        const QList<std::pair<double, int>> expected{{0.1, 0}, {0.5, 127}, {1.0, 0}, {1.5, 127}};
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY(std::abs(shown[i].first - expected[i].first) < 1e-9);
            QCOMPARE(shown[i].second, expected[i].second);
        }

        QCOMPARE(t.status(), QStringLiteral("MIDI preview ready · 2 notes detected"));
        QCOMPARE(t.controller.generatedDiagnosticNotes, notes);
        QCOMPARE(t.controller.generatedDiagnosticPedals, pedal);
        QVERIFY(t.controller.generatedDiagnosticDate);
        QVERIFY(t.controller.pianoRoll->annotationMode);
        QVERIFY(!t.controller.waveform->isAnalyzing());
        QVERIFY(!t.controller.progress->isVisible() && !t.controller.cancel->isVisible());
    }

    void refusalsStartNothing_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<double>("trimEnd");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("opensAccount");
        const QString untouched = QStringLiteral("Drop an audio recording or phone video to begin");
        // A trim end of 0 leaves no audio to send, and the run is refused without a word: the
        // status keeps its earlier text.
        QTest::newRow("empty trim range") << "piano" << 0.0 << untouched << false;
        QTest::newRow("legacy model") << "piano_ai_132" << 20.0
                                      << "This legacy model is unavailable. Choose a current converter in Settings."
                                      << false;
        QTest::newRow("cloud model without an account")
            << "drums" << 20.0 << "Sign in to use Scoreloom Cloud, or choose Basic Pitch to convert offline." << true;
    }

    void refusalsStartNothing()
    {
        QFETCH(QString, profile);
        QFETCH(double, trimEnd);
        QFETCH(QString, status);
        QFETCH(bool, opensAccount);
        Transcription t("preview");
        // Dereferenced without a check, so the profile column may hold only text that fromRawValue
        // accepts.
        t.controller.selectedSourceProfileValue = *SourceProfile::fromRawValue(profile);
        t.controller.waveform->setTrimEnd(trimEnd);
        t.controller.status->setStringValue(QStringLiteral("Drop an audio recording or phone video to begin"));
        t.begin();
        QVERIFY(!t.controller.activePreviewID);
        QVERIFY(!t.controller.engine->isBusy());
        QCOMPARE(t.status(), status);
        QVERIFY(t.checkout.launches().isEmpty());
        // Lets the event loop run, so that a window opened by a delayed call is seen both where it
        // is expected and where it is not.
        QTest::qWait(20);
        QCOMPARE(t.controller.isAccountWindowVisible(), opensAccount);
    }

    // A run that ends without a result keeps the notes the user had.
    void failuresKeepTheNotes_data()
    {
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::newRow("error event, then exit 2") << "preview_error" << "Model weights missing";
        QTest::newRow("crash by a signal")
            << "crash" << "The transcription engine stopped unexpectedly (signal 9).";
    }

    void failuresKeepTheNotes()
    {
        QFETCH(QString, behaviour);
        QFETCH(QString, status);
        Transcription t(behaviour);
        t.controller.document().setNotes({userNote()});
        t.begin();
        WAIT_UNTIL_FINISHED(t);
        QCOMPARE(t.controller.document().notes(), QList<MIDINotePreview>{userNote()});
        QVERIFY2(t.status().startsWith(status), qPrintable(t.status()));
        QVERIFY(!t.controller.waveform->isAnalyzing());
    }

    void aResultWithoutNotesEmptiesTheRoll()
    {
        Transcription t("preview_no_notes");
        t.controller.document().setNotes({userNote()});
        t.controller.document().setPedalEvents({PedalEvent{QStringLiteral("p"), 2, 127}});
        t.begin();
        WAIT_UNTIL_FINISHED(t);
        QVERIFY(t.controller.document().notes().isEmpty());
        QCOMPARE(t.controller.document().pedalEvents().size(), 1); // no "pedal_events": the lane keeps its own
        QCOMPARE(t.status(), QStringLiteral("No notes detected for MIDI preview"));
    }

    // Cancelled, or replaced by a newer job: its result changes nothing.
    void aStaleJobChangesNothing()
    {
        Transcription t("slow_preview");
        t.controller.document().setNotes({userNote()});
        t.begin();
        // Waits for reported progress, so the job is known to be under way before its ID is
        // swapped.
        QTRY_VERIFY_WITH_TIMEOUT(t.controller.waveform->analysisProgress() == 40, 10000);
        t.controller.activePreviewID = QUuid::createUuid();
        t.controller.status->setStringValue(QStringLiteral("Newer job"));
        // finished() would time out here, since the swapped-in ID stays set after the engine goes
        // idle.
        QTRY_VERIFY_WITH_TIMEOUT(!t.controller.engine->isBusy(), 10000);
        QCOMPARE(t.controller.document().notes(), QList<MIDINotePreview>{userNote()});
        QCOMPARE(t.status(), QStringLiteral("Newer job"));
    }

    void aBusyEngineStartsNoSecondJob()
    {
        Transcription t("slow_preview");
        t.begin();
        const std::optional<QUuid> first = t.controller.activePreviewID;
        t.begin();
        // A second begin() must leave the first run's ID alone; a new one would make the first
        // result stale and lose it.
        QCOMPARE(t.controller.activePreviewID, first);
        WAIT_UNTIL_FINISHED(t);
        QCOMPARE(t.checkout.launches().size(), 1);
    }
};

QTEST_MAIN(TranscriptionRunsTest)
#include "tst_transcriptionruns.moc"
