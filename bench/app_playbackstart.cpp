#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "audio/AUInstrumentHost.h"
#include "platform/OfflineAudioBackend.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

constexpr double deviceRate = 48000;
constexpr std::uint32_t periodFrames = 512;

// A 10-minute 44.1 kHz mono 16-bit WAV of a quiet tone.
QString writeTenMinuteSource(const QTemporaryDir &directory)
{
    const int rate = 44100;
    const std::int64_t frames = std::int64_t(600) * rate;
    QByteArray data(frames * 2, Qt::Uninitialized);
    for (std::int64_t i = 0; i < frames; ++i)
        qToLittleEndian(qint16(3000 * std::sin(i * 0.03)), data.data() + 2 * i);
    QByteArray header("RIFF");
    const auto u32 = [&](quint32 v) { char b[4]; qToLittleEndian(v, b); header.append(b, 4); };
    const auto u16 = [&](quint16 v) { char b[2]; qToLittleEndian(v, b); header.append(b, 2); };
    u32(36 + data.size());
    header.append("WAVEfmt ");
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    header.append("data");
    u32(data.size());
    const QString path = directory.filePath(QStringLiteral("ten-minutes.wav"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(header + data);
    return path;
}

// Play pressed on a 10-minute source with beats every 0.5 s, the click on and
// the decoded audio kept from an earlier start: the time until the first
// frame of the source sounds is the start's main-thread time plus the plain
// path's lead of two periods (21.3 ms at 512 frames, 48 kHz).
void PlaybackStartOnTenMinuteSource(benchmark::State &state)
{
    QTemporaryDir directory;
    SCORELOOMAppDelegate controller;
    OfflineAudioBackend *backend = nullptr;
    controller.makeAudioBackend = [&] {
        auto made = std::make_unique<OfflineAudioBackend>(deviceRate, periodFrames);
        backend = made.get();
        return made;
    };
    controller.applicationDidFinishLaunching();
    AnalysisSnapshot snapshot;
    snapshot.duration = 600;
    snapshot.sampleRate = 44100;
    for (int i = 0; i < 1200; ++i)
        snapshot.beats.append(0.5 * i);
    snapshot.peaks = QList<double>(4000, 0.2);
    controller.waveform->setSnapshot(snapshot);
    controller.sourceURL = QUrl::fromLocalFile(writeTenMinuteSource(directory));
    controller.metronomeEnabled = true;
    controller.auInstrumentHost().engine().start();
    backend->renderPeriod();

    const auto cold = std::chrono::steady_clock::now();
    controller.playPreview();
    state.counters["cold_start_ms"]
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cold).count();
    controller.stopPlayback();

    const double lead = 2.0 * periodFrames / deviceRate;
    for (auto _ : state) {
        controller.waveform->setPlayhead(300);
        const auto start = std::chrono::steady_clock::now();
        controller.playPreview();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds + lead);
        if (!controller.isPlaybackActive())
            state.SkipWithError("playback did not start");
        controller.stopPlayback();
        backend->renderPeriod();
    }
    state.counters["lead_ms"] = lead * 1000;
}

} // namespace

BENCHMARK(PlaybackStartOnTenMinuteSource)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    configureApplication(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
