/*
 * Plays short synchronised starts through an offline host and checks the diagnostic text that
 * appears on standard error. The host tests settle the environment variable, open the capture,
 * build a Start, begin a transport and render, then let the event loop run so that the reader can
 * turn tapped records into lines. Expected sample positions are worked out separately, from the
 * request's times and the count of frames rendered, so the order of load, begin and render
 * matters. Two further tests need no host: one feeds hand-made buffers to the taps and drains
 * them, the other calls the host-time conversion alone.
 */
#include "OfflineHost.h"
#include "StandardErrorCapture.h"

#include "audio/SyncDiagnostics.h"
#include "audio/TransportStart.h"

#include <QTest>

namespace {

constexpr double lead = 0.08;      // the synchronised start's lead without instrument latency
// Falls on frame 52977.6 at 48 kHz and 48673.17 at 44.1 kHz, so the expected targets depend on how
// the start is rounded.
constexpr double startAt = 1.1037; // mid-beat, off every frame
// Follows from beatTimes() and notesAfterBeats(): beat 1.25 plus 0.1. The note before it runs from
// 0.85 to 0.95 and is over by startAt. Change the three together.
constexpr double firstNote = 1.35; // the first note sounding after startAt
constexpr double firstBeat = 1.25; // the first beat after startAt

// Beats and notes on frames of both rates (multiples of 1/300 s).
QList<double> beatTimes()
{
    QList<double> beats;
    // Gives 0.25, 0.75, 1.25 and so on up to 3.75, which stays inside the four seconds of source
    // audio.
    for (int k = 0; k < 8; ++k)
        beats.append(0.25 + 0.5 * k);
    return beats;
}

QList<MIDINotePreview> notesAfterBeats()
{
    QList<MIDINotePreview> notes;
    for (double beat : beatTimes())
        notes.append(MIDINotePreview::make(beat + 0.1, beat + 0.2, 60, 127));
    return notes;
}

// Four seconds of silence as the source, and a 64-frame click whose first sample is the one that
// is not zero. With the impulse on frame 0 the click's onset is the very frame its buffer starts
// on, so a correctly placed click has a residual of exactly zero.
TransportStart::Sources silentSourceWithImpulseClick(double rate)
{
    PCMBuffer audio;
    audio.sampleRate = rate;
    audio.channels.push_back(std::vector<float>(std::size_t(4 * rate), 0.0f));
    PCMBuffer click;
    click.sampleRate = rate;
    click.channels.push_back(std::vector<float>(64, 0.0f));
    click.channels[0][0] = 1.0f;
    // The impulse has to be written before this move, because from here on the buffer is const and
    // shared. The same buffer fills both click places of the result.
    const auto clickBuffer = std::make_shared<const PCMBuffer>(std::move(click));
    return {std::make_shared<const PCMBuffer>(std::move(audio)), clickBuffer, clickBuffer};
}

// The volume stays at 1 even when the metronome is off, so the flag alone makes the difference
// between a sounding and a silent click.
TransportStart::Request synchronizedRequest(QList<MIDINotePreview> notes, QList<double> beats, bool metronome)
{
    TransportStart::Request request;
    request.at = startAt;
    request.limit = 10;
    request.synchronized = true;
    request.notes = std::move(notes);
    request.beats = std::move(beats);
    request.barStarts = {0, 4};
    request.mode = MIDIPreviewPlaybackMode::both;
    request.metronomeEnabled = metronome;
    request.metronomeVolume = 1;
    return request;
}

// The "key=value" pieces of a line.
QMap<QByteArray, QByteArray> fields(const QByteArray &line)
{
    QMap<QByteArray, QByteArray> result;
    for (const QByteArray &piece : line.split(' ')) {
        // Splits at the first '=' so that a value may hold more of them: "rates=click=48000.0"
        // gives the key "rates" and the value "click=48000.0". Words without '=' (index -1) and
        // words that begin with it (index 0) are skipped.
        const qsizetype equals = piece.indexOf('=');
        if (equals > 0)
            result.insert(piece.left(equals), piece.mid(equals + 1));
    }
    return result;
}

// Keeps the order of the lines. The end of the prefix matters: "SCORELOOM_SYNC " with its blank
// leaves out the lines tagged SCORELOOM_SYNC_BUFFER and SCORELOOM_SYNC_DROPPED.
QList<QByteArray> linesStartingWith(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    QList<QByteArray> found;
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

// The result is compared as text, so the three decimals have to match the written line: 10 frames
// at 48 kHz give "0.208".
QByteArray milliseconds(std::int64_t frames, double rate)
{
    return QByteArray::number(double(frames) / rate * 1000, 'f', 3);
}

// A host with diagnostics as the variable says, an instrument loaded and a
// few periods rendered, ready for a synchronised start.
struct Start {
    Start(const QString &uri, double rate, std::uint32_t period)
        : fixture(rate, period)
        , rate(rate)
    {
        // A constructor cannot end the test through QCOMPARE, so the error is kept and each test
        // compares it with an empty string before going on.
        loadError = fixture.load(uri);
        fixture.render(3);
        // Counts from the frames rendered so far, so begin() has to follow with no rendering in
        // between, or frameOf() would be off by those frames. At 48 kHz with 256-frame periods
        // this is 768 + 3840 = 4608.
        anchorFrame = fixture.framesRendered() + std::llround(lead * rate);
    }

    // False means that begin() gave something other than a transport; the member then keeps its
    // default value, so callers check the result before they use it.
    bool begin(const TransportStart::Request &request)
    {
        const auto started = TransportStart::begin(fixture.host, silentSourceWithImpulseClick(rate), request);
        if (!std::holds_alternative<AUInstrumentHost::Transport>(started))
            return false;
        transport = std::get<AUInstrumentHost::Transport>(started);
        return true;
    }

    // Where a source time after the start sounds on the graph's sample counter.
    std::int64_t frameOf(double time) const
    {
        // Time and start are each rounded to a frame before the subtraction. At 48 kHz the first
        // beat is 60000 - 52978 = 7022 frames after the anchor and the first note 64800 - 52978 =
        // 11822.
        return anchorFrame + std::llround(time * rate) - std::llround(startAt * rate);
    }

    // Renders past both first onsets.
    void renderPastTheOnsets() { fixture.render(int(std::ceil((lead + 0.5) * rate / fixture.backend->periodFrames()))); }

    OfflineHost fixture;
    double rate;
    QString loadError;
    std::int64_t anchorFrame = 0;
    AUInstrumentHost::Transport transport;
};

// One hand-written record for the taps. Frames count from the buffer's own start, so {20, 0.3f} in
// a buffer at 1000 is sample 1020.
struct TapBuffer {
    std::int64_t sampleTime = 0;
    QList<std::pair<int, float>> samples; // frame, value; every other frame is silent
};
using TapBuffers = QList<TapBuffer>;

} // namespace

// Lets a QTest column carry the list. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(TapBuffers)

// At each synchronised start the host measures where the first note and the
// first click appear in their mixers' output against where they were placed,
// and writes tagged lines to standard error, only when SCORELOOM_SYNC_DIAGNOSTICS
// is "1". The render thread only fills the taps' ring.
class SyncDiagnosticsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OfflineHost::useTestBundles(); }
    // QTest calls this after each data row, failed ones included, so a value set by one row does
    // not reach the next. The "absent" row relies on that.
    void cleanup() { qunsetenv("SCORELOOM_SYNC_DIAGNOSTICS"); }

    void aStartMeasuresBothOnsetsAgainstTheirTargets_data();
    void aStartMeasuresBothOnsetsAgainstTheirTargets();
    void whatHasNoTargetOrNoSoundIsNotMeasured_data();
    void whatHasNoTargetOrNoSoundIsNotMeasured();
    void offUnlessTheVariableIsExactlyOne_data();
    void offUnlessTheVariableIsExactlyOne();
    void aFullRingDropsRecordsAndSaysSo();
    void theOnsetSearchStartsAtTheTarget_data();
    void theOnsetSearchStartsAtTheTarget();
    void hostTimeToSampleTime_data();
    void hostTimeToSampleTime();
};

void SyncDiagnosticsTest::aStartMeasuresBothOnsetsAgainstTheirTargets_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("period");
    // True where the sound must begin on the target frame itself; otherwise one period of
    // deviation is accepted, which for the piano row is 512 frames or 10.667 ms.
    QTest::addColumn<bool>("instrumentIsExact");

    QTest::newRow("impulse, 44.1 kHz, 256-frame periods") << QString(OfflineHost::impulseURI) << 44100.0 << 256 << true;
    QTest::newRow("impulse, 48 kHz, 1024-frame periods") << QString(OfflineHost::impulseURI) << 48000.0 << 1024 << true;
    QTest::newRow("mda Piano, 48 kHz, 512-frame periods") << QString(OfflineHost::pianoURI) << 48000.0 << 512 << false;
}

void SyncDiagnosticsTest::aStartMeasuresBothOnsetsAgainstTheirTargets()
{
    QFETCH(QString, uri);
    QFETCH(double, rate);
    QFETCH(int, period);
    QFETCH(bool, instrumentIsExact);

    qputenv("SCORELOOM_SYNC_DIAGNOSTICS", "1");
    // Declared ahead of the host, so it is in place before the host can write a line and is
    // destroyed after it.
    const StandardErrorCapture capture;
    Start start(uri, rate, std::uint32_t(period));
    QCOMPARE(start.loadError, QString());
    // Read before begin(), since the buffer lines are expected to start with the first cycle
    // rendered after it. With three 256-frame periods behind it this is sample 768, and the eight
    // lines then stand at 768, 1024 and so on up to 2560.
    const std::int64_t firstTappedSample = start.fixture.framesRendered();
    QVERIFY(start.begin(synchronizedRequest(notesAfterBeats(), beatTimes(), true)));
    // Covers 0.58 s, rounded up to whole periods: 27840 frames at 48 kHz make 28 periods of 1024.
    // The later onset, the note's, is due about 0.326 s after begin().
    start.renderPastTheOnsets();
    // This line needs both onsets, so waiting for it also waits for them. QTRY runs the event loop
    // between its attempts, which gives the reader its turn.
    QTRY_VERIFY(!linesStartingWith(capture.lines(), "SCORELOOM_SYNC instrument_minus_click_ms=").isEmpty());

    const QList<QByteArray> lines = capture.lines();
    const QByteArray rateText = QByteArray::number(rate, 'f', 1);
    QCOMPARE(lines.first(), "SCORELOOM_SYNC anchor_host=" + QByteArray::number(start.transport.anchorHostTime)
                                + " rates=click=" + rateText + ",instrument=" + rateText + " au_latency_ms=0.000");

    // Eight buffer lines a mixer, in 256-frame pieces from the first tapped cycle.
    for (const QByteArray label : {"instrument", "click"}) {
        // Eight pieces span 2048 frames, less than the lead of 3528 frames at 44.1 kHz or 3840 at
        // 48 kHz. That is why a peak of zero is expected in each of them. A shorter lead could
        // break this check.
        const QList<QByteArray> buffers = linesStartingWith(lines, "SCORELOOM_SYNC_BUFFER " + label + " ");
        QCOMPARE(buffers.size(), 8);
        for (int index = 0; index < 8; ++index) {
            const auto piece = fields(buffers[index]);
            QCOMPARE(piece.value("index").toInt(), index);
            QCOMPARE(piece.value("sample").toLongLong(), firstTappedSample + 256 * index);
            QCOMPARE(piece.value("frames"), QByteArray("256"));
            QCOMPARE(piece.value("max"), QByteArray("0.000000")); // all before the anchor
        }
    }

    std::int64_t residual[2] = {};
    const std::pair<QByteArray, std::int64_t> expected[] = {{"instrument", start.frameOf(firstNote)},
                                                            {"click", start.frameOf(firstBeat)}};
    for (int which = 0; which < 2; ++which) {
        const auto &[label, target] = expected[which];
        // The blank after the label keeps "instrument" from also matching the
        // instrument_minus_click_ms line.
        const QList<QByteArray> onsets = linesStartingWith(lines, "SCORELOOM_SYNC " + label + " ");
        QCOMPARE(onsets.size(), 1);
        const auto piece = fields(onsets.first());
        QCOMPARE(piece.value("target").toLongLong(), target);
        residual[which] = piece.value("onset").toLongLong() - target;
        QCOMPARE(piece.value("residual_frames").toLongLong(), residual[which]);
        QCOMPARE(piece.value("residual_ms"), milliseconds(residual[which], rate));
        // The loose bound applies to all rows; the exact checks after the loop narrow it for the
        // click and the impulse instrument.
        QVERIFY2(std::abs(residual[which]) <= period, onsets.first().constData());
    }
    QCOMPARE(residual[1], std::int64_t(0)); // the click buffer starts with its impulse
    if (instrumentIsExact)
        QCOMPARE(residual[0], std::int64_t(0));
    // Compares residuals, not onsets. The note is meant to sound 0.1 s after the beat, and that
    // distance drops out, so two exact onsets give "0.000".
    QCOMPARE(linesStartingWith(lines, "SCORELOOM_SYNC instrument_minus_click_ms="),
             QList<QByteArray>{"SCORELOOM_SYNC instrument_minus_click_ms="
                               + QByteArray::number(double(residual[0] - residual[1]) / rate * 1000, 'f', 3)});
}

void SyncDiagnosticsTest::whatHasNoTargetOrNoSoundIsNotMeasured_data()
{
    QTest::addColumn<QList<MIDINotePreview>>("notes");
    QTest::addColumn<QList<double>>("beats");
    QTest::addColumn<bool>("metronome");
    // A mixer is named here when it has a target, even if it stays silent, while the last column
    // names those whose onset was found.
    QTest::addColumn<QByteArray>("rates");
    QTest::addColumn<QList<QByteArray>>("measured");

    // The second note ends exactly at startAt, which fixes the boundary: a note ending on the
    // start has no target.
    QTest::newRow("every note ends before the start")
        << QList<MIDINotePreview>{MIDINotePreview::make(0.35, 0.45, 60, 127),
                                  MIDINotePreview::make(startAt - 0.2, startAt, 62, 127)}
        << beatTimes() << true << QByteArray("click=48000.0") << QList<QByteArray>{"click"};
    QTest::newRow("no beat at or after the start")
        << notesAfterBeats() << QList<double>{0.25, 0.75} << true << QByteArray("instrument=48000.0")
        << QList<QByteArray>{"instrument"};
    // The beat still gives the click a target, so its rate is listed, but no sample gets loud
    // enough for an onset line.
    QTest::newRow("the click is silent")
        << notesAfterBeats() << beatTimes() << false << QByteArray("click=48000.0,instrument=48000.0")
        << QList<QByteArray>{"instrument"};
    QTest::newRow("nothing to measure") << QList<MIDINotePreview>{} << QList<double>{} << true << QByteArray()
                                        << QList<QByteArray>{};
}

void SyncDiagnosticsTest::whatHasNoTargetOrNoSoundIsNotMeasured()
{
    QFETCH(QList<MIDINotePreview>, notes);
    QFETCH(QList<double>, beats);
    QFETCH(bool, metronome);
    QFETCH(QByteArray, rates);
    QFETCH(QList<QByteArray>, measured);

    qputenv("SCORELOOM_SYNC_DIAGNOSTICS", "1");
    const StandardErrorCapture capture;
    Start start(OfflineHost::impulseURI, 48000, 256);
    QCOMPARE(start.loadError, QString());
    QVERIFY(start.begin(synchronizedRequest(notes, beats, metronome)));
    start.renderPastTheOnsets();
    // The difference line used for waiting elsewhere must not come in these rows, so the wait is
    // for the buffer lines: eight for each of the two mixers, written even when nothing has a
    // target.
    QTRY_COMPARE(linesStartingWith(capture.lines(), "SCORELOOM_SYNC_BUFFER ").size(), 16);

    const QList<QByteArray> lines = capture.lines();
    QCOMPARE(fields(lines.first()).value("rates"), rates);
    QList<QByteArray> found;
    // Lines about a found onset are the ones with a target field, and their second word is the
    // mixer's label.
    for (const QByteArray &line : lines) {
        if (line.contains(" target="))
            found.append(line.split(' ').at(1));
    }
    QCOMPARE(found, measured);
    QVERIFY(linesStartingWith(lines, "SCORELOOM_SYNC instrument_minus_click_ms=").isEmpty());
}

void SyncDiagnosticsTest::offUnlessTheVariableIsExactlyOne_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("enabled");

    // Differs from the next row in that the variable does not exist at all. The rows "01" and "1 "
    // show that the value is compared as text and not read as a number.
    QTest::newRow("absent") << false << QByteArray() << false;
    QTest::newRow("empty") << true << QByteArray() << false;
    QTest::newRow("0") << true << QByteArray("0") << false;
    QTest::newRow("leading zero") << true << QByteArray("01") << false;
    QTest::newRow("trailing blank") << true << QByteArray("1 ") << false;
    QTest::newRow("true") << true << QByteArray("true") << false;
    QTest::newRow("1") << true << QByteArray("1") << true;
}

void SyncDiagnosticsTest::offUnlessTheVariableIsExactlyOne()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, enabled);

    if (set)
        qputenv("SCORELOOM_SYNC_DIAGNOSTICS", value);
    const StandardErrorCapture capture;
    Start start(OfflineHost::impulseURI, 48000, 256);
    QCOMPARE(start.loadError, QString());
    QVERIFY(start.begin(synchronizedRequest(notesAfterBeats(), beatTimes(), true)));
    start.renderPastTheOnsets();
    // Most rows expect silence, which cannot be polled for, so a fixed time of three read
    // intervals passes before the checks.
    QTest::qWait(3 * SyncDiagnostics::readInterval);

    QCOMPARE(start.fixture.host.diagnosticsEnabled(), enabled);
    // Off, the graph never gets taps, so the render path only tests a pointer.
    QCOMPARE(start.fixture.host.engine().graph().mixerTaps() != nullptr, enabled);
    QCOMPARE(capture.lines().isEmpty(), !enabled);
}

void SyncDiagnosticsTest::aFullRingDropsRecordsAndSaysSo()
{
    qputenv("SCORELOOM_SYNC_DIAGNOSTICS", "1");
    const StandardErrorCapture capture;
    Start start(OfflineHost::impulseURI, 48000, 256);
    QCOMPARE(start.loadError, QString());
    QVERIFY(start.begin(synchronizedRequest(notesAfterBeats(), beatTimes(), true)));

    // Two records a period, and no reader runs while the test renders.
    const int periods = int(MixerTaps::capacity) / 2 + 100;
    // That makes capacity + 200 records for a ring that holds capacity, so 200 find no room. The
    // period must stay at 256 frames: a longer one would be cut into more records and change the
    // count.
    start.fixture.render(periods);
    QTRY_COMPARE(linesStartingWith(capture.lines(), "SCORELOOM_SYNC_DROPPED ").size(), 1);

    const QList<QByteArray> lines = capture.lines();
    QCOMPARE(linesStartingWith(lines, "SCORELOOM_SYNC_DROPPED "), QList<QByteArray>{"SCORELOOM_SYNC_DROPPED buffers=200"});
    // The records that fitted were all read: the onsets lie in the first of them.
    QCOMPARE(linesStartingWith(lines, "SCORELOOM_SYNC_BUFFER ").size(), 16);
    QCOMPARE(linesStartingWith(lines, "SCORELOOM_SYNC instrument_minus_click_ms=").size(), 1);

    // Once drained, the ring takes records again.
    start.fixture.render(1);
    // The two new records fit, so no second line about dropped buffers may follow. As nothing is
    // due to appear, the test waits a fixed time and counts again.
    QTest::qWait(3 * SyncDiagnostics::readInterval);
    QCOMPARE(linesStartingWith(capture.lines(), "SCORELOOM_SYNC_DROPPED ").size(), 1);
}

void SyncDiagnosticsTest::theOnsetSearchStartsAtTheTarget_data()
{
    QTest::addColumn<std::int64_t>("target");
    QTest::addColumn<TapBuffers>("buffers");
    QTest::addColumn<std::int64_t>("onset"); // -1: none

    // Sample 1005 is louder but lies before the target 1010. The search takes sample 1020, a
    // residual of 10 frames.
    QTest::newRow("louder frames before the target are passed over")
        << std::int64_t(1010) << TapBuffers{{1000, {{5, 1.0f}, {20, 0.3f}}}} << std::int64_t(1020);
    QTest::newRow("a target before the buffer is searched from its first frame")
        << std::int64_t(900) << TapBuffers{{1000, {{5, 0.3f}}}} << std::int64_t(1005);
    // Target 1300 is frame 44 of the second buffer, so the loud sample 1005 is ignored and frame
    // 100 gives 1256 + 100 = 1356.
    QTest::newRow("a target beyond the buffer waits for the next one")
        << std::int64_t(1300) << TapBuffers{{1000, {{5, 1.0f}}}, {1256, {{100, 1.0f}}}} << std::int64_t(1356);
    // Pins the threshold from both sides: 0.0019 is too quiet, 0.002 already counts. The onset is
    // 1256 + 7 = 1263.
    QTest::newRow("a quiet buffer gives no onset, the next one does")
        << std::int64_t(1000) << TapBuffers{{1000, {{3, 0.0019f}}}, {1256, {{7, 0.002f}}}} << std::int64_t(1263);
    QTest::newRow("a negative sample counts by its magnitude")
        << std::int64_t(1000) << TapBuffers{{1000, {{9, -0.5f}}}} << std::int64_t(1009);
    QTest::newRow("only the first onset counts")
        << std::int64_t(1000) << TapBuffers{{1000, {{9, 0.5f}}}, {1256, {{0, 0.5f}}}} << std::int64_t(1009);
    QTest::newRow("nothing loud enough") << std::int64_t(1000) << TapBuffers{{1000, {{3, 0.0019f}}}} << std::int64_t(-1);
}

void SyncDiagnosticsTest::theOnsetSearchStartsAtTheTarget()
{
    QFETCH(std::int64_t, target);
    QFETCH(TapBuffers, buffers);
    QFETCH(std::int64_t, onset);

    const StandardErrorCapture capture;
    SyncDiagnostics diagnostics;
    diagnostics.configure({{{QStringLiteral("click"), target}}, {{QStringLiteral("click"), 48000.0}}}, 1, 0);
    for (const TapBuffer &buffer : buffers) {
        // Lives for one pass of the loop, while drain() reads after the loop, so the taps have to
        // hold copies of the samples and not these pointers.
        std::vector<float> samples(MixerTaps::recordFrames, 0.0f);
        for (const auto &[frame, value] : buffer.samples)
            samples[std::size_t(frame)] = value;
        diagnostics.taps().capture(MixerTaps::Mixer::click,
                                   RenderCycle{buffer.sampleTime, 0, MixerTaps::recordFrames, 48000, 0}, 1.0f,
                                   samples.data(), samples.data());
    }
    // Called directly instead of waiting for the reader, so the lines can be checked at once.
    diagnostics.drain();

    const QList<QByteArray> onsets = linesStartingWith(capture.lines(), "SCORELOOM_SYNC click ");
    if (onset < 0) {
        QCOMPARE(onsets, QList<QByteArray>{});
        return;
    }
    // Comparing with a list of one entry also proves that a later loud buffer adds no second onset
    // line.
    QCOMPARE(onsets, QList<QByteArray>{"SCORELOOM_SYNC click target=" + QByteArray::number(target) + " onset="
                                       + QByteArray::number(onset) + " residual_frames="
                                       + QByteArray::number(onset - target)
                                       + " residual_ms=" + milliseconds(onset - target, 48000)});
}

void SyncDiagnosticsTest::hostTimeToSampleTime_data()
{
    QTest::addColumn<std::uint64_t>("hostTime");
    QTest::addColumn<double>("rate");
    QTest::addColumn<std::int64_t>("sampleTime");

    // The reference cycle starts at host time 1 s on sample 1000.
    QTest::newRow("at the reference") << std::uint64_t(1'000'000'000) << 48000.0 << std::int64_t(1000);
    QTest::newRow("1 ms after") << std::uint64_t(1'001'000'000) << 48000.0 << std::int64_t(1048);
    // Host times are unsigned, so a time before the reference needs a signed difference; a plain
    // subtraction would wrap round. Here -1 ms is -48 frames, hence 952.
    QTest::newRow("1 ms before") << std::uint64_t(999'000'000) << 48000.0 << std::int64_t(952);
    // 1.5 ms at 1000 Hz is 1.5 frames and counts as 2. The next row mirrors it: -1.5 counts as -2,
    // so halves round away from the reference.
    QTest::newRow("half a frame after rounds up") << std::uint64_t(1'001'500'000) << 1000.0 << std::int64_t(1002);
    QTest::newRow("half a frame before rounds down") << std::uint64_t(998'500'000) << 1000.0 << std::int64_t(998);
}

void SyncDiagnosticsTest::hostTimeToSampleTime()
{
    QFETCH(std::uint64_t, hostTime);
    QFETCH(double, rate);
    QFETCH(std::int64_t, sampleTime);

    QCOMPARE(SyncDiagnostics::sampleTime(hostTime, RenderCycle{1000, 1'000'000'000, 256, rate, 0}), sampleTime);
}

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// after it.
QTEST_MAIN(SyncDiagnosticsTest)
#include "tst_syncdiagnostics.moc"
