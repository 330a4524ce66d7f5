/*
 * Times how long the audio host takes to render one period under a heavy load, with the offline
 * backend standing in for a sound device. The main function sets up Qt and the benchmark library.
 * The benchmark then waits for the piano to load, fills source, click and note data, and starts
 * them all from one host-time anchor. Each timed iteration pulls a single period, and the
 * transport is restarted with the clock paused before the passage can run out.
 */
#include "audio/AUInstrumentHost.h"
#include "audio/InstrumentCatalogue.h"
#include "platform/HostTime.h"
#include "platform/OfflineAudioBackend.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// One 256-frame period at 48 kHz with the source player, mda Piano playing a
// dense chord passage (eight-note chords every 125 ms, sustain down) and the
// click on every beat. The figure to compare is the time per period against
// the period's own 5.33 ms.
void RenderPeriodWithPianoSourceAndClick(benchmark::State &state)
{
    constexpr double rate = 48000;
    constexpr std::uint32_t period = 256;
    // The host takes ownership through the unique_ptr below. This raw pointer is kept to pull
    // periods by hand and is valid only while the host lives.
    auto *backend = new OfflineAudioBackend(rate, period);
    AUInstrumentHost host{std::unique_ptr<AudioBackend>(backend)};
    std::optional<InstrumentComponent> piano;
    for (const InstrumentComponent &component : InstrumentCatalogue::availableComponents()) {
        if (component.uri == "http://drobilla.net/plugins/mda/Piano")
            piano = component;
    }
    if (!piano) {
        state.SkipWithError("mda Piano is not installed");
        return;
    }
    // Loading reports through a callback, so events are pumped until it has set the flag.
    bool loaded = false;
    host.load(*piano, std::nullopt, [&](AUInstrumentHost::LoadResult) { loaded = true; });
    while (!loaded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    backend->renderPeriod();

    const double seconds = 30;
    auto source = std::make_shared<PCMBuffer>();
    source->sampleRate = rate;
    source->channels.assign(2, std::vector<float>(static_cast<std::size_t>(seconds * rate)));
    for (std::size_t i = 0; i < source->channels[0].size(); ++i)
        source->channels[0][i] = source->channels[1][i] = 0.2f * std::sin(i * 0.05f);
    auto click = std::make_shared<PCMBuffer>();
    click->sampleRate = rate;
    click->channels.assign(1, std::vector<float>(2400, 0.5f));

    QList<MIDINotePreview> notes;
    // 240 chords of eight notes. Each note lasts 0.4 s while chords come 0.125 s apart, so up to
    // four chords, 32 notes, overlap. Pitches stay within 36 to 95: chord 1, voice 2 gives 36 + 19
    // = 55.
    for (int chord = 0; chord < seconds * 8; ++chord) {
        for (int voice = 0; voice < 8; ++voice)
            notes.append(MIDINotePreview::make(chord * 0.125, chord * 0.125 + 0.4, 36 + (chord * 5 + voice * 7) % 60,
                                               60 + voice * 8));
    }
    const std::uint64_t now = host.waitForRenderClock()->hostTime;
    // The start lies 80 ms ahead, which is 15 periods, so everything is scheduled before its first
    // frame is due.
    const std::uint64_t anchor = now + HostTime::fromSeconds(0.08);
    host.sourcePlayer().play({{source, 0, source->frames(), anchor}});
    std::vector<ScheduledBufferPlayer::Segment> clicks;
    for (int beat = 0; beat < seconds * 2; ++beat)
        clicks.push_back({click, 0, click->frames(), anchor + HostTime::fromSeconds(beat * 0.5)});
    host.clickPlayer().play(std::move(clicks));
    host.publishSynchronizedStart({0, seconds, anchor, rate}, notes, {{"P", 0, 127}});

    std::int64_t periods = 0;
    // 30 s make 5625 periods; stopping at 5624 keeps every timed period inside the passage.
    const auto periodsInPassage = static_cast<std::int64_t>(seconds * rate / period) - 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(backend->renderPeriod());
        if (++periods == periodsInPassage) {
            state.PauseTiming();
            host.stopSynchronizedTransport();
            host.engine().stop();
            host.engine().start();
            backend->renderPeriod();
            // The clock is read afresh after the restart, as the old anchor is by now about 30 s
            // in the past.
            const std::uint64_t restart = host.waitForRenderClock()->hostTime + HostTime::fromSeconds(0.08);
            host.sourcePlayer().play({{source, 0, source->frames(), restart}});
            host.publishSynchronizedStart({0, seconds, restart, rate}, notes, {{"P", 0, 127}});
            periods = 0;
            state.ResumeTiming();
        }
    }
    state.counters["period_ms"] = period / rate * 1000;
}
BENCHMARK(RenderPeriodWithPianoSourceAndClick)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

int main(int argc, char **argv)
{
    // The wait for the piano processes Qt events, which needs an application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
