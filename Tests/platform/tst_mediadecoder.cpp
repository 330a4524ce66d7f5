/*
 * Decodes files whose contents are known to the frame and checks where the sound ends up. The
 * source is two seconds of silence with impulses at 0.5 s and 1.5 s; ffmpeg turns it into files
 * with shifted timestamps or another codec, and the decoded impulses are then searched for near
 * their expected frames. Decoding gives either a buffer or an error, so each test checks which one
 * it holds before reading it. All files live in one temporary directory shared by the tests.
 */
#include "TestAudioFiles.h"

#include "platform/MediaDecoder.h"

#include <QTemporaryDir>
#include <QTest>

using Frames = std::vector<std::int64_t>;
// Lets Qt Test carry the vector as a column type.
Q_DECLARE_METATYPE(Frames)

// Decoding places every frame by its timestamp: the length is what was
// decoded, gaps become silence, overlaps are dropped, small jitter is left
// alone, priming is trimmed; resampling keeps each sample's time.
class MediaDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(directory.isValid()); }

    void placesFramesByTimestamp_data();
    void placesFramesByTimestamp();
    void resamplesWithoutDelay_data();
    void resamplesWithoutDelay();
    void refusesWhatItCannotRead();

private:
    QString path(const QString &name) const { return directory.filePath(name); }
    // Written on first use and reused by later rows; the rate in the name keeps sources apart. At
    // 44100 the file has 88200 frames with impulses at 22050 and 66150.
    QString impulseSource(int rate)
    {
        const QString file = path(QStringLiteral("impulses-%1.wav").arg(rate));
        if (!QFile::exists(file))
            TestAudioFiles::writeImpulseWAV(file, rate, 2 * rate, {rate / 2, 3 * rate / 2});
        return file;
    }

    // Deleted with its files when the test object is destroyed.
    QTemporaryDir directory;
};

void MediaDecoderTest::placesFramesByTimestamp_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Frames>("impulses");       // expected frames at 44.1 kHz
    QTest::addColumn<std::int64_t>("tolerance"); // frames, for impulses and length
    QTest::addColumn<std::int64_t>("frames");
    QTest::addColumn<std::int64_t>("extraFrames"); // more decoded frames allowed

    // Moves only the audio from one second on, so the first impulse stays and the second shifts.
    // The commas are escaped because ffmpeg would otherwise read them as separators between
    // filters. FLAC is lossless, so the impulses stay sharp.
    const auto shifted = [](double seconds) {
        return QStringList{"-af", QStringLiteral("asetpts='PTS+if(gte(PTS\\,44100)\\,%1*44100\\,0)'").arg(seconds),
                           "-c:a", "flac"};
    };
    QTest::newRow("WAV") << "same.wav" << QStringList{} << Frames{22050, 66150} << std::int64_t(0)
                         << std::int64_t(88200) << std::int64_t(0);
    // 0.3 s is 13230 frames: the second impulse moves to 79380 and the length grows to 101430.
    QTest::newRow("gap of 0.3 s becomes silence")
        << "gap.mka" << shifted(0.3) << Frames{22050, 66150 + 13230} << std::int64_t(50)
        << std::int64_t(88200 + 13230) << std::int64_t(0);
    // The same amount is lost here: the impulse lands at 52920 and 74970 frames remain.
    QTest::newRow("overlap of 0.3 s is dropped")
        << "overlap.mka" << shifted(-0.3) << Frames{22050, 66150 - 13230} << std::int64_t(450)
        << std::int64_t(88200 - 13230) << std::int64_t(0);
    // 5 ms is about 220 frames, yet the tolerance is 0: filling so small a gap with silence would
    // fail.
    QTest::newRow("jitter of 5 ms is left alone")
        << "jitter.mka" << shifted(0.005) << Frames{22050, 66150} << std::int64_t(0) << std::int64_t(88200)
        << std::int64_t(0);
    // Times count from the file's first timestamp, so a start at 2 s adds no silence in front.
    QTest::newRow("late first timestamp is time 0")
        << "offset.mka" << QStringList{"-c:a", "flac", "-output_ts_offset", "2"} << Frames{22050, 66150}
        << std::int64_t(0) << std::int64_t(88200) << std::int64_t(0);
    // A lossy codec may move the peak slightly, hence three frames of tolerance. The length may be
    // anything from 88197 to 90251 frames.
    QTest::newRow("AAC priming trimmed, extra frames kept")
        << "aac.m4a" << QStringList{"-c:a", "aac", "-b:a", "192k"} << Frames{22050, 66150} << std::int64_t(3)
        << std::int64_t(88200) << std::int64_t(2048);
}

void MediaDecoderTest::placesFramesByTimestamp()
{
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(Frames, impulses);
    QFETCH(std::int64_t, tolerance);
    QFETCH(std::int64_t, frames);
    QFETCH(std::int64_t, extraFrames);

    const QString file = path(name);
    // Needs ffmpeg on the search path; without it the row fails.
    QVERIFY(TestAudioFiles::convert(impulseSource(44100), arguments, file));
    const MediaDecoder::Result result = MediaDecoder::decode(file);
    QVERIFY(std::holds_alternative<PCMBuffer>(result));
    const PCMBuffer &buffer = std::get<PCMBuffer>(result);
    QCOMPARE(buffer.sampleRate, 44100.0);
    QCOMPARE(buffer.channels.size(), std::size_t(1));
    QVERIFY2(buffer.frames() >= frames - tolerance && buffer.frames() <= frames + tolerance + extraFrames,
             qPrintable(QString::number(buffer.frames())));
    for (std::int64_t expected : impulses) {
        // The radius is far smaller than the 13230-frame shift, so an impulse left in its old
        // place is not found. The search then returns -1, which is outside every tolerance.
        const std::int64_t found = TestAudioFiles::peakNear(buffer.channels[0], expected, 2000);
        QVERIFY2(std::abs(found - expected) <= tolerance,
                 qPrintable(QStringLiteral("impulse at %1, expected %2").arg(found).arg(expected)));
    }
}

void MediaDecoderTest::resamplesWithoutDelay_data()
{
    QTest::addColumn<int>("fileRate");
    QTest::addColumn<double>("rate");
    QTest::newRow("48 kHz to 44.1 kHz") << 48000 << 44100.0;
    QTest::newRow("44.1 kHz to 48 kHz") << 44100 << 48000.0;
    QTest::newRow("same rate") << 48000 << 48000.0;
}

// The length has to be exactly two seconds at the target rate and each peak on its exact frame,
// 24000 and 72000 at 48 kHz, so any delay left by the resampling filter would show.
void MediaDecoderTest::resamplesWithoutDelay()
{
    QFETCH(int, fileRate);
    QFETCH(double, rate);

    const MediaDecoder::Result result = MediaDecoder::decode(impulseSource(fileRate), rate);
    QVERIFY(std::holds_alternative<PCMBuffer>(result));
    const PCMBuffer &buffer = std::get<PCMBuffer>(result);
    QCOMPARE(buffer.sampleRate, rate);
    QCOMPARE(buffer.frames(), std::llround(2 * rate));
    for (const double seconds : {0.5, 1.5}) {
        const std::int64_t expected = std::llround(seconds * rate);
        QCOMPARE(TestAudioFiles::peakNear(buffer.channels[0], expected, 100), expected);
    }
}

// A missing file has to report `CannotOpen`. A file that opens but holds no audio has to give an
// error too, with no particular code required.
void MediaDecoderTest::refusesWhatItCannotRead()
{
    const MediaDecoder::Result missing = MediaDecoder::decode(path(QStringLiteral("missing.wav")));
    QVERIFY(std::holds_alternative<PlatformError>(missing));
    QCOMPARE(std::get<PlatformError>(missing).code, int(MediaDecoder::CannotOpen));

    QFile text(path(QStringLiteral("notes.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not audio at all\n");
    text.close();
    QVERIFY(std::holds_alternative<PlatformError>(MediaDecoder::decode(text.fileName())));
}

QTEST_GUILESS_MAIN(MediaDecoderTest)
#include "tst_mediadecoder.moc"
