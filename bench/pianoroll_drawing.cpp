// Repaint cost of the piano roll at 1920 × 600 with a 10-minute transcription:
// 10,000 notes and 1,500 beats, zoomed out to the whole file and zoomed in;
// the whole frame, the still layers one at a time, and a note drag. The large
// scene holds 50,000 notes, 5,000 of them bent, over 2,000 beats. Many notes
// are painted in bands on several threads: the frame times are wall-clock
// times, and the notes' layer is timed on one thread too.
#include "CentredFollow.h"
#include "WidgetBenchmarkMain.h"
#include "../Tests/pianoroll/FakeTimelineAxis.h"
#include "pianoroll/BandedPainting.h"
#include "pianoroll/PianoRollDrawing.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {

constexpr double duration = 600;

struct SceneSize {
    int notes = 10000;
    int bentNotes = 0;
    int beats = 1500;
};
constexpr SceneSize largeScene{50000, 5000, 2000};
constexpr SceneSize largeUnbent{50000, 0, 2000};

struct BenchRoll {
    FakeTimelineAxis axis;
    PianoRollView roll;
    QImage target{1920, 600, QImage::Format_ARGB32_Premultiplied};

    explicit BenchRoll(double zoom, SceneSize size = {})
    {
        axis.geometry = AxisGeometry{duration, zoom, 0, 1920};
        axis.setTrim(0, duration);
        axis.playhead = duration / zoom / 2;
        QList<double> beats;
        for (int i = 0; i < size.beats; ++i)
            beats.append(i * duration / size.beats);
        axis.setBeats(beats);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> start(0, duration - 2);
        std::uniform_real_distribution<double> length(0.05, 1.5);
        std::uniform_int_distribution<int> pitch(48, 84);
        std::uniform_int_distribution<int> velocity(20, 127);
        QList<MIDINotePreview> notes;
        const int bentEvery = size.bentNotes > 0 ? size.notes / size.bentNotes : 0;
        for (int i = 0; i < size.notes; ++i) {
            const double s = start(random);
            QList<PitchBendPoint> bends;
            for (int p = 0; bentEvery && i % bentEvery == 0 && p < 8; ++p)
                bends.append({p / 8.0, std::sin(i + p) * 1.5});
            notes.append(MIDINotePreview::make(s, s + length(random), pitch(random), velocity(random),
                                               i % 7 == 0 ? QStringLiteral("edited")
                                                          : QStringLiteral("prediction"),
                                               bends));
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
void movedRepaint(benchmark::State &state, double zoom, SceneSize size = {})
{
    BenchRoll bench(zoom, size);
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

// A frame after the view scrolled through the pitches: nothing of the old
// picture is kept, so every layer is drawn again.
void pitchScrolledRepaint(benchmark::State &state, double zoom, SceneSize size)
{
    BenchRoll bench(zoom, size);
    bench.paint();
    bool alternate = false;
    for (auto _ : state) {
        alternate = !alternate;
        bench.roll.pitchCenter = alternate ? 66.5 : 66;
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

void layer(benchmark::State &state, LayerDrawing draw, double zoom, SceneSize size = {})
{
    BenchRoll bench(zoom, size);
    const PianoRollScene scene = benchScene(bench);
    for (auto _ : state) {
        QPainter painter(&bench.target);
        draw(painter, scene);
    }
}

// The same on one thread: the work all bands together do.
void layerOnOneThread(benchmark::State &state, LayerDrawing draw, double zoom, SceneSize size)
{
    bandedPainting::setMostBands(1);
    layer(state, draw, zoom, size);
    bandedPainting::setMostBands(0);
}

void staticLayers(QPainter &painter, const PianoRollScene &scene)
{
    pianoRollDrawing::drawStaticLayers(painter, scene);
}

void notes(QPainter &painter, const PianoRollScene &scene)
{
    pianoRollDrawing::drawNotes(painter, scene);
}

void pitchRows(QPainter &painter, const PianoRollScene &scene)
{
    pianoRollDrawing::drawPitchRows(painter, scene.geometry);
}

// One drag event on a note and the frame it asks for: the gesture step, the
// live write into the document, the re-sorted drawing order and the repaint.
void dragRepaint(benchmark::State &state, double zoom, SceneSize size = {})
{
    BenchRoll bench(zoom, size);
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

// A frame of playback followed with the cursor centred, 60 frames a second:
// the view and the play line move a little every frame.
void followPlayback(benchmark::State &state, double zoom)
{
    BenchRoll bench(zoom, largeScene);
    CentredFollow follow{duration, duration / zoom};
    for (auto _ : state) {
        bench.axis.geometry.viewStart = follow.nextViewStart();
        bench.axis.playbackPosition = follow.position;
        bench.paint();
    }
}

// Assigning the large scene's 50,000 notes: the re-sort, the selection check
// and the derived lists.
void setNotes(benchmark::State &state)
{
    BenchRoll bench(4, largeScene);
    const QList<MIDINotePreview> notes = bench.roll.notes();
    QList<MIDINotePreview> shifted = notes;
    for (MIDINotePreview &note : shifted)
        note.velocity = note.velocity % 127 + 1;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        bench.roll.setNotes(flip ? shifted : notes);
    }
}

// The hit tests a pointer move makes over the large scene: the body, the edges
// and the tooltip, at points spread over the view.
void hitTests(benchmark::State &state, double zoom)
{
    BenchRoll bench(zoom, largeScene);
    bench.roll.annotationMode = true;
    int step = 0;
    for (auto _ : state) {
        step = (step + 37) % 1920;
        const QPointF at(step, 100 + step % 400);
        benchmark::DoNotOptimize(bench.roll.noteBodyHit(at));
        benchmark::DoNotOptimize(bench.roll.annotationResizeHit(at));
        benchmark::DoNotOptimize(bench.roll.noteToolTip(at));
    }
}

} // namespace

BENCHMARK(setNotes)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(followPlayback, large_zoom4, 4.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(followPlayback, large_zoom32, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(hitTests, large_zoom1, 1.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(hitTests, large_zoom32, 32.0)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(dragRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dragRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(layer, allOut, &staticLayers, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, allIn, &staticLayers, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, rowsOut, &pitchRows, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, gridOut, &pianoRollDrawing::drawSubdivisionGrid, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, notesOut, &notes, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, beatsOut, &pianoRollDrawing::drawBeatEditOverlay, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, gridIn, &pianoRollDrawing::drawSubdivisionGrid, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, notesIn, &notes, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, beatsIn, &pianoRollDrawing::drawBeatEditOverlay, 32.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(idleRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idleRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, zoomedOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, zoomedIn, 32.0)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(movedRepaint, large_zoom1, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, large_zoom4, 4.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, large_zoom32, 32.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(movedRepaint, large_zoom256, 256.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pitchScrolledRepaint, large_zoom1, 1.0, largeScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pitchScrolledRepaint, large_zoom2, 2.0, largeScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pitchScrolledRepaint, large_zoom4, 4.0, largeScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pitchScrolledRepaint, large_zoom8, 8.0, largeScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(pitchScrolledRepaint, large_zoom32, 32.0, largeScene)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(dragRepaint, large_zoom1, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dragRepaint, large_zoom32, 32.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_notesOut, &notes, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_gridOut, &pianoRollDrawing::drawSubdivisionGrid, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_beatsOut, &pianoRollDrawing::drawBeatEditOverlay, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_notesZoom2, &notes, 2.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_notesZoom4, &notes, 4.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_notesZoom8, &notes, 8.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_notesZoom32, &notes, 32.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_allZoom4, &staticLayers, 4.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layerOnOneThread, large_notesOut, &notes, 1.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layerOnOneThread, large_notesZoom2, &notes, 2.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layerOnOneThread, large_notesZoom4, &notes, 4.0, largeScene)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(layer, large_unbentNotesOut, &notes, 1.0, largeUnbent)->Unit(benchmark::kMillisecond);

SCORELOOM_WIDGET_BENCHMARK_MAIN()
