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
#include <thread>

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

constexpr double lead = 2.0 * periodFrames / deviceRate;

// A launched controller on the offline device holding the analysis of a
// 10-minute source with beats every 0.5 s and the click on. The instrument
// host is not made: opening audio leaves the device alone.
struct OpenedSource {
    QTemporaryDir directory;
    SCORELOOMAppDelegate controller;
    OfflineAudioBackend *backend = nullptr;
    QUrl source;

    OpenedSource()
    {
        controller.makeAudioBackend = [this] {
            auto made = std::make_unique<OfflineAudioBackend>(deviceRate, periodFrames);
            backend = made.get();
            return made;
        };
        controller.applicationDidFinishLaunching();
        source = QUrl::fromLocalFile(writeTenMinuteSource(directory));
        controller.metronomeEnabled = true;
    }

    // What an analysis does to the audio for playback: the decode starts with
    // the analysis, which lasts `analysisSeconds`, and its result is applied.
    void open(double analysisSeconds)
    {
        controller.decodePlaybackAudioAhead(source);
        std::this_thread::sleep_for(std::chrono::duration<double>(analysisSeconds));
        AnalysisSnapshot snapshot;
        snapshot.duration = 600;
        snapshot.sampleRate = 44100;
        for (int i = 0; i < 1200; ++i)
            snapshot.beats.append(0.5 * i);
        snapshot.peaks = QList<double>(4000, 0.2);
        controller.waveform->setSnapshot(snapshot);
        controller.sourceURL = source;
        controller.playbackAudioChanged();
    }

    // Play's main-thread time plus the plain path's lead of two periods
    // (21.3 ms at 512 frames, 48 kHz) until the first frame sounds. The
    // offline device runs from before the first Play, as a device does once
    // opened.
    double playToFirstSound()
    {
        if (!backend) {
            controller.auInstrumentHost().engine().start();
            backend->renderPeriod();
        }
        const auto start = std::chrono::steady_clock::now();
        controller.playPreview();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return controller.isPlaybackActive() ? seconds + lead : -1;
    }
};

// Play pressed on a 10-minute source, the first time after it was opened and
// then again: the time until the first frame of the source sounds. The first
// Play comes once an analysis of 3 s has finished (an analysis of 10 minutes
// takes longer), and, as the worst case, at once after the decode began.
void PlaybackStartOnTenMinuteSource(benchmark::State &state)
{
    OpenedSource opened;
    opened.open(3);
    const double first = opened.playToFirstSound();
    state.counters["first_play_ms"] = first * 1000;
    opened.controller.stopPlayback();
    opened.backend->renderPeriod();

    for (auto _ : state) {
        opened.controller.waveform->setPlayhead(300);
        const double seconds = opened.playToFirstSound();
        if (seconds < 0 || first < 0)
            state.SkipWithError("playback did not start");
        state.SetIterationTime(seconds);
        opened.controller.stopPlayback();
        opened.backend->renderPeriod();
    }

    OpenedSource hurried;
    hurried.open(0);
    state.counters["first_play_during_decode_ms"] = hurried.playToFirstSound() * 1000;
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
