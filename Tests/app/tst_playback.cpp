/*
 * Drives the application controller on an offline audio backend whose periods are rendered only
 * when the test asks, so the transport can be checked by status text, playhead and exact sample
 * position. Before each test a new controller is launched with a factory that builds the backend
 * and keeps a raw pointer to it. Rendered audio then collects in one left-channel buffer that the
 * tests search for clicks and impulses. The engine has to be started, directly or by loading an
 * instrument, before output is pulled. Event-loop time is mixed in with rendering because the
 * playhead and the end of playback depend on timers.
 */
#include "../platform/TestAudioFiles.h"

#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/ToolButton.h"
#include "audio/AUInstrumentHost.h"
#include "model/EditDocument.h"
#include "platform/OfflineAudioBackend.h"
#include "timeline/TimeAxis.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <algorithm>

// The transport through the controller on the offline backend: the end of a
// file shorter than its analysis, and edits that reach a running instrument
// in every mode.
class PlaybackTest : public QObject {
    Q_OBJECT

    static constexpr double rate = 48000;
    // One period is 256 / 48000 s, about 5.3 ms, which is the finest step by which a test can
    // advance the output.
    static constexpr std::uint32_t period = 256;

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // Not owned: it is set when the factory in init() runs and is null before that, so play() and
    // framesRendered() need an engine that has already asked for its backend.
    OfflineAudioBackend *backend = nullptr;
    QTemporaryDir directory;
    // An index here is relative to the last clear(). Tests that need absolute positions note
    // framesRendered() at the same moment and add the two.
    std::vector<float> left;

    // Renders `seconds` of output, letting the playhead timer run between periods.
    void play(double seconds)
    {
        // Rounding up renders at least the time asked for: 0.3 s is 14400 frames or 56.25 periods,
        // so 57 are rendered.
        const int periods = int(std::ceil(seconds * rate / period));
        for (int i = 0; i < periods; ++i) {
            // A null result adds no samples, though the pass still counts towards the requested
            // time.
            if (const float *frames = backend->renderPeriod()) {
                // The samples are interleaved in pairs, so the even indices are the left channel.
                for (std::uint32_t f = 0; f < period; ++f)
                    left.push_back(frames[2 * f]);
            }
            // Every 16 periods, about 85 ms of audio, the event loop gets 9 ms of real time.
            // Rendering thus runs faster than real time while timers still fire along the way.
            if (i % 16 == 0)
                QTest::qWait(9);
        }
        // Lets timers and queued calls that follow from the last periods run before the caller
        // checks any state.
        QTest::qWait(20);
    }

    std::int64_t framesRendered() const { return backend->periodsRendered() * period; }

    // Writes a file with no impulses, so whatever is heard comes from the metronome or the
    // instrument. The length is part of the name, which keeps sources of different lengths apart
    // in the shared directory. The file has 44100 frames per second against the backend's 48000.
    QUrl silentSource(double seconds)
    {
        const QString path = directory.filePath(QStringLiteral("source-%1.wav").arg(seconds));
        TestAudioFiles::writeImpulseWAV(path, 44100, std::int64_t(seconds * 44100), {});
        return QUrl::fromLocalFile(path);
    }

    // Returns an empty string on success and a reason otherwise, so a caller comparing with
    // QString() gets the reason printed when the load fails.
    QString loadImpulseInstrument()
    {
        for (const InstrumentComponent &component : AUInstrumentHost::availableComponents()) {
            if (component.uri != QStringLiteral("urn:scoreloom:test:impulse"))
                continue;
            // Stays empty until the callback runs, which tells a load still pending from one that
            // has ended, with or without an error.
            std::optional<AUInstrumentHost::LoadResult> result;
            controller->auInstrumentHost().load(component, std::nullopt,
                                                [&](AUInstrumentHost::LoadResult r) { result = std::move(r); });
            // qWaitFor keeps the event loop turning, so a callback delivered through it can arrive
            // during the wait.
            if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
                return QStringLiteral("load timed out");
            const auto *error = std::get_if<ScoreloomError>(&*result);
            return error ? error->message : QString();
        }
        return QStringLiteral("impulse instrument not installed");
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
        // Set before the first controller exists, so that a search for plug-ins finds the test
        // instrument.
        qputenv("LV2_PATH", SCORELOOM_TEST_LV2_PATH);
        QVERIFY(directory.isValid());
    }

    void init()
    {
        controller = std::make_unique<SCORELOOMAppDelegate>();
        // Installed before launching, so that whichever step first needs a backend gets this one.
        // The raw pointer is taken before ownership passes to the caller.
        controller->makeAudioBackend = [this] {
            auto made = std::make_unique<OfflineAudioBackend>(rate, period);
            backend = made.get();
            return made;
        };
        controller->applicationDidFinishLaunching();
        // The analysis claims 2 s, longer than the 0.5 s and 1.5 s sources used below.
        AnalysisSnapshot snapshot;
        snapshot.duration = 2;
        snapshot.sampleRate = 44100;
        snapshot.peaks = QList<double>(100, 0.1);
        controller->waveform->setSnapshot(snapshot);
        // QTest runs all test functions on one object, so samples from the previous test would
        // still be here.
        left.clear();
    }

    void cleanup() { controller.reset(); }

    void playWithoutAudioAsksForIt()
    {
        controller->playPreview();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Drop audio or video before pressing Play"));
        QVERIFY(!controller->playButton->isChecked());
        QVERIFY(!controller->isPlaybackActive());
    }

    void playbackEndsAtTheEndOfAFileShorterThanItsAnalysis()
    {
        controller->sourceURL = silentSource(0.5);
        // start() answers with an optional error, so nullopt means the engine is running.
        QCOMPARE(controller->auInstrumentHost().engine().start(), std::nullopt);
        play(0.01);
        controller->playPreview();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Playing from edit cursor"));
        QVERIFY(controller->playButton->isChecked());
        play(0.3);
        QVERIFY(controller->isPlaybackActive());
        QVERIFY(controller->timeAxis().axisPlaybackPosition());
        // About 0.8 s have now been rendered: past the 0.5 s of the file but well short of the 2 s
        // of the analysis, so only the end of the file can complete playback here.
        play(0.5);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Playback complete"));
        QVERIFY(!controller->isPlaybackActive());
        QVERIFY(!controller->playButton->isChecked());
        // The playhead rests on the file's end, neither on the 2 s of the analysis nor where
        // rendering happened to stop.
        QCOMPARE(controller->waveform->playhead(), 0.5);
        QCOMPARE(controller->timeAxis().axisPlaybackPosition(), std::nullopt);
    }

    void stopAndReturnToStart()
    {
        controller->sourceURL = silentSource(1.5);
        QCOMPARE(controller->auInstrumentHost().engine().start(), std::nullopt);
        play(0.01);
        controller->waveform->setPlayhead(0.25);
        controller->playPreview();
        play(0.3);
        // The same call that starts playback stops it while it is active.
        controller->playPreview();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Playback stopped"));
        QVERIFY(!controller->isPlaybackActive());
        const double stoppedAt = controller->waveform->playhead();
        // Starting at 0.25 and rendering about 0.3 s gives roughly 0.55. The wide range leaves
        // room for the start delay and the timer's steps.
        QVERIFY2(stoppedAt > 0.4 && stoppedAt < 0.7, qPrintable(QString::number(stoppedAt)));
        controller->returnToStart();
        QCOMPARE(controller->waveform->playhead(), controller->document().beatMap().trimStart);
    }

    void modeChangesNeedAnInstrument()
    {
        // A refused change returns false, says why and leaves the mode as it was; asking for the
        // mode already in use succeeds.
        QVERIFY(!controller->changeMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::instrument));
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Choose an Audio Unit instrument in MIDI → Audio Unit Instrument first"));
        QCOMPARE(controller->midiPreviewPlaybackMode, MIDIPreviewPlaybackMode::original);
        QVERIFY(controller->changeMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::original));
        QCOMPARE(controller->status->stringValue(), QStringLiteral("MIDI preview: Original Audio"));
    }

    // In original mode the edit still goes to the instrument, so switching
    // to the instrument plays the edited notes; an undo takes the note away.
    void anEditDuringPlaybackIsHeardAfterASwitchToTheInstrument()
    {
        controller->sourceURL = silentSource(1.5);
        controller->auInstrumentHost(); // the engine runs once the instrument is loaded
        QCOMPARE(loadImpulseInstrument(), QString());
        play(0.01);
        // Playback time zero is expected 0.08 s, or 3840 frames, after the frames already
        // rendered, so a note at time t sounds at this frame plus t times the rate.
        const std::int64_t anchorFrame = framesRendered() + std::llround(0.08 * rate);
        controller->playPreview();
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Playing from beat-map sample clock"));
        left.clear();
        const std::int64_t firstFrame = framesRendered();
        play(0.1);

        const QList<MIDINotePreview> before = controller->document().notes();
        // The first note comes due after the switch to the instrument and before the undo; the
        // second would come due only after the undo, so it must stay silent.
        const QList<MIDINotePreview> after{MIDINotePreview::make(0.5, 0.6, 60, 127),
                                           MIDINotePreview::make(0.9, 1.0, 62, 127)};
        controller->document().setNotes(after);
        // Setting the notes, recording the undo step and refreshing the instrument are separate
        // calls. undoEdit() below relies on the recorded step to bring `before` back.
        controller->registerAnnotationEdit(before, after, QStringLiteral("Add Note"));
        controller->refreshAUPreviewAfterEdit();
        QVERIFY(controller->changeMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::instrument));
        play(0.5);
        controller->undoEdit();
        play(0.5);

        std::vector<std::int64_t> heard;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (left[i] > 0.5f)
                heard.push_back(firstFrame + std::int64_t(i));
        }
        // One impulse, exact to the frame: 24000 frames after the anchor. An extra entry would
        // mean that the undone note was still played.
        QCOMPARE(heard, (std::vector<std::int64_t>{anchorFrame + std::llround(0.5 * rate)}));
    }

    // Each tap with the metronome on clicks at once; stopping ends tap mode.
    void aTapClicksAtOnce()
    {
        controller->sourceURL = silentSource(1.5);
        controller->metronomeEnabled = true;
        QCOMPARE(controller->auInstrumentHost().engine().start(), std::nullopt);
        play(0.01);
        // The first tap only enters tap mode and starts playback; the beat count of 1 further down
        // comes from the second tap.
        controller->tapBeat();
        QVERIFY(controller->isTapMode);
        play(0.3);
        const auto silent = [this](std::size_t from) {
            return std::all_of(left.begin() + std::ptrdiff_t(from), left.end(), [](float v) { return v == 0.0f; });
        };
        QVERIFY(silent(0));
        const std::size_t beforeTap = left.size();
        controller->tapBeat();
        QCOMPARE(controller->document().beatMap().beats.size(), 1);
        QCOMPARE(controller->lastMetronomeBeatIndex, std::optional(0));
        play(0.1);
        QVERIFY(!silent(beforeTap));

        controller->playPreview();
        QVERIFY(!controller->isTapMode);
        QVERIFY(!controller->lastMetronomeBeatIndex);
        // Stopping leaves the tapped beat as a single undo step.
        QCOMPARE(controller->undoManager()->count(), 1);
    }
};

QTEST_MAIN(PlaybackTest)
#include "tst_playback.moc"
