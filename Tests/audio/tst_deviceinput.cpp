#include "RecordingFixtures.h"

#include "audio/AudioRecorder.h"
#include "platform/DeviceAudioInputBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// A take from a real RtAudio input stream: the capture ports of a JACK dummy
// server of the test's own, under a server name no other run uses.
class DeviceInputTest : public QObject {
    Q_OBJECT

private slots:
    void recordsOneChannelOfAJackDummyServer()
    {
        const QString jackd = QStandardPaths::findExecutable("jackd");
        if (jackd.isEmpty())
            QSKIP("jackd (jackd1) is not installed; no device-level run is possible here");
        const QString server = QStringLiteral("scoreloom-input-%1").arg(QCoreApplication::applicationPid());
        // jackd1 keeps the metadata of every server in the default server's
        // folder, and a named server crashes at the first client when that
        // folder is missing.
        QDir().mkpath(QStringLiteral("/dev/shm/jack-%1/default").arg(getuid()));
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(jackd, {"--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256", "-C", "3"});
        if (!process.waitForStarted(5000))
            QSKIP("jackd could not start here");
        qputenv("JACK_DEFAULT_SERVER", server.toUtf8());
        qputenv("JACK_NO_START_SERVER", "1");
        const auto stopServer = qScopeGuard([&] {
            process.terminate();
            process.waitForFinished(5000);
        });

        // The server takes a moment to come up; until then RtAudio finds another API.
        std::unique_ptr<DeviceAudioInputBackend> backend;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto candidate = std::make_unique<DeviceAudioInputBackend>();
                if (candidate->apiName() != "jack" || candidate->devices().empty())
                    return false;
                backend = std::move(candidate);
                return true;
            }() || process.state() != QProcess::Running,
            5000);
        if (!backend)
            QSKIP(qPrintable("the JACK dummy server did not come up: " + process.readAll()));

        const std::vector<AudioInputDevice> devices = backend->devices();
        const auto system = std::find_if(devices.begin(), devices.end(),
                                         [](const AudioInputDevice &d) { return d.channelNames.size() == 3; });
        QVERIFY2(system != devices.end(), "no device with the server's three capture ports");
        QCOMPARE(system->channelNames, (QStringList{"Input 1", "Input 2", "Input 3"}));

        AudioRecorder recorder(std::move(backend));
        double elapsed = 0;
        recorder.onProgress = [&](double seconds, float) { elapsed = seconds; };
        QStringList errors;
        recorder.onWriteError = [&](const QString &description) { errors.append(description); };
        QTemporaryDir folder;
        const auto started = recorder.start(system->uid, QList<int>{2}, folder.path(), QDateTime::currentDateTime());
        if (const auto *error = std::get_if<ScoreloomError>(&started))
            QFAIL(qPrintable(error->message));
        QTRY_VERIFY_WITH_TIMEOUT(elapsed >= 0.5, 5000);
        const QString path = recorder.stop();

        const RecordedTake take = RecordedTake::read(path);
        QVERIFY(take.opened);
        QCOMPARE(take.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        QCOMPARE(take.sampleRate, 48000);
        QCOMPARE(take.channels, 1);
        QVERIFY2(take.frames() >= 24000, qPrintable(QString::number(take.frames())));
        // The dummy driver captures silence.
        QVERIFY(std::all_of(take.samples.begin(), take.samples.end(), [](float s) { return s == 0; }));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }
};

QTEST_GUILESS_MAIN(DeviceInputTest)
#include "tst_deviceinput.moc"
