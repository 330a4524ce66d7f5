#include "platform/AudioEngine.h"
#include "platform/DeviceAudioBackend.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// The real RtAudio stream on a JACK dummy server of the test's own: it opens
// at the server's rate and period and renders for a second.
class DeviceStream : public QObject {
    Q_OBJECT

private slots:
    void rendersForASecondOnAJackDummyServer()
    {
        const QString jackd = QStandardPaths::findExecutable("jackd");
        if (jackd.isEmpty())
            QSKIP("jackd (jackd1) is not installed; no device-level run is possible here");
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // RtAudio's JACK backend reads its devices from the default server
        // name only, so the dummy server takes that name.
        process.start(jackd, {"--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"});
        if (!process.waitForStarted(5000))
            QSKIP("jackd could not start here");
        qputenv("JACK_NO_START_SERVER", "1");

        std::unique_ptr<AudioEngine> engine;
        DeviceAudioBackend *backend = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto candidate = std::make_unique<DeviceAudioBackend>();
                if (candidate->apiName() != "jack")
                    return false;
                backend = candidate.get();
                engine = std::make_unique<AudioEngine>(std::move(candidate));
                return true;
            }(),
            5000);
        if (!engine) {
            process.kill();
            process.waitForFinished();
            QSKIP("the JACK dummy server did not come up");
        }
        QCOMPARE(backend->sampleRate(), 48000.0);
        QCOMPARE(engine->start(), std::nullopt);
        QCOMPARE(backend->periodFrames(), 256u);
        QTest::qWait(1000);
        const std::optional<RenderCycle> cycle = engine->graph().clock().lastCycle();
        engine->stop();
        process.terminate();
        process.waitForFinished(5000);
        QVERIFY(cycle);
        QCOMPARE(cycle->frames, 256u);
        QVERIFY2(cycle->sampleTime >= 48000 * 0.8, qPrintable(QString::number(cycle->sampleTime)));
    }
};

QTEST_GUILESS_MAIN(DeviceStream)
#include "tst_devicestream.moc"
