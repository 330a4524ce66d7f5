// Repaint cost of the piano roll at 1920 × 600 with a 10-minute transcription:
// 10,000 notes and 1,500 beats, zoomed out to the whole file and zoomed in;
// the whole frame, the still layers one at a time, and a note drag.
#include "WidgetBenchmarkMain.h"
#include "../Tests/pianoroll/FakeTimelineAxis.h"
#include "pianoroll/PianoRollDrawing.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr double duration = 600;

struct BenchRoll {
    FakeTimelineAxis axis;
    PianoRollView roll;
    QImage target{1920, 600, QImage::Format_ARGB32_Premultiplied};

    explicit BenchRoll(double zoom)
    {
        axis.geometry = AxisGeometry{duration, zoom, 0, 1920};
        axis.setTrim(0, duration);
        axis.playhead = duration / zoom / 2;
        QList<double> beats;
        for (int i = 0; i < 1500; ++i)
            beats.append(i * duration / 1500);
        axis.setBeats(beats);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> start(0, duration - 2);
        std::uniform_real_distribution<double> length(0.05, 1.5);
        std::uniform_int_distribution<int> pitch(48, 84);
        std::uniform_int_distribution<int> velocity(20, 127);
        QList<MIDINotePreview> notes;
        for (int i = 0; i < 10000; ++i) {
            const double s = start(random);
            notes.append(MIDINotePreview::make(s, s + length(random), pitch(random), velocity(random),
                                               i % 7 == 0 ? QStringLiteral("edited")
                                                          : QStringLiteral("prediction")));
        }
        roll.resize(1920, 600);
        roll.timeAxis = &axis;
        roll.waveformHooks = &axis;
        roll.setDocument(&axis.document);
        roll.showsKeyboardLegend = false; // the gutter shows the keyboard in the window
        roll.pitchCenter = 66;
        roll.setNotes(notes);
    }

    void paint()
    {
        QPainter painter(&target);
        roll.render(&painter);
    }
};

// An idle frame: the still layers are cached, only the cursor pulse moves.
void idleRepaint(benchmark::State &state, double zoom)
{
    BenchRoll bench(zoom);
    bench.paint();
    double pulse = 1;
    for (auto _ : state) {
        bench.axis.pulseOpacity = pulse;
        pulse = pulse > 0.05 ? pulse - 0.04 : 1;
        bench.paint();
    }
}

// A frame after the view moved: the still layers are drawn again.
void movedRepaint(benchmark::State &state, double zoom)
{
    BenchRoll bench(zoom);
    // Zoomed out all the way there is nothing to pan: alternate the zoom instead.
    const double span = duration / zoom;
    double viewStart = 0;
    bool alternate = false;
    for (auto _ : state) {
        if (zoom <= 1) {
            alternate = !alternate;
            bench.axis.geometry.zoom = alternate ? 1.001 : 1;
        } else {
            viewStart = viewStart + span * 0.01 > duration - span ? 0 : viewStart + span * 0.01;
            bench.axis.geometry.viewStart = viewStart;
        }
        bench.paint();
    }
}

// The still layers one at a time, to see where a moved frame's time goes.
PianoRollScene benchScene(BenchRoll &bench)
{
    PianoRollScene scene;
    scene.geometry = bench.roll.rollGeometry();
    scene.hasAnalysis = true;
    scene.orderedNotes = bench.roll.orderedNotes();
    scene.prefixMaxEnds = bench.roll.prefixMaxEnds();
    scene.showsKeyboardLegend = false;
    const BeatMapState &map = bench.axis.document.beatMap();
    scene.beats = map.beats;
    scene.trimStart = map.trimStart;
    scene.trimEnd = map.trimEnd;
    return scene;
}

using LayerDrawing = void (*)(QPainter &, const PianoRollScene &);

void layer(benchmark::State &state, LayerDrawing draw, double zoom)
{
    BenchRoll bench(zoom);
    const PianoRollScene scene = benchScene(bench);
    for (auto _ : state) {
        QPainter painter(&bench.target);
        draw(painter, scene);
    }
}

void pitchRows(QPainter &painter, const PianoRollScene &scene)
{
    pianoRollDrawing::drawPitchRows(painter, scene.geometry);
}

// One drag event on a note and the frame it asks for: the gesture step, the
// live write into the document, the re-sorted drawing order and the repaint.
void dragRepaint(benchmark::State &state, double zoom)
{
    BenchRoll bench(zoom);
    bench.roll.annotationMode = true;
    bench.roll.annotationPitches = PianoRollView::melodicAnnotationPitches();
    const PianoRollGeometry geometry = bench.roll.rollGeometry();
    // The longest note in the middle third of the view, pressed in its middle.
    const double from = geometry.visibleStart() + geometry.visibleDuration() / 3;
    const double to = geometry.visibleStart() + geometry.visibleDuration() * 2 / 3;
    const MIDINotePreview *pressed = nullptr;
    for (const MIDINotePreview &n : bench.roll.notes()) {
        if (n.start >= from && n.end <= to && (!pressed || n.end - n.start > pressed->end - pressed->start))
            pressed = &n;
    }
    const QPointF at(geometry.xForTime((pressed->start + pressed->end) / 2),
                     geometry.screenY(geometry.yForPitch(pressed->pitch) + geometry.rowHeight / 2));
    const auto send = [&](QEvent::Type type, QPointF position, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, position, bench.roll.mapToGlobal(position), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&bench.roll, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    bench.paint();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        const QPointF position = at + QPointF(step - 20, step % 3 == 0 ? 9 : 0);
        send(QEvent::MouseMove, position, Qt::NoButton, Qt::LeftButton);
        bench.paint();
    }
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

} // namespace

BENCHMARK_CAPTURE(dragRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dragRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(layer, allOut, &pianoRollDrawing::drawStaticLayers, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, allIn, &pianoRollDrawing::drawStaticLayers, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, rowsOut, &pitchRows, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, gridOut, &pianoRollDrawing::drawSubdivisionGrid, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, notesOut, &pianoRollDrawing::drawNotes, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, beatsOut, &pianoRollDrawing::drawBeatEditOverlay, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, gridIn, &pianoRollDrawing::drawSubdivisionGrid, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, notesIn, &pianoRollDrawing::drawNotes, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, beatsIn, &pianoRollDrawing::drawBeatEditOverlay, 32.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(idleRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idleRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);

SCORELOOM_WIDGET_BENCHMARK_MAIN()
