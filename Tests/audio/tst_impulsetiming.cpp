#include "OfflineHost.h"

#include <QTest>
#include <cmath>

using Offsets = QList<double>;
Q_DECLARE_METATYPE(Offsets)

// A note scheduled at source time t sounds at frame round(t · rate) after the
// frame where the schedule's start time sounds, whatever the rate, the period
// and the instrument's latency, and through a live update.
class ImpulseTiming : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { OfflineHost::useTestBundles(); }

    void previewNotesSoundAtTheirFrames_data();
    void previewNotesSoundAtTheirFrames();
    void liveUpdateKeepsTheAudioTimeline_data();
    void liveUpdateKeepsTheAudioTimeline();
};

namespace {

// Notes at `frames / rate` seconds (fractions of a frame included).
QList<MIDINotePreview> notesAt(const Offsets &frames, double rate)
{
    QList<MIDINotePreview> notes;
    for (double frame : frames)
        notes.append(MIDINotePreview::make(frame / rate, frame / rate + 0.01, 40 + int(notes.size()), 127));
    return notes;
}

std::vector<std::int64_t> expectedFrames(const Offsets &frames, std::int64_t anchorFrame)
{
    std::vector<std::int64_t> expected;
    for (double frame : frames)
        expected.push_back(anchorFrame + std::llround(frame));
    return expected;
}

} // namespace

void ImpulseTiming::previewNotesSoundAtTheirFrames_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("latencyFrames");
    QTest::addColumn<Offsets>("frames");

    // With a 256-frame period and the 0.05 s lead the schedule starts 2,205
    // (44.1 kHz) or 2,400 (48 kHz) frames after the first period, so these
    // offsets land on both sides of period boundaries.
    const Offsets across44{0, 98.4, 99, 99.6, 354, 355, 1000.2, 44100};
    const Offsets across48{0, 111.6, 113, 114.4, 367, 368.49, 48000};
    QTest::newRow("44.1 kHz, 256") << 44100.0 << 256 << 0 << across44;
    QTest::newRow("48 kHz, 256") << 48000.0 << 256 << 0 << across48;
    QTest::newRow("48 kHz, 64") << 48000.0 << 64 << 0 << across48;
    QTest::newRow("44.1 kHz, 1024") << 44100.0 << 1024 << 0 << across44;
    QTest::newRow("48 kHz, 256, 0.1 s latency") << 48000.0 << 256 << 4800 << across48;
}

void ImpulseTiming::previewNotesSoundAtTheirFrames()
{
    QFETCH(double, rate);
    QFETCH(int, period);
    QFETCH(int, latencyFrames);
    QFETCH(Offsets, frames);

    OfflineHost fixture(rate, static_cast<std::uint32_t>(period));
    QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
    fixture.instrument()->setControlValue(*fixture.instrument()->portWithSymbol("latency_frames"), latencyFrames);
    fixture.render(1);
    QCOMPARE(fixture.host.unitLatency(), latencyFrames / rate);

    QCOMPARE(fixture.host.startPreview(0, notesAt(frames, rate), {}, 0), std::nullopt);
    const double lead = std::max(0.05, latencyFrames / rate + 0.02);
    const std::int64_t anchorFrame = fixture.framesRendered() + std::llround(lead * rate);
    fixture.render(static_cast<int>((anchorFrame + 1.2 * rate) / period) + 2);

    QCOMPARE(fixture.impulses(), expectedFrames(frames, anchorFrame));
}

void ImpulseTiming::liveUpdateKeepsTheAudioTimeline_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("period");
    QTest::newRow("44.1 kHz, 256") << 44100.0 << 256;
    QTest::newRow("48 kHz, 512") << 48000.0 << 512;
}

void ImpulseTiming::liveUpdateKeepsTheAudioTimeline()
{
    QFETCH(double, rate);
    QFETCH(int, period);

    OfflineHost fixture(rate, static_cast<std::uint32_t>(period));
    QCOMPARE(fixture.load(OfflineHost::impulseURI), QString());
    fixture.render(1);

    // Transport from source time 2 s; its anchor sounds 0.08 s from now.
    const std::optional<AUInstrumentHost::RenderClockReading> clock = fixture.host.waitForRenderClock();
    QVERIFY(clock);
    const double startTime = 2.0;
    const double lead = fixture.host.synchronizedStartLead();
    QCOMPARE(lead, 0.08);
    fixture.host.prepareSynchronizedStart();
    const std::uint64_t anchor = clock->hostTime + HostTime::fromSeconds(lead);
    const std::int64_t anchorFrame = fixture.framesRendered() + std::llround(lead * rate);
    const Offsets frames{0.2 * rate + 0.3, 0.5 * rate + 17, 0.9 * rate};
    QList<MIDINotePreview> notes = notesAt(frames, rate);
    for (MIDINotePreview &note : notes) {
        note.start += startTime;
        note.end += startTime;
    }
    fixture.host.publishSynchronizedStart({startTime, std::nullopt, anchor, clock->sampleRate}, notes, {});
    QVERIFY(fixture.host.isTransportPlaying());

    // An edit while the transport runs, between periods that do not align
    // with the lead: the remaining notes still sound on the audio's frames.
    fixture.render(static_cast<int>(0.1 * rate / period) + 3);
    const std::uint64_t generation = fixture.host.scheduleGeneration();
    fixture.host.updateSynchronizedMIDI(notes, {});
    QVERIFY(fixture.host.scheduleGeneration() > generation);
    fixture.render(static_cast<int>(1.2 * rate / period));

    QCOMPARE(fixture.impulses(), expectedFrames(frames, anchorFrame));
    const std::optional<double> stoppedAt = fixture.host.stopSynchronizedTransport();
    QVERIFY(stoppedAt);
    QVERIFY(std::fabs(*stoppedAt - (startTime + double(fixture.framesRendered() - anchorFrame) / rate)) < 1e-6);
    QVERIFY(!fixture.host.isTransportPlaying());
}

QTEST_MAIN(ImpulseTiming)
#include "tst_impulsetiming.moc"
