/*
 * Checks that Play uses the audio decoded in the background after an analysis, decodes again for a
 * device at another rate, and does not sound audio that was replaced during its decode. A logging
 * decoder and an offline device are put into the controller before any analysis runs. The tests
 * then pull output period by period and look for an impulse at a known second, which tells them
 * which source is sounding.
 */
#include "../platform/TestAudioFiles.h"
#include "FakeEngineWorkspace.h"

#include "app/SCORELOOMAppDelegate.h"
#include "audio/AUInstrumentHost.h"
#include "platform/OfflineAudioBackend.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <mutex>

namespace {

// Frames in one rendered period; render takes every second float, so a period holds 1024
// interleaved samples.
constexpr std::uint32_t period = 512;

// The decodes of playback audio: where each ran, and a gate that holds the
// decode of one file until the test lets it go.
struct DecodeLog {
    // Taken when the log is built, so the log has to be created on the main thread for
    // onMainThread to count correctly.
    QThread *mainThread = QThread::currentThread();
    std::mutex mutex;
    QStringList paths;
    QList<double> rates;
    int onMainThread = 0;
    // Has to be set before the analysis whose decode it should hold, because the comparison is
    // made when the decode runs.
    QString heldPath;
    QSemaphore held;

    PlaybackAudioPreload::Decode decoder()
    {
        return [this](const QString &path, double rate) {
            {
                // The lock ends before the gate below; a held decode that kept it would block
                // count() on the test thread.
                const std::lock_guard lock(mutex);
                paths.append(path);
                rates.append(rate);
                onMainThread += QThread::currentThread() == mainThread;
            }
            if (path == heldPath)
                held.acquire();
            return MediaDecoder::decode(path, rate);
        };
    }
    int count()
    {
        const std::lock_guard lock(mutex);
        return int(paths.size());
    }
};

} // namespace

// Play after an analysis finds the working audio decoded in the background,
// and never the audio it has replaced.
class PlaybackPreloadTest : public QObject {
    Q_OBJECT

    double deviceRate = 48000;
    // Not owned: the controller receives the backend itself, and this pointer is set once it asks
    // for one.
    OfflineAudioBackend *backend = nullptr;
    std::unique_ptr<DecodeLog> log; // outlives the controller, whose decodes it serves
    std::unique_ptr<FakeEngineWorkspace> workspace;

    // The offline device, the logged decoder, no click.
    void prepare(SCORELOOMAppDelegate &controller, DecodeLog &log)
    {
        controller.decodePlaybackAudio = log.decoder();
        controller.metronomeEnabled = false;
        // deviceRate is read when the controller asks for a backend, so a test can still change it
        // after init.
        controller.makeAudioBackend = [this] {
            auto made = std::make_unique<OfflineAudioBackend>(deviceRate, period);
            backend = made.get();
            return made;
        };
    }

    // Play on a running device, as it runs once Play has opened it.
    bool play(SCORELOOMAppDelegate &controller)
    {
        if (controller.auInstrumentHost().engine().start())
            return false;
        backend->renderPeriod();
        controller.playPreview();
        return controller.isPlaybackActive();
    }

    // A 4-second source (the fake engine's analysis length) with one impulse.
    static QUrl impulseSource(FakeEngineWorkspace &workspace, const QString &name, double impulse)
    {
        const QString path = workspace.folder.filePath(name);
        // At 44100 Hz the file has 176400 frames, and an impulse at 1.5 s lies on frame 66150.
        const bool written = TestAudioFiles::writeImpulseWAV(path, 44100, 4 * 44100, {std::int64_t(impulse * 44100)});
        return written ? QUrl::fromLocalFile(path) : QUrl();
    }

    // Does not wait for the decode ahead, so tests that depend on it poll the log's count
    // afterwards.
    static bool analyse(FakeEngineWorkspace &workspace, const QUrl &source)
    {
        workspace.controller.analyze(source, true, true, false, false);
        return QTest::qWaitFor([&] { return workspace.isIdle() && workspace.controller.sourceURL == source; }, 10000);
    }

    // The left channel of `seconds` of output.
    std::vector<float> render(double seconds)
    {
        std::vector<float> left;
        // Whole periods only: 2 s at 48000 Hz is 187.5 periods, so 187 are rendered, which is
        // 95744 frames.
        for (int i = 0; i < int(seconds * deviceRate / period); ++i) {
            if (const float *frames = backend->renderPeriod()) {
                for (std::uint32_t f = 0; f < period; ++f)
                    left.push_back(frames[2 * f]);
            }
        }
        return left;
    }

    bool soundsNear(const std::vector<float> &left, double seconds)
    {
        const std::int64_t peak = TestAudioFiles::peakNear(left, std::int64_t(seconds * deviceRate), 2400);
        return peak >= 0 && std::abs(left[std::size_t(peak)]) > 0.5f;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        workspace = std::make_unique<FakeEngineWorkspace>(QStringLiteral("analysis"));
        deviceRate = 48000;
        log = std::make_unique<DecodeLog>();
        prepare(workspace->controller, *log);
    }

    void cleanup()
    {
        // The controller goes first, since its decoder points into the log.
        workspace.reset();
        log.reset();
    }

    void playRightAfterAnAnalysisUsesTheAudioDecodedAhead()
    {
        SCORELOOMAppDelegate &controller = workspace->controller;
        const QUrl source = impulseSource(*workspace, QStringLiteral("one.wav"), 1.0);
        QVERIFY(analyse(*workspace, source));
        QTRY_COMPARE(log->count(), 1);
        // Decoding ahead leaves the device alone and expects its usual rate.
        QVERIFY(!controller.hasAUInstrumentHost());
        QCOMPARE(log->rates, QList<double>{48000});

        QVERIFY2(play(controller), qPrintable(workspace->status()));
        QCOMPARE(log->count(), 1);
        QCOMPARE(log->onMainThread, 0);
        QVERIFY(soundsNear(render(2), 1.0));
        controller.stopPlayback();
    }

    // The decode ahead assumes 48000 Hz, so Play has to decode again at 44100, this time on the
    // main thread. Playing the first result at the wrong rate would put the impulse on frame 48000
    // instead of 44100.
    void aDeviceAtAnotherRateGetsTheAudioDecodedAgain()
    {
        deviceRate = 44100;
        SCORELOOMAppDelegate &controller = workspace->controller;
        QVERIFY(analyse(*workspace, impulseSource(*workspace, QStringLiteral("one.wav"), 1.0)));
        QTRY_COMPARE(log->count(), 1);
        QVERIFY2(play(controller), qPrintable(workspace->status()));
        QCOMPARE(log->rates, (QList<double>{48000, 44100}));
        QCOMPARE(log->onMainThread, 1);
        QVERIFY(soundsNear(render(2), 1.0));
        controller.stopPlayback();
    }

    void aNewWorkingAudioDuringTheDecodeNeverPlaysTheOldAudio()
    {
        SCORELOOMAppDelegate &controller = workspace->controller;
        const QUrl old = impulseSource(*workspace, QStringLiteral("old.wav"), 0.5);
        const QUrl replacement = impulseSource(*workspace, QStringLiteral("new.wav"), 1.5);
        log->heldPath = old.toLocalFile();
        QVERIFY(analyse(*workspace, old));
        QVERIFY(analyse(*workspace, replacement));
        // Opened only after the second analysis has taken over, so the old decode finishes when
        // its source is no longer the working audio.
        log->held.release();

        QVERIFY2(play(controller), qPrintable(workspace->status()));
        const std::vector<float> left = render(2);
        QVERIFY(soundsNear(left, 1.5));
        QVERIFY(!soundsNear(left, 0.5));
        controller.stopPlayback();
    }
};

QTEST_MAIN(PlaybackPreloadTest)
#include "tst_playbackpreload.moc"
