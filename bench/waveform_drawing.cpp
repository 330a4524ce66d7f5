#include "WidgetBenchmarkMain.h"
#include "../Tests/waveform/SyntheticAnalysis.h"
#include "waveform/PeakPyramid.h"
#include "waveform/WaveformView.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// Ten minutes at 200 peaks per second with 1,500 beats, in a 1920 x 400 view.
const AnalysisSnapshot &tenMinutes()
{
    static const AnalysisSnapshot snapshot = syntheticAnalysis(600, 200, 150);
    return snapshot;
}

struct Stage {
    WaveformView view;
    QImage frame{1920, 400, QImage::Format_ARGB32_Premultiplied};

    explicit Stage(double zoom)
    {
        view.resize(1920, 400);
        view.setSnapshot(tenMinutes());
        view.setTrimStart(12);
        view.setTrimEnd(590);
        view.setPlayhead(300);
        view.setZoom(zoom);
        view.setSelectedBeatIndices({750});
    }
    void paint() { view.render(&frame); }
};

// Every frame repaints every layer: the gain toggles by a hair, which the view
// counts as a change of the waveform.
void fullRepaint(benchmark::State &state, double zoom)
{
    Stage stage(zoom);
    bool toggle = false;
    for (auto _ : state) {
        stage.view.setVerticalGain(toggle ? 1.0 : 1.0001);
        toggle = !toggle;
        stage.paint();
        benchmark::DoNotOptimize(stage.frame.constBits());
    }
}

void FullRepaintZoomedOut(benchmark::State &state) { fullRepaint(state, 1); }

void FullRepaintZoomedIn(benchmark::State &state) { fullRepaint(state, 16); }
void FullRepaintZoomedFullyIn(benchmark::State &state) { fullRepaint(state, 2400); }

// Centred playback follow at zoom 16: the view scrolls on every frame.
void ScrollingPlaybackFrame(benchmark::State &state)
{
    Stage stage(16);
    stage.view.setPlaybackFollowMode(WaveformView::PlaybackFollowMode::centered);
    double position = 100;
    for (auto _ : state) {
        position += 1.0 / 60;
        stage.view.setPlaybackPosition(position);
        stage.paint();
        benchmark::DoNotOptimize(stage.frame.constBits());
    }
}

// An idle frame: only the edit-cursor pulse changed.
void PulseFrame(benchmark::State &state)
{
    Stage stage(1);
    stage.paint();
    for (auto _ : state) {
        stage.paint();
        benchmark::DoNotOptimize(stage.frame.constBits());
    }
}

void BuildPeakPyramid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PeakPyramid(tenMinutes().peaks));
}

BENCHMARK(FullRepaintZoomedOut)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRepaintZoomedIn)->Unit(benchmark::kMillisecond);
BENCHMARK(FullRepaintZoomedFullyIn)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollingPlaybackFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(PulseFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildPeakPyramid)->Unit(benchmark::kMillisecond);

} // namespace

SCORELOOM_WIDGET_BENCHMARK_MAIN()
