/*
 * Records a signal with known samples from an input that the test feeds by hand, then reads the
 * file back and compares it sample by sample. Most tests go through AudioRecorder, which owns the
 * offline input: start opens a take, feed delivers blocks and stop returns the file's path.
 * Progress reports reach the test through the event loop, so a test that needs them waits before
 * it stops the take. The last two tests use RecordingTakeWriter and FloatWavFile directly, to hold
 * up the writing and to try a path that is taken.
 */
#include "RecordingFixtures.h"

#include "audio/AudioRecorder.h"
#include "audio/RecordingTakeWriter.h"
#include "platform/FloatWavFile.h"
#include "platform/OfflineAudioInputBackend.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <mutex>
#include <condition_variable>

namespace {

constexpr double rate = 48000;

// Sample `channel` of input frame `frame`: distinct for every frame and
// channel, and exact in 32-bit float.
float knownSample(std::size_t frame, int channel)
{
    // Each frame takes eight steps of 1/4,194,304, so channels 0 to 7 never collide with the next
    // frame. Frame 1, channel 2 is step 10 above -0.5. The values stay below 0.5 up to frame
    // 524,287.
    return float(double(frame * 8 + std::size_t(channel)) / double(1 << 22)) - 0.5f;
}

// Hands `frames` frames of the known signal to the input, in blocks of `block`.
void feed(OfflineAudioInputBackend &input, int inputChannels, std::size_t frames, std::size_t block,
          std::size_t firstFrame = 0)
{
    std::vector<float> buffer;
    for (std::size_t start = 0; start < frames; start += block) {
        // The last block may be short: 10,007 frames in blocks of 480 are 20 full blocks and one
        // of 407.
        const std::size_t count = std::min(block, frames - start);
        buffer.assign(count * std::size_t(inputChannels), 0);
        for (std::size_t f = 0; f < count; ++f) {
            for (int c = 0; c < inputChannels; ++c)
                buffer[f * std::size_t(inputChannels) + std::size_t(c)] = knownSample(firstFrame + start + f, c);
        }
        // A failed check here returns from feed only; the calling test is marked as failed but
        // goes on with its next line.
        QVERIFY(input.deliver(buffer.data(), std::uint32_t(count)));
    }
}

} // namespace

using Channels = std::optional<QList<int>>;
// Lets the optional list be a column of test data. No value means all channels, which is not the
// same as an empty list.
Q_DECLARE_METATYPE(Channels)

// Takes from the offline input: the file's layout and samples, the names of
// takes begun in the same second, and a writer too slow for its ring.
class RecordingTakeTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    // Borrowed: the recorder owns the input, so this pointer holds only from init until cleanup
    // resets the recorder.
    OfflineAudioInputBackend *input = nullptr;
    std::unique_ptr<AudioRecorder> recorder;
    // A fixed time makes the file names predictable and puts all takes in the same second.
    const QDateTime startTime{QDate(2026, 3, 14), QTime(15, 9, 26)};

    std::variant<AudioRecorder::Take, ScoreloomError> start(const QString &uid, const Channels &channels)
    {
        return recorder->start(uid, channels, folder.path(), startTime);
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        // The devices have one, three and no channels. The first also serves as the default input
        // when the requested one is not there.
        auto backend = std::make_unique<OfflineAudioInputBackend>(
            std::vector<AudioInputDevice>{inputDevice("Desk Mic", 1), inputDevice("Interface", 3), inputDevice("Silent", 0)}, rate);
        // The pointer has to be taken before the next line moves the backend into the recorder.
        input = backend.get();
        recorder = std::make_unique<AudioRecorder>(std::move(backend));
    }

    void cleanup()
    {
        // The recorder goes first, so that it is done with its file before the folder is removed.
        // The new folder lets the next test start without earlier takes.
        recorder.reset();
        folder.remove();
        folder = QTemporaryDir();
    }

    void fileHoldsExactlyTheChosenChannels_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<Channels>("chosen");
        QTest::addColumn<int>("inputChannels");
        // Position i holds the input channel expected in channel i of the file, so the order
        // counts. The last column is what the take itself reports, with no value when all channels
        // were asked for.
        QTest::addColumn<QList<int>>("fileChannels");
        QTest::addColumn<Channels>("recorded");

        QTest::newRow("a pair in reverse order") << "Interface" << Channels(QList<int>{2, 1}) << 3
                                                 << QList<int>{2, 1} << Channels(QList<int>{2, 1});
        QTest::newRow("one channel of three") << "Interface" << Channels(QList<int>{1}) << 3 << QList<int>{1}
                                              << Channels(QList<int>{1});
        QTest::newRow("all channels") << "Interface" << Channels() << 3 << QList<int>{0, 1, 2} << Channels();
        // The input has channels 0 to 2, so of 4, 2 and 7 only 2 remains.
        QTest::newRow("channels the input lacks are left out") << "Interface" << Channels(QList<int>{4, 2, 7}) << 3
                                                               << QList<int>{2} << Channels(QList<int>{2});
        QTest::newRow("none left: the first channel") << "Desk Mic" << Channels(QList<int>{4, 5}) << 1
                                                      << QList<int>{0} << Channels(QList<int>{0});
        // The default input has a single channel, so channel 1 of the request is dropped as well.
        QTest::newRow("device gone: the default input") << "Unplugged" << Channels(QList<int>{0, 1}) << 1
                                                        << QList<int>{0} << Channels(QList<int>{0});
    }

    void fileHoldsExactlyTheChosenChannels()
    {
        QFETCH(QString, uid);
        QFETCH(Channels, chosen);
        QFETCH(int, inputChannels);
        QFETCH(QList<int>, fileChannels);
        QFETCH(Channels, recorded);

        std::vector<std::pair<double, float>> progress;
        recorder->onProgress = [&](double elapsed, float peak) { progress.emplace_back(elapsed, peak); };
        QStringList errors;
        recorder->onWriteError = [&](const QString &description) { errors.append(description); };

        const auto started = start(uid, chosen);
        QVERIFY(std::holds_alternative<AudioRecorder::Take>(started));
        const AudioRecorder::Take take = std::get<AudioRecorder::Take>(started);
        QCOMPARE(take.channels, recorded);
        QCOMPARE(input->format().channels, std::uint32_t(inputChannels));
        constexpr std::size_t frames = 10'007; // not a whole number of blocks or writes
        feed(*input, inputChannels, frames, 480);
        // Elapsed time must reach exactly 10,007 / 48,000 s. The wait comes before stop because
        // reports still under way when a take ends are dropped.
        QTRY_VERIFY(!progress.empty() && progress.back().first == frames / rate);
        QCOMPARE(recorder->stop(), take.path);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!input->isRunning());

        const RecordedTake file = RecordedTake::read(take.path);
        QVERIFY(file.opened);
        QCOMPARE(file.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        QCOMPARE(file.sampleRate, int(rate));
        QCOMPARE(file.channels, int(fileChannels.size()));
        QCOMPARE(file.frames(), frames);
        for (std::size_t f = 0; f < frames; ++f) {
            // Checked by hand and not with QCOMPARE, so that a failure names the frame and
            // channel.
            for (int i = 0; i < file.channels; ++i) {
                if (file.at(f, i) != knownSample(f, fileChannels[i]))
                    QFAIL(qPrintable(QStringLiteral("frame %1, channel %2").arg(f).arg(i)));
            }
        }
        // The levels reach the largest absolute sample of the recorded channels, no more.
        float peak = 0;
        // The signal climbs from -0.5 towards zero here, so the peak lies in frame 0 of the lowest
        // recorded channel. With channel 0 recorded it is 0.5; with channel 1 alone it is one step
        // less, so a level taken from an unrecorded channel would show.
        for (std::size_t f = 0; f < frames; ++f) {
            for (int channel : fileChannels)
                peak = std::max(peak, std::fabs(knownSample(f, channel)));
        }
        float reported = 0;
        for (const auto &[elapsed, level] : progress)
            reported = std::max(reported, level);
        QCOMPARE(reported, peak);
        QVERIFY(errors.isEmpty());
    }

    void takesBegunInOneSecondKeepTheirOwnFiles()
    {
        const QString first = folder.filePath("Scoreloom Recording 2026-03-14 15.09.26.wav");
        QStringList paths;
        for (int take = 0; take < 3; ++take) {
            const auto started = start("Interface", QList<int>{take});
            QVERIFY(std::holds_alternative<AudioRecorder::Take>(started));
            // Each take has its own channel, length and stretch of the signal: the third records
            // channel 2 for 1,002 frames from signal frame 200,000. Files that were swapped or
            // overwritten would fail the checks below.
            feed(*input, 3, 1000 + std::size_t(take), 500, std::size_t(take) * 100'000);
            paths.append(recorder->stop());
        }
        QCOMPARE(paths, (QStringList{first, folder.filePath("Scoreloom Recording 2026-03-14 15.09.26 2.wav"),
                                     folder.filePath("Scoreloom Recording 2026-03-14 15.09.26 3.wav")}));
        for (int take = 0; take < 3; ++take) {
            const RecordedTake file = RecordedTake::read(paths[take]);
            QCOMPARE(file.frames(), 1000 + std::size_t(take));
            QCOMPARE(file.at(0, 0), knownSample(std::size_t(take) * 100'000, take));
        }
    }

    void reportsOfAnEndedTakeAreDropped()
    {
        int reports = 0;
        recorder->onProgress = [&](double, float) { ++reports; };
        QVERIFY(std::holds_alternative<AudioRecorder::Take>(start("Interface", QList<int>{0})));
        // The event loop does not run between here and the second start, so reports of this take
        // can only be delivered by processEvents below.
        feed(*input, 3, 4096, 512);
        const QString first = recorder->stop();
        // The next take is running when the first one's reports arrive.
        QVERIFY(std::holds_alternative<AudioRecorder::Take>(start("Interface", QList<int>{0})));
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
        // Dropping the reports must not cost any audio: the file still holds all 4,096 frames.
        QCOMPARE(RecordedTake::read(first).frames(), std::size_t(4096));
        feed(*input, 3, 512, 512);
        // Shows that the callback still works for the running take, so the zero above did not come
        // from reports being switched off altogether.
        QTRY_VERIFY(reports > 0);
    }

    void failedStartsLeaveNothingRunning_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<ScoreloomError>("error");

        QTest::newRow("no channels") << "Silent" << QString()
                                     << ScoreloomError{"ScoreloomRecording", 2, "The audio input has no active channels"};
        // The expected message is left empty, which makes the test compare only domain and code.
        QTest::newRow("folder missing") << "Interface" << QStringLiteral("/nonexistent/recordings")
                                        << ScoreloomError{"Scoreloom.AudioFile", FloatWavFile::CannotCreate, {}};
    }

    void failedStartsLeaveNothingRunning()
    {
        QFETCH(QString, uid);
        QFETCH(QString, folder);
        QFETCH(ScoreloomError, error);
        // An empty column stands for the test's own folder, which needs the explicit this because
        // the fetched variable of the same name hides the member.
        const auto started
            = recorder->start(uid, QList<int>{0}, folder.isEmpty() ? this->folder.path() : folder, startTime);
        QVERIFY(std::holds_alternative<ScoreloomError>(started));
        const ScoreloomError &failure = std::get<ScoreloomError>(started);
        QCOMPARE(failure.domain, error.domain);
        QCOMPARE(failure.code, error.code);
        if (!error.message.isEmpty())
            QCOMPARE(failure.message, error.message);
        QVERIFY(!recorder->isRecording());
        QVERIFY(!input->isRunning());
        // With no take running, stop returns an empty path.
        QCOMPARE(recorder->stop(), QString());
    }

    // The writer is held up while the input goes on: the blocks that find no
    // room are dropped whole and counted, and the file holds the others intact.
    void fullRingReportsTheLossAndKeepsWholeFrames()
    {
        const QString path = folder.filePath("slow.wav");
        auto created = FloatWavFile::createNew(path, rate, 2);
        std::shared_ptr<FloatWavFile> file = std::move(std::get<std::unique_ptr<FloatWavFile>>(created));

        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        QStringList failures;
        std::mutex failuresMutex;
        RecordingTakeWriter::Reports reports;
        reports.written = [](double, float) {};
        // The report may come from another thread than the test's, so the list is guarded until
        // finish has returned.
        reports.failed = [&](const QString &description) {
            const std::lock_guard lock(failuresMutex);
            failures.append(description);
        };
        // 512 frames are exactly four blocks of 128, so a block either fits whole or finds no
        // room.
        constexpr std::size_t ringFrames = 512;
        constexpr std::uint32_t block = 128;
        std::atomic<bool> writing{false};
        // Picks channels 2 and 0 of three, in that order, so file channel 0 is input channel 2.
        // The write function blocks until the test sets open, which stands for a slow disk.
        RecordingTakeWriter writer({2, 0}, 3, rate, ringFrames, [&](const float *frames, std::size_t count) {
            writing = true;
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return open; });
            return file->write(frames, count);
        }, reports);

        constexpr int blocks = 20;
        std::vector<float> buffer(block * 3);
        for (int b = 0; b < blocks; ++b) {
            for (std::uint32_t f = 0; f < block; ++f) {
                for (int c = 0; c < 3; ++c)
                    buffer[f * 3 + std::uint32_t(c)] = knownSample(std::size_t(b) * block + f, c);
            }
            writer.receive(buffer.data(), block);
            // Without this wait the first block might still sit in the ring while the others
            // arrive, and the number of lost blocks would vary from run to run.
            if (b == 0) // the writer takes the first block and is held up writing it
                QTRY_VERIFY(writing.load());
        }
        const std::uint64_t lost = writer.framesLost();
        // The writer holds the first block; the ring holds four more.
        QCOMPARE(lost, std::uint64_t(blocks - 5) * block);
        // Twenty blocks less the five that were kept leave 15 lost, 1,920 frames. A remainder here
        // would mean that a block had been cut.
        QCOMPARE(lost % block, 0u);
        {
            // Set under the mutex, so that the writer cannot miss the change between testing the
            // condition and going to sleep.
            const std::lock_guard lock(mutex);
            open = true;
        }
        released.notify_all();
        // Comes after the release, since the writer could not finish while held up. Once it
        // returns, the remaining blocks are written and the file can be closed and read.
        writer.finish();
        file.reset();

        // The whole loss is reported once, as a total, and not block by block.
        QCOMPARE(failures, QStringList{RecordingTakeWriter::lossDescription(lost)});
        const RecordedTake take = RecordedTake::read(path);
        QCOMPARE(take.channels, 2);
        // 2,560 frames sent less 1,920 lost leave 640, the five kept blocks.
        QCOMPARE(take.frames(), std::size_t(blocks) * block - lost);
        // Whole input blocks in order, each starting at a block boundary.
        std::size_t source = 0;
        for (std::size_t f = 0; f < take.frames(); ++f) {
            if (f % block == 0) {
                // Moves on by whole blocks until the first sample matches, which skips the lost
                // ones. The limit ends the search after the last block sent, and the comparison
                // below then fails.
                while (take.at(f, 0) != knownSample(source, 2) && source < std::size_t(blocks) * block)
                    source += block;
            }
            QCOMPARE(take.at(f, 0), knownSample(source, 2));
            QCOMPARE(take.at(f, 1), knownSample(source, 0));
            ++source;
        }
    }

    void anExistingFileIsNeverReplaced()
    {
        const QString path = folder.filePath("kept.wav");
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier take");
        // Closing writes the bytes to disk before createNew meets the file, so the content read
        // back later is a fair test.
        existing.close();
        const auto created = FloatWavFile::createNew(path, rate, 1);
        QVERIFY(std::holds_alternative<PlatformError>(created));
        // The refusal has its own code, distinct from a file that cannot be created, and the bytes
        // read below show that the file was not truncated on the way.
        QCOMPARE(std::get<PlatformError>(created).code, FloatWavFile::AlreadyExists);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("earlier take"));
    }
};

QTEST_GUILESS_MAIN(RecordingTakeTest)
#include "tst_recordingtake.moc"
