/*
 * Plays an impulse file, metronome clicks and instrument notes through an offline host and checks
 * on which rendered frames they sound. The peaks found in the left channel are compared with frame
 * numbers worked out from the beat times, the transport's start point and its lead-in.
 * initTestCase writes the source file that the data-driven test decodes again for each row. The
 * two other tests go without that file: one follows the transport clock past a short buffer, the
 * other calls the range calculation directly.
 */
#include "OfflineHost.h"
#include "../platform/TestAudioFiles.h"

#include "audio/TransportStart.h"
#include "platform/MediaDecoder.h"
#include "platform/PCMResampler.h"

#include <QTemporaryDir>
#include <QTest>

// The source, the click and the instrument of one transport start sound on
// the same frames, whatever the device rate, with a 48 kHz source and a
// 44.1 kHz click resampled to it, from mid-file and from a trim start.
class TransportSync : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void branchesLandOnTheSameFrames_data();
    void branchesLandOnTheSameFrames();
    void theClockStopsAtTheEndOfTheFileAsRead();
    void rangeRefusals();

private:
    QTemporaryDir directory;
    QString source;
};

namespace {

constexpr int fileRate = 48000;
constexpr double fileSeconds = 4;

// Beat times on frames of both rates (multiples of 1/300 s), so that each
// branch's frame is exact at 44.1 and 48 kHz alike.
QList<double> beatTimes()
{
    QList<double> beats;
    for (int k = 0; k < 8; ++k)
        beats.append(0.25 + 0.5 * k);
    return beats;
}

// The impulse sits on frame 0, so the peak of a rendered click marks the frame on which the click
// began. std::get throws if the resampler reports an error, which fails the test at once.
std::shared_ptr<const PCMBuffer> impulseClick(double rate)
{
    PCMBuffer click;
    click.sampleRate = 44100;
    click.channels.push_back(std::vector<float>(793, 0.0f));
    click.channels[0][0] = 1.0f;
    auto resampled = PCMResampler::resampled(click, rate);
    return std::make_shared<const PCMBuffer>(std::get<PCMBuffer>(resampled));
}

// Frames whose magnitude tops 0.5 and every neighbour within 8 frames.
std::vector<std::int64_t> peaks(const std::vector<float> &samples)
{
    std::vector<std::int64_t> found;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The magnitude is taken, so an inverted impulse counts too. Resampling spreads an impulse
        // over neighbouring frames; the neighbourhood check below keeps just the largest of them.
        if (std::fabs(samples[i]) <= 0.5f)
            continue;
        const std::int64_t at = TestAudioFiles::peakNear(samples, std::int64_t(i), 8);
        if (at == std::int64_t(i))
            found.push_back(at);
    }
    return found;
}

enum class Branch { source, click, instrument };

} // namespace

// Qt Test carries data columns as metatypes, so the enum has to be declared as one, outside any
// namespace, before addColumn and QFETCH name it.
Q_DECLARE_METATYPE(Branch)

void TransportSync::initTestCase()
{
    // Done before the first OfflineHost is constructed.
    OfflineHost::useTestBundles();
    QVERIFY(directory.isValid());
    source = directory.filePath(QStringLiteral("beats.wav"));
    std::vector<std::int64_t> frames;
    for (double beat : beatTimes())
        frames.push_back(std::llround(beat * fileRate));
    // Four seconds at 48 kHz are 192000 frames, with impulses at 12000, 36000 and so on up to
    // 180000.
    QVERIFY(TestAudioFiles::writeImpulseWAV(source, fileRate, std::int64_t(fileSeconds * fileRate), frames));
}

void TransportSync::branchesLandOnTheSameFrames_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("limit");
    QTest::addColumn<Branch>("branch");

    for (const double rate : {44100.0, 48000.0}) {
        for (const auto &[name, branch] : {std::pair{"source", Branch::source}, {"click", Branch::click},
                                           {"instrument", Branch::instrument}}) {
            const QString kHz = QString::number(rate / 1000);
            // 1.1037 s falls between beats and on no whole frame at either rate (52977.6 at 48
            // kHz), so the start has to be rounded. The limit of 10 s lies beyond the 4 s file.
            QTest::addRow("%s at %s kHz, mid-file", name, qPrintable(kHz)) << rate << 1.1037 << 10.0 << branch;
            QTest::addRow("%s at %s kHz, trim range", name, qPrintable(kHz)) << rate << 0.6 << 3.0 << branch;
        }
    }
}

void TransportSync::branchesLandOnTheSameFrames()
{
    QFETCH(double, rate);
    QFETCH(double, at);
    QFETCH(double, limit);
    QFETCH(Branch, branch);

    OfflineHost fixture(rate, 256);
    QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
    // Three blocks go by first, so the transport starts on a clock that is already running and not
    // at frame 0.
    fixture.render(3);

    const MediaDecoder::Result decoded = MediaDecoder::decode(source, rate);
    QVERIFY(std::holds_alternative<PCMBuffer>(decoded));
    const std::shared_ptr<const PCMBuffer> click = impulseClick(rate);
    // One buffer fills both click slots, so the impulse is the same whichever of them a beat uses.
    const TransportStart::Sources sources{std::make_shared<const PCMBuffer>(std::get<PCMBuffer>(decoded)), click,
                                          click};
    TransportStart::Request request;
    request.at = at;
    request.limit = limit;
    request.synchronized = true;
    request.beats = beatTimes();
    request.barStarts = {0, 4};
    request.mode = MIDIPreviewPlaybackMode::both;
    request.metronomeEnabled = true;
    request.metronomeVolume = 1;
    for (double beat : request.beats)
        request.notes.append(MIDINotePreview::make(beat, beat + 0.1, 60, 127));

    // The transport is expected to sound 0.08 s after the last rendered frame, which is 3840
    // frames at 48 kHz and 3528 at 44.1 kHz.
    const std::int64_t anchorFrame = fixture.framesRendered() + std::llround(0.08 * rate);
    const auto started = TransportStart::begin(fixture.host, sources, request);
    QVERIFY(std::holds_alternative<AUInstrumentHost::Transport>(started));
    // All three branches are requested and two are then muted, so each row measures one branch
    // within a complete start.
    fixture.host.sourceMixer().setVolume(branch == Branch::source ? 1 : 0);
    fixture.host.clickMixer().setVolume(branch == Branch::click ? 1 : 0);
    fixture.host.instrumentMixer().setVolume(branch == Branch::instrument ? 1 : 0);
    const std::int64_t startFrame = std::llround(at * rate);
    const std::int64_t endFrame = std::llround(std::min(limit, fileSeconds) * rate);
    // Rendered up to the end of the range, where the transport is stopped.
    fixture.left.clear();
    // The division rounds down and the three blocks already rendered are taken off, so rendering
    // stops short of the range's end by less than one block.
    fixture.render(int((anchorFrame + endFrame - startFrame) / 256) - 3);
    std::vector<std::int64_t> expected;
    for (double beat : request.beats) {
        // At 48 kHz, mid-file, the start is frame 52978 and the beat at 1.25 s is frame 60000. Its
        // peak is due at 3840 + 60000 - 52978 = 10862, counted from where the left channel was
        // cleared.
        const std::int64_t frame = std::llround(beat * rate);
        if (frame >= startFrame && frame < endFrame)
            expected.push_back(anchorFrame - 3 * 256 + frame - startFrame);
    }
    // Without this, an empty expectation would match silence.
    QVERIFY(!expected.empty());
    QCOMPARE(peaks(fixture.left), expected);
}

void TransportSync::theClockStopsAtTheEndOfTheFileAsRead()
{
    OfflineHost fixture(48000, 256);
    QCOMPARE(fixture.host.engine().start(), std::nullopt);
    fixture.render(1);
    PCMBuffer shortFile;
    shortFile.sampleRate = 48000;
    shortFile.channels.push_back(std::vector<float>(24000, 0.0f)); // 0.5 s
    const auto click = impulseClick(48000);
    TransportStart::Request request;
    request.limit = 2.0; // what the analysis says
    const auto started = TransportStart::begin(
        fixture.host, {std::make_shared<const PCMBuffer>(shortFile), click, click}, request);
    QVERIFY(std::holds_alternative<AUInstrumentHost::Transport>(started));
    QCOMPARE(std::get<AUInstrumentHost::Transport>(started).endTime, std::optional<double>(0.5));
    // 200 blocks of 256 frames last about 1.07 s, well past the lead-in and the half second of
    // samples, yet the clock has to stay at 0.5.
    fixture.render(200);
    QCOMPARE(fixture.host.currentTransportTime(), std::optional<double>(0.5));
}

void TransportSync::rangeRefusals()
{
    using TransportStart::range;
    // A successful result gives an empty string, so a refusal that fails to happen shows up as a
    // text mismatch.
    const auto message = [](const std::variant<TransportStart::Range, ScoreloomError> &result) {
        const auto *error = std::get_if<ScoreloomError>(&result);
        return error ? error->message : QString();
    };
    QCOMPARE(message(range(5, 10, 48000, 48000)), QStringLiteral("Nothing remains inside the playback range."));
    QCOMPARE(message(range(0, 10, 0, 48000)), QStringLiteral("The audio file has no playable samples."));
    QCOMPARE(message(range(0, 10, 100, 0)), QStringLiteral("The audio file has no playable samples."));
    // A start before zero is raised to frame 0, and a limit of 10 s is cut to the one second that
    // exists.
    const auto whole = std::get<TransportStart::Range>(range(-1, 10, 48000, 48000));
    QCOMPARE(whole.startFrame, std::int64_t(0));
    QCOMPARE(whole.endFrame, std::int64_t(48000));
}

QTEST_MAIN(TransportSync)
#include "tst_transportsync.moc"
