/*
 * Pins down who gets a background decode and when, using a decoder that blocks until the test lets
 * it go. The decoder signals one semaphore when it starts and waits on another, so a test can
 * supersede, cancel or take at a chosen moment. Its result is a single sample equal to the number
 * in the file name, which shows the file a taken buffer came from. A take for the current file
 * waits for its decode, so the gate must be opened beforehand or from another thread.
 */
#include "app/PlaybackAudioPreload.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A decoder that answers with one frame holding a number taken from the
// path, on the thread it runs on, after the test lets it go.
class GatedDecoder {
public:
    // The returned function captures `this`, so the GatedDecoder has to outlive the preload. The
    // tests declare it first, which destroys it last.
    PlaybackAudioPreload::Decode decode()
    {
        return [this](const QString &path, double rate) -> MediaDecoder::Result {
            {
                // The lock covers only the records and is released before the wait at the gate, so
                // calls() can be read while a decode is held there.
                const std::lock_guard lock(mutex_);
                calls_.append({path, rate});
                ranOnTestThread_ = ranOnTestThread_ || QThread::currentThread() == testThread_;
            }
            // Signalled after the call is recorded, so once waitUntilStarted() returns true that
            // call is already in the list.
            started_.release();
            gate_.acquire();
            if (path.endsWith(QStringLiteral("broken.wav")))
                return PlatformError{QStringLiteral("decoder"), 1, QStringLiteral("unreadable")};
            PCMBuffer buffer;
            // A positive rate is echoed, which lets a test see that its 48000 arrived here; a rate
            // of 0 gives 44100.
            buffer.sampleRate = rate > 0 ? rate : 44100;
            // For /audio/3.wav the base name is "3" and the only sample is 3.0.
            buffer.channels = {{float(QFileInfo(path).baseName().toInt())}};
            return buffer;
        };
    }
    // Permits add up, so the gate may be opened before the decode has reached it.
    void open(int decodes = 1) { gate_.release(decodes); }
    // Gives up after 5 s, so a decode that does not start fails the test instead of hanging it.
    bool waitUntilStarted() { return started_.tryAcquire(1, 5000); }
    QList<QPair<QString, double>> calls()
    {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    bool ranOnTestThread()
    {
        const std::lock_guard lock(mutex_);
        return ranOnTestThread_;
    }

private:
    QThread *testThread_ = QThread::currentThread();
    QSemaphore gate_, started_;
    std::mutex mutex_;
    QList<QPair<QString, double>> calls_;
    bool ranOnTestThread_ = false;
};

QUrl file(const QString &name) { return QUrl::fromLocalFile(QStringLiteral("/audio/") + name); }

// Gives -1 for a failed decode, which differs from the samples of the numbered files.
float firstSample(const PlaybackAudioPreload::Decoded &decoded)
{
    const auto *buffer = std::get_if<std::shared_ptr<const PCMBuffer>>(&decoded);
    return buffer ? (*buffer)->channels.front().front() : -1;
}

} // namespace

// The background decode of the working audio: handed over once, to the
// thread that asks, and only for the file it was begun for.
class PlaybackAudioPreloadTest : public QObject {
    Q_OBJECT

private slots:
    void theDecodeRunsInTheBackgroundAndIsTakenOnce()
    {
        GatedDecoder decoder;
        PlaybackAudioPreload preload(decoder.decode());
        preload.begin(file("1.wav"), 48000);
        QVERIFY(decoder.waitUntilStarted());
        decoder.open();
        const std::optional<PlaybackAudioPreload::Decoded> taken = preload.take(file("1.wav"));
        QVERIFY(taken);
        QCOMPARE(firstSample(*taken), 1.0f);
        QCOMPARE(std::get<std::shared_ptr<const PCMBuffer>>(*taken)->sampleRate, 48000.0);
        QVERIFY(!decoder.ranOnTestThread());
        // The first take used up the result, so asking again for the same file yields nothing.
        QVERIFY(!preload.take(file("1.wav")));
    }

    void takeWaitsForTheDecodeStillRunning()
    {
        GatedDecoder decoder;
        PlaybackAudioPreload preload(decoder.decode());
        preload.begin(file("2.wav"), 0);
        QVERIFY(decoder.waitUntilStarted());
        // take() blocks the test thread, so another thread has to open the gate. The 50 ms make it
        // likely that take() is already waiting by then.
        std::thread opener([&] {
            QThread::msleep(50);
            decoder.open();
        });
        const std::optional<PlaybackAudioPreload::Decoded> taken = preload.take(file("2.wav"));
        // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread
        // that is still joinable ends the program.
        opener.join();
        QVERIFY(taken);
        QCOMPARE(firstSample(*taken), 2.0f);
    }

    void aSupersededDecodeIsNeverHandedOver()
    {
        GatedDecoder decoder;
        PlaybackAudioPreload preload(decoder.decode());
        preload.begin(file("1.wav"), 0);
        // Makes sure that 1 is already running when 2 and 3 arrive. Then 2 is superseded while
        // still waiting its turn, which is the case the call count below tests.
        QVERIFY(decoder.waitUntilStarted());
        preload.begin(file("2.wav"), 0);
        preload.begin(file("3.wav"), 0);
        // Three permits, so that an unwanted decode of 2 would show up in the count rather than
        // block at the gate.
        decoder.open(3);
        QVERIFY(!preload.take(file("1.wav")));
        QVERIFY(!preload.take(file("2.wav")));
        const std::optional<PlaybackAudioPreload::Decoded> taken = preload.take(file("3.wav"));
        QVERIFY(taken);
        QCOMPARE(firstSample(*taken), 3.0f);
        // The decode that had not started when it was superseded never ran.
        QCOMPARE(decoder.calls().size(), 2);
        QCOMPARE(decoder.calls().last().first, file("3.wav").toLocalFile());
    }

    void aCancelledDecodeIsNotHandedOver()
    {
        GatedDecoder decoder;
        PlaybackAudioPreload preload(decoder.decode());
        preload.begin(file("1.wav"), 0);
        preload.cancel();
        // The decode may or may not have started when it was cancelled; the permit lets a running
        // one finish.
        decoder.open();
        QVERIFY(!preload.take(file("1.wav")));
    }

    void aFailedDecodeHandsOverItsError()
    {
        GatedDecoder decoder;
        PlaybackAudioPreload preload(decoder.decode());
        preload.begin(file("broken.wav"), 0);
        decoder.open();
        const std::optional<PlaybackAudioPreload::Decoded> taken = preload.take(file("broken.wav"));
        QVERIFY(taken);
        const auto *error = std::get_if<PlatformError>(&*taken);
        QVERIFY(error);
        QCOMPARE(error->message, QStringLiteral("unreadable"));
    }
};

// Needs only a core application, so this test runs without a window system.
QTEST_GUILESS_MAIN(PlaybackAudioPreloadTest)
#include "tst_playbackaudiopreload.moc"
