/*
 * Hands ready-made engine lines to the app controller and checks what the window shows afterwards.
 * deliver() parses a line into an event and passes it to the controller at once, so these tests
 * need no waiting and no engine run. Most tests take their rows from a function of the same name
 * ending in _data, and each row gets a new controller, so no state passes from one to the next.
 * The last tests call the controller's duration safeguards and annotation presentation directly.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

// An engine line as the output queue hands it on: parsed into an event, and
// dropped when it holds none.
void deliver(SCORELOOMAppDelegate &controller, const QJsonObject &line)
{
    if (const std::optional<EngineEvent> event = EngineEvent::fromLine(line))
        controller.handle(*event);
}

// Put into a field before an event arrives. If the field still holds it afterwards, the controller
// did not write there.
const QString untouched = QStringLiteral("untouched");

// Text that is not a JSON object gives an empty object instead of an error, so a typing mistake in
// a row shows up as an event without a kind.
QJsonObject parsed(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Seven beats at 120 BPM in audio of the given length.
QJsonObject analysisResult(double duration)
{
    // The beats lie 0.5 s apart, which is 60 / 120, and the downbeats 2 s apart, which is four
    // beats. Only the duration follows the argument: with 600 s the last beat is still at 3.5 s.
    // The duration tests can thus change the length and nothing else.
    return {
        {"duration", duration},
        {"sample_rate", 44100},
        {"peaks", QJsonArray{0.1, 0.6, 0.3}},
        {"bpm", 120.0},
        {"confidence", 0.8},
        {"beats", QJsonArray{0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5}},
        {"downbeats", QJsonArray{0.5, 2.5}},
    };
}

// Takes any JSON value, not just an object, so that rows can also send a result of the wrong type.
QJsonObject resultEvent(const QJsonValue &result)
{
    return {{"event", "result"}, {"result", result}};
}

// A note of half a second. Fields not set here keep their defaults, so two notes built with the
// same arguments compare equal.
MIDINotePreview note(const QString &id, double start, int pitch)
{
    MIDINotePreview preview;
    preview.id = id;
    preview.start = start;
    preview.end = start + 0.5;
    preview.pitch = pitch;
    return preview;
}

} // namespace

class AnalysisEventsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void progress_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<int>("bar");
        QTest::addColumn<double>("waveformProgress");
        QTest::addColumn<QString>("message");

        QTest::newRow("value and message") << parsed(R"({"event": "progress", "value": 50, "message": "Working"})")
                                           << 50 << 50.0 << "Working";
        // The bar holds whole numbers and rounds 37.5 up to 38, while the waveform keeps the
        // fraction. A missing message is replaced by the default text.
        QTest::newRow("fractional value, no message") << parsed(R"({"event": "progress", "value": 37.5})") << 38
                                                      << 37.5 << "Analyzing…";
        // The value is used as it comes and not read as a fraction of one: 0.01 stays 0.01 on the
        // waveform and rounds to 0 on the bar.
        QTest::newRow("the client's retry") << parsed(R"({"event": "progress", "value": 0.01, "message": "Retrying"})")
                                            << 0 << 0.01 << "Retrying";
        QTest::newRow("no value") << parsed(R"({"event": "progress", "message": "Decoding"})") << 0 << 0.0
                                  << "Decoding";
        // Values of the wrong type count as missing. The text "80" is not converted to a number,
        // and the number 7 is not shown as a message.
        QTest::newRow("value as text") << parsed(R"({"event": "progress", "value": "80", "message": 7})") << 0 << 0.0
                                       << "Analyzing…";
    }

    void progress()
    {
        QFETCH(QJsonObject, event);
        QFETCH(int, bar);
        QFETCH(double, waveformProgress);
        QFETCH(QString, message);

        SCORELOOMAppDelegate controller;
        controller.progress->setRange(0, 100);
        // Both displays start at 1, a value no row expects, so that the rows expecting 0 prove
        // that the event wrote it.
        controller.progress->setValue(1);
        controller.waveform->setAnalysisProgress(1);
        deliver(controller, event);
        QCOMPARE(controller.progress->value(), bar);
        QCOMPARE(controller.waveform->analysisProgress(), waveformProgress);
        QCOMPARE(controller.status->stringValue(), message);
        QCOMPARE(controller.waveform->analysisMessage(), message);
    }

    void eventsWithoutAKnownKindAreIgnored_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::newRow("no kind") << parsed(R"({"value": 50, "message": "Working"})");
        QTest::newRow("kind not text") << parsed(R"({"event": 1, "value": 50})");
        // This row has a kind that is text and even carries a result, yet the kind is unknown, so
        // no snapshot may come of it.
        QTest::newRow("other kind") << parsed(R"({"event": "done", "result": {}})");
    }

    void eventsWithoutAKnownKindAreIgnored()
    {
        QFETCH(QJsonObject, event);
        SCORELOOMAppDelegate controller;
        controller.status->setStringValue(untouched);
        deliver(controller, event);
        QCOMPARE(controller.status->stringValue(), untouched);
        // Zero is the progress of a waveform that has not been told otherwise; the value 50 in the
        // first two rows must not reach it.
        QCOMPARE(controller.waveform->analysisProgress(), 0.0);
        QVERIFY(!controller.waveform->snapshot());
    }

    void result_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<bool>("detectsBeats");
        QTest::addColumn<bool>("builds");
        QTest::addColumn<QString>("tempo");
        QTest::addColumn<QString>("message");

        const QString incomplete = QStringLiteral("The engine returned incomplete analysis data");
        QTest::newRow("beats") << resultEvent(analysisResult(4)) << true << true << "120.0"
                               << "7 beats detected · ready for editing";
        // An empty list of beats is complete data when no beats were asked for. The tempo then
        // shows a dash, although the result still carries 120 BPM.
        QJsonObject waveformOnly = analysisResult(4);
        waveformOnly["beats"] = QJsonArray();
        QTest::newRow("waveform only") << resultEvent(waveformOnly) << false << true << "—" << "Waveform ready";
        // Here the key itself is missing, which makes the result incomplete. Nothing is taken from
        // it, and the tempo field keeps its old text.
        QJsonObject withoutBeats = analysisResult(4);
        withoutBeats.remove("beats");
        QTest::newRow("no beats") << resultEvent(withoutBeats) << true << false << untouched << incomplete;
        QTest::newRow("result not an object") << resultEvent(QJsonArray{1, 2}) << true << false << untouched
                                              << incomplete;
        QTest::newRow("no result") << parsed(R"({"event": "result"})") << false << false << untouched << incomplete;
    }

    void result()
    {
        QFETCH(QJsonObject, event);
        QFETCH(bool, detectsBeats);
        QFETCH(bool, builds);
        QFETCH(QString, tempo);
        QFETCH(QString, message);

        SCORELOOMAppDelegate controller;
        controller.tempo->setText(untouched);
        // Normally set when an analysis starts. No run is started here, so the test sets it by
        // hand; it decides between the beat count and the plain waveform message.
        controller.activeAnalysisDetectsBeats = detectsBeats;
        deliver(controller, event);
        // This answer and the snapshot on the waveform must agree: a refused result leaves neither
        // behind.
        QCOMPARE(controller.activeAnalysisBuiltSnapshot(), builds);
        QCOMPARE(controller.waveform->snapshot().has_value(), builds);
        QCOMPARE(controller.tempo->text(), tempo);
        QCOMPARE(controller.status->stringValue(), message);
        if (builds) {
            // Guarded by the condition above, because a refused result leaves the optional
            // snapshot empty and it must not be dereferenced.
            QCOMPARE(controller.waveform->snapshot()->duration, 4.0);
            QCOMPARE(controller.waveform->beats().size(), detectsBeats ? 7 : 0);
        }
    }

    void errorEvents_data()
    {
        QTest::addColumn<QJsonObject>("event");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << parsed(R"({"event": "error", "error": {"message": "Unreadable audio"}})")
                                 << "Unreadable audio";
        // The default text stands in for every form of missing message: an empty error, an error
        // that is not an object, a message that is not text, and no error at all.
        QTest::newRow("empty error") << parsed(R"({"event": "error", "error": {}})") << "Analysis failed";
        QTest::newRow("error as text") << parsed(R"({"event": "error", "error": "Unreadable audio"})")
                                       << "Analysis failed";
        QTest::newRow("message not text") << parsed(R"({"event": "error", "error": {"message": 3}})")
                                          << "Analysis failed";
        QTest::newRow("no error") << parsed(R"({"event": "error"})") << "Analysis failed";
    }

    void errorEvents()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QString, message);
        SCORELOOMAppDelegate controller;
        deliver(controller, event);
        QCOMPARE(controller.status->stringValue(), message);
    }

    void durationSafeguards_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("showsTempo");
        QTest::addColumn<bool>("showsBeats");
        QTest::newRow("short") << 120.0 << true << true;
        // Both limits belong to the shorter side. At exactly 300 s the tempo curve is still shown
        // and goes at 300.001 s; the beat grid does the same at 600 s. Between the two limits the
        // grid is shown without the curve.
        QTest::newRow("exactly 300 s") << 300.0 << true << true;
        QTest::newRow("just over 300 s") << 300.001 << false << true;
        QTest::newRow("exactly 600 s") << 600.0 << false << true;
        QTest::newRow("just over 600 s") << 600.001 << false << false;
    }

    void durationSafeguards()
    {
        QFETCH(double, duration);
        QFETCH(bool, showsTempo);
        QFETCH(bool, showsBeats);

        SCORELOOMAppDelegate controller;
        QPushButton curveButton, gridButton;
        QAction curveItem(nullptr), gridItem(nullptr);
        for (QPushButton *button : {&curveButton, &gridButton}) {
            button->setCheckable(true);
            // The buttons and menu items start checked, so a row that expects them off proves that
            // the safeguard cleared them, and a row that expects them on proves that it left them
            // alone.
            button->setChecked(true);
        }
        for (QAction *item : {&curveItem, &gridItem}) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        // The controller only points to these widgets, which live on the stack of the test. Each
        // setting has a button and a menu item, and both must follow the view.
        controller.curveButton = &curveButton;
        controller.gridButton = &gridButton;
        controller.curveMenuItem = &curveItem;
        controller.gridMenuItem = &gridItem;

        deliver(controller, resultEvent(analysisResult(duration)));
        QCOMPARE(controller.waveform->showsTempo(), showsTempo);
        QCOMPARE(curveButton.isChecked(), showsTempo);
        QCOMPARE(curveItem.isChecked(), showsTempo);
        QCOMPARE(controller.waveform->showsBeats(), showsBeats);
        QCOMPARE(gridButton.isChecked(), showsBeats);
        QCOMPARE(gridItem.isChecked(), showsBeats);
    }

    void durationSafeguardsWithoutTogglesOnlySwitchTheView()
    {
        SCORELOOMAppDelegate controller;
        AnalysisSnapshot snapshot;
        // 900 s is beyond both limits, so the tempo and the beats must both go. No buttons or menu
        // items are attached here, and the safeguard has to work without them.
        snapshot.duration = 900;
        controller.applyDurationSafeguards(snapshot);
        QVERIFY(!controller.waveform->showsTempo());
        QVERIFY(!controller.waveform->showsBeats());
    }

    void annotationClipPresentation_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("message");
        QTest::newRow("piano_ai, approved") << "piano_ai" << true
                                            << "Annotation 2/3 · APPROVED · purple prediction · blue edited";
        // The two piano_ai profiles share one colour legend, while another profile gets the legend
        // that compares two versions. The word APPROVED appears only when the clip says so.
        QTest::newRow("piano_ai_132") << "piano_ai_132" << false << "Annotation 2/3 · purple prediction · blue edited";
        QTest::newRow("other model") << "piano" << false
                                     << "Annotation 2/3 · green agreement · orange v8 · purple v9 · blue edited";
    }

    void annotationClipPresentation()
    {
        QFETCH(QString, profile);
        QFETCH(bool, approved);
        QFETCH(QString, message);

        SCORELOOMAppDelegate controller;
        // The optional is dereferenced unchecked, so a row must name a profile that exists.
        controller.selectedSourceProfileValue = *SourceProfile::fromRawValue(profile);
        // Listed with the later note first, so that the check for A at the end proves that the
        // notes are put in order of their start.
        const QJsonArray annotations{note("B", 2.0, 64).mapping(), note("A", 1.0, 60).mapping()};
        controller.annotationClips = {QJsonObject{}, QJsonObject{{"approved", approved}, {"annotations", annotations}},
                                      QJsonObject{}};
        // The index counts from zero and the status from one: index 1 of three clips is shown as
        // 2/3.
        controller.annotationClipIndex = 1;
        controller.waveform->setAnalyzing(true);

        controller.presentAnnotationNotes();
        QCOMPARE(controller.status->stringValue(), message);
        QVERIFY(!controller.waveform->isAnalyzing());
        QCOMPARE(controller.pianoRoll->notes().size(), 2);
        QCOMPARE(controller.document().notes().first().id, QStringLiteral("A"));
    }

    void noAnnotationClipPresentsNothing()
    {
        SCORELOOMAppDelegate controller;
        controller.status->setStringValue(untouched);
        // Again out of order on purpose. With no clip selected the call must return before it
        // sorts or replaces anything, so B stays first.
        const QList<MIDINotePreview> notes{note("B", 2.0, 64), note("A", 1.0, 60)};
        controller.document().setNotes(notes);
        controller.presentAnnotationNotes();
        QCOMPARE(controller.status->stringValue(), untouched);
        QCOMPARE(controller.document().notes(), notes);
    }
};

QTEST_MAIN(AnalysisEventsTest)
#include "tst_analysisevents.moc"
