/*
 * Drives the instrument host through OfflineHost, in which no audio runs until a test asks for
 * periods with render. Each test builds a fixture of its own, loads a plug-in where it needs one
 * and then checks the host's answers or the plug-in's ports. Load results arrive through the event
 * loop, so those tests wait with QTRY_VERIFY or qWait before judging them. A preview needs a
 * render clock, and the host has one only after a period has been rendered.
 */
#include "OfflineHost.h"

#include "audio/AudioUnitError.h"

#include <QDoubleSpinBox>
#include <QTest>

// The host's lifecycle: loads that overtake each other, refusals, the errors
// of calls without an instrument, and the messages that reach the instrument.
class InstrumentHostLifecycle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OfflineHost::useTestBundles(); }

    void onlyTheNewestLoadCompletes()
    {
        OfflineHost fixture(48000, 256);
        const InstrumentComponent impulse = *OfflineHost::find(OfflineHost::impulseURI);
        int firstCalls = 0;
        std::optional<AUInstrumentHost::LoadResult> second;
        fixture.host.load(impulse, std::nullopt, [&](AUInstrumentHost::LoadResult) { ++firstCalls; });
        fixture.host.load(impulse, std::nullopt, [&](AUInstrumentHost::LoadResult r) { second = r; });
        // The second load has not finished when load returns; its result is delivered once the
        // event loop runs in the wait below.
        QVERIFY(fixture.host.isLoading());
        QTRY_VERIFY(second.has_value());
        // Keeps the event loop turning for another 50 ms, so that a late callback of the first
        // load would still be counted in firstCalls before the check.
        QTest::qWait(50);
        QCOMPARE(firstCalls, 0);
        QVERIFY(!fixture.host.isLoading());
        QCOMPARE(std::get<AUInstrumentIdentity>(*second), AUInstrumentIdentity::of(impulse));
        QCOMPARE(fixture.host.selectedIdentity(), AUInstrumentIdentity::of(impulse));
        QVERIFY(fixture.host.engine().isRunning());
    }

    void unloadOvertakesAnOutstandingLoad()
    {
        OfflineHost fixture(48000, 256);
        bool called = false;
        fixture.host.load(*OfflineHost::find(OfflineHost::impulseURI), std::nullopt,
                          [&](AUInstrumentHost::LoadResult) { called = true; });
        // The event loop has not run since load, so the request is still outstanding here and its
        // callback must never be called.
        fixture.host.unload();
        QVERIFY(!fixture.host.isLoading());
        // Gives the overtaken load 200 ms to report if it were going to; without the wait the
        // check that nothing was called would prove nothing.
        QTest::qWait(200);
        QVERIFY(!called);
        QVERIFY(!fixture.host.selectedIdentity());
        QVERIFY(!fixture.instrument());
    }

    void aPluginNeedingAMissingFeatureIsRefusedAndThePreviousOneStays()
    {
        OfflineHost fixture(48000, 256);
        QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
        // The fixture's load returns the error text, and an empty string means success.
        const QString message = fixture.load("urn:scoreloom:test:needs-unknown-feature");
        QCOMPARE(message, QStringLiteral("“Impulse (needs an unknown feature)” needs the LV2 feature "
                                         "urn:scoreloom:test:unavailable-feature, which this host does not provide."));
        QCOMPARE(fixture.host.selectedIdentity(), AUInstrumentIdentity::of(*OfflineHost::find(OfflineHost::impulseURI)));
        QVERIFY(fixture.instrument());
    }

    void callsWithoutAnInstrumentFail_data()
    {
        // The code does two jobs: it is the error code expected and it picks the call to make, 2
        // for the preview, 4 for live MIDI and anything else for the editor.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("preview") << 2 << "Choose an Audio Unit instrument first.";
        QTest::newRow("editor") << 3 << "Choose an Audio Unit instrument first.";
        QTest::newRow("keyboard") << 4 << "Choose an Audio Unit instrument before playing a MIDI keyboard.";
    }

    void callsWithoutAnInstrumentFail()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        OfflineHost fixture(48000, 256);
        std::optional<ScoreloomError> error;
        // The editor's answer comes through a callback, yet the error is compared without running
        // the event loop, so with no instrument the callback has to run before requestEditor
        // returns.
        if (code == 2)
            error = fixture.host.startPreview(0, {}, {}, 0);
        else if (code == 4)
            error = fixture.host.sendLiveMIDI(QByteArray("\x90\x3c\x40", 3));
        else
            fixture.host.requestEditor([&](AUInstrumentHost::EditorResult r) { error = std::get<ScoreloomError>(r); });
        QCOMPARE(error, (ScoreloomError{"Scoreloom.AudioUnit", code, message}));
        QCOMPARE(fixture.host.stopSynchronizedTransport(), std::nullopt);
    }

    void invalidNotesAreRefusedBeforeAnythingIsPublished()
    {
        OfflineHost fixture(48000, 256);
        QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
        // The note below starts at 1 s and ends at 0.5 s. An unchanged generation afterwards shows
        // that the refusal came before a new schedule was published.
        const std::uint64_t generation = fixture.host.scheduleGeneration();
        const std::optional<ScoreloomError> error
            = fixture.host.startPreview(0, {MIDINotePreview::make(1, 0.5, 60, 100)}, {}, 0);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("Scoreloom.Expression"));
        QCOMPARE(fixture.host.scheduleGeneration(), generation);
        QVERIFY(!fixture.host.isPreviewing());
    }

    void withoutARenderedCycleThePreviewReportsTheClock()
    {
        OfflineHost fixture(48000, 256);
        QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
        // No period has been rendered since the load, so even an empty preview is refused, with
        // code 5.
        const std::optional<ScoreloomError> error = fixture.host.startPreview(0, {}, {}, 0);
        QCOMPARE(error, (ScoreloomError{"Scoreloom.AudioUnit", 5, "The Audio Unit render clock is not available."}));
    }

    // Every message sent at once reaches the instrument, even more than one
    // cycle's buffer holds: the silence sequence is 64 messages per stop.
    void immediateMessagesAllArrive()
    {
        OfflineHost fixture(48000, 64);
        QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
        fixture.render(2);
        // The plug-in's count runs on from earlier events, so the test compares the difference and
        // not the count itself.
        const float before = fixture.controlOutput("event_count");
        for (int i = 0; i < 40; ++i)
            fixture.host.allNotesOff();
        // An empty message is accepted without an error and adds nothing to the count.
        QCOMPARE(fixture.host.sendLiveMIDI(QByteArray()), std::nullopt);
        QCOMPARE(fixture.host.sendLiveMIDI(QByteArray("\x90\x3c\x40", 3)), std::nullopt);
        fixture.render(8);
        // Forty stops of 64 messages and one note-on make 2,561 events, spread over at most eight
        // periods of 64 frames.
        QCOMPARE(fixture.controlOutput("event_count") - before, 40 * 64 + 1);
    }

    void fullStateRoundTripsThroughANewHost()
    {
        OfflineHost first(48000, 256);
        QCOMPARE(first.load(OfflineHost::impulseURI), QString());
        first.instrument()->setControlValue(*first.instrument()->portWithSymbol("latency_frames"), 123);
        const std::optional<AUInstrumentHost::FullState> state = first.host.fullState();
        QVERIFY(state);
        QCOMPARE(state->value("plugin").toString(), QString(OfflineHost::impulseURI));

        // A fresh host has never been told about 123, so the value can only have come from the
        // saved state.
        OfflineHost second(48000, 256);
        QCOMPARE(second.load(OfflineHost::impulseURI, state), QString());
        QCOMPARE(second.instrument()->controlValue(*second.instrument()->portWithSymbol("latency_frames")), 123.0f);
    }

    void theEditorListsTheControlInputs()
    {
        OfflineHost fixture(48000, 256);
        QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
        QWidget *editor = nullptr;
        fixture.host.requestEditor([&](AUInstrumentHost::EditorResult r) { editor = std::get<QWidget *>(r); });
        QTRY_VERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Impulse"));
        // With exactly one spin box in the editor, the findChild below cannot pick the wrong
        // control.
        QCOMPARE(editor->findChildren<QDoubleSpinBox *>().size(), 1);
        editor->findChild<QDoubleSpinBox *>()->setValue(7);
        // The new value must be on the port as soon as setValue returns, since nothing is rendered
        // and no event loop runs in between.
        QCOMPARE(fixture.instrument()->controlValue(*fixture.instrument()->portWithSymbol("latency_frames")), 7.0f);
        delete editor;
    }
};

// The editor test creates widgets, so this program needs the full application object that
// QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(InstrumentHostLifecycle)
#include "tst_instrumenthost.moc"
