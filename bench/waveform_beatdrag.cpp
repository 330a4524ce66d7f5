/*
 * Times how a WaveformView handles mouse moves while a beat is being dragged. Real Qt mouse events
 * go straight to the view: one press grabs a beat outside the timed loop, then each iteration
 * sends a move and, in one variant, renders the view as well. The press decides the kind of drag,
 * through its modifier and the grid lock set before it, so the view must be sized, filled and
 * locked first. No release is sent; each run ends with its view still in the drag.
 */
#include "WidgetBenchmarkMain.h"
#include "../Tests/waveform/SyntheticAnalysis.h"
#include "waveform/WaveformView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <benchmark/benchmark.h>

namespace {

// About 2,000 beats over 1,000 s in a 1920 x 400 view.
const AnalysisSnapshot &twoThousandBeats()
{
    // 1,000 s at 120 beats a minute gives the 2,000 beats. It is built on first use and shared by
    // all runs.
    static const AnalysisSnapshot snapshot = syntheticAnalysis(1000, 100, 120);
    return snapshot;
}

enum class DragKind { single, ripple, linked };

// A beat drag held at mouse-down; each iteration is one mouse-move event,
// swinging the pointer back and forth by up to 40 points.
void beatDrag(benchmark::State &state, DragKind kind, bool repaint)
{
    WaveformView view;
    view.resize(1920, 400);
    view.setSnapshot(twoThousandBeats());
    view.setLocksBeatGrid(kind == DragKind::linked);
    const QList<double> &beats = view.beats();
    // A ripple drag starts at beat 1 so that nearly the whole grid lies after the grabbed beat;
    // the other kinds take the middle one.
    const qsizetype grabbed = kind == DragKind::ripple ? 1 : beats.size() / 2;
    // Read once, before any move, so the pointer swings around the beat's first position and does
    // not chase the beat as it shifts.
    const double x = view.axisGeometry().xForTime(beats[grabbed]);
    const QPointF down(x, 400 - 26);
    QMouseEvent press(QEvent::MouseButtonPress, down, view.mapToGlobal(down), Qt::LeftButton, Qt::LeftButton,
                      kind == DragKind::ripple ? Qt::AltModifier : Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    // If the press missed, the loop would time moves that drag nothing, so the run reports an
    // error instead of a misleading number.
    if (view.dragTarget().kind != WaveformView::DragTarget::Kind::beat) {
        state.SkipWithError("the press did not grab a beat");
        return;
    }
    QImage frame(1920, 400, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        // Offsets climb one point at a time from -40 to 40, then jump back: step 0 gives -40, step
        // 80 gives 40, step 81 gives -40 again.
        const QPointF p(x + double(step++ % 81 - 40), down.y());
        // A move has no button of its own, so the first argument is NoButton and the held left
        // button appears in the second.
        QMouseEvent move(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        if (repaint)
            view.render(&frame);
        benchmark::DoNotOptimize(view.beats().constData());
    }
    state.counters["beats"] = double(beats.size());
    // Read after the loop, to show how many beats are selected at the end of the drag.
    state.counters["moving"] = double(view.selectedBeatIndices().size());
}

} // namespace

BENCHMARK_CAPTURE(beatDrag, single_beat, DragKind::single, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(beatDrag, ripple_from_beat_1, DragKind::ripple, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(beatDrag, linked_grid, DragKind::linked, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(beatDrag, single_beat_with_repaint, DragKind::single, true)->Unit(benchmark::kMicrosecond);

SCORELOOM_WIDGET_BENCHMARK_MAIN()
