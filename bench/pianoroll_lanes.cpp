// Repaint cost of the velocity lane (1920 × 62), the pedal lane (1920 × 48)
// and the editor gutter (96 × 600) over a 10-minute transcription: 10,000
// notes, 2,000 pedal events and 1,500 beats, zoomed out to the whole file
// and zoomed in. An idle frame reuses the kept image; a changed frame
// follows an edit, which draws the lane again; a velocity drag changes the
// selected notes all over the file at once.
#include "CentredFollow.h"
#include "WidgetBenchmarkMain.h"
#include "../Tests/pianoroll/FakeTimelineAxis.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <random>

namespace {

// Ten minutes, in seconds. At zoom z the lanes span duration / z: 600 s at zoom 1, 150 s at zoom 4
// and 18.75 s at zoom 32.
constexpr double duration = 600;

// The four views are children of stage, which deletes them when it is destroyed. Members die in
// reverse order, so axis must stay declared before stage: the views hold pointers to it and to its
// document until they are gone.
struct BenchStage {
    FakeTimelineAxis axis;
    QWidget stage;
    PianoRollView *roll = new PianoRollView(&stage);
    VelocityLaneView *velocity = new VelocityLaneView(&stage);
    PedalLaneView *pedal = new PedalLaneView(&stage);
    EditorGutterView *gutter = new EditorGutterView(&stage);
    QImage target{1920, 600, QImage::Format_ARGB32_Premultiplied};

    // The note and beat counts vary by benchmark; the 2,000 pedal events do not. Callers that edit
    // by index rely on these sizes: changed() touches note 5000 and pedal event 1000.
    explicit BenchStage(double zoom, int noteCount = 10000, int beatCount = 1500)
    {
        axis.geometry = AxisGeometry{duration, zoom, 0, 1920};
        axis.setTrim(0, duration);
        // Half of the visible span, so the cursor starts mid-view at any zoom: 300 s at zoom 1,
        // 9.375 s at zoom 32.
        axis.playhead = duration / zoom / 2;
        QList<double> beats;
        BeatMapState map = axis.document.beatMap();
        for (int i = 0; i < beatCount; ++i) {
            // The product is a double, so beats fall evenly without integer rounding: 0.4 s apart
            // for 1,500 beats, 0.3 s for 2,000.
            map.beats.append(i * duration / beatCount);
            // Bar starts are indices into map.beats, not times; every fourth beat opens a bar.
            if (i % 4 == 0)
                map.barStarts.insert(i);
        }
        axis.document.setBeatMap(map);

        // The fixed seed repeats the same random sequence on every run, so timings from two builds
        // compare like with like.
        std::mt19937 random(7);
        // Starts stay below 598 s and lengths below 1.5 s, so no note runs past the 600 s
        // duration.
        std::uniform_real_distribution<double> start(0, duration - 2);
        std::uniform_real_distribution<double> length(0.05, 1.5);
        std::uniform_int_distribution<int> pitch(48, 84);
        std::uniform_int_distribution<int> level(1, 127);
        QList<MIDINotePreview> notes;
        // Start times are random, so the list is not in time order.
        for (int i = 0; i < noteCount; ++i) {
            const double s = start(random);
            notes.append(MIDINotePreview::make(s, s + length(random), pitch(random), level(random),
                                               i % 7 == 0 ? QStringLiteral("edited") : QStringLiteral("prediction")));
        }
        QList<PedalEvent> events;
        // Events are 0.3 s apart. Even ones press the pedal to a random depth from 1 to 127 and
        // odd ones set it to 0, so presses and releases alternate.
        for (int i = 0; i < 2000; ++i)
            events.append(PedalEvent{QString::number(i), i * duration / 2000, i % 2 ? 0 : level(random)});

        stage.resize(2016, 800);
        gutter->setGeometry(0, 0, 96, 800);
        roll->setGeometry(96, 140, 1920, 600);
        velocity->setGeometry(96, 740, 1920, 62);
        // Same place as the velocity lane. The overlap does no harm, because paint() renders one
        // view at a time and a widget's render() leaves its siblings out.
        pedal->setGeometry(96, 740, 1920, 48);
        roll->timeAxis = &axis;
        roll->setDocument(&axis.document);
        roll->showsKeyboardLegend = false;
        roll->pitchCenter = 66;
        velocity->timeAxis = &axis;
        velocity->pianoRoll = roll;
        velocity->setDocument(&axis.document);
        pedal->timeAxis = &axis;
        pedal->setDocument(&axis.document);
        gutter->pianoRoll = roll;
        // The notes enter through the roll, while changed() and dragged() read them back from
        // axis.document, so the roll is given its document first.
        roll->setNotes(notes);
        axis.document.setPedalEvents(events);
        // One note in 50 is selected: 200 of 10,000, or 1,000 of 50,000. The ids come from the
        // list just handed over, so they match the notes drawn.
        for (int i = 0; i < noteCount; i += 50)
            roll->selectedAnnotationIDs.insert(notes[i].id);
        // The setter takes a whole set, so each round passes the current one plus one id. The ids
        // repeat the QString::number(i) given to the events above, and the 200 chosen all have
        // even indices, so they are presses.
        for (int i = 0; i < 2000; i += 10)
            pedal->setSelectedEventIDs(pedal->selectedEventIDs() + QSet<QString>{QString::number(i)});
    }

    // Opens a painter for each frame and ends it on return, which frees target for the next call.
    // The painter's setup is part of the measured time.
    void paint(QWidget *view)
    {
        QPainter painter(&target);
        view->render(&painter);
    }
};

// Only the cursor moved (the velocity lane) or nothing did (the others).
void idle(benchmark::State &state, double zoom, int which)
{
    // Here which picks the view: 0 velocity, 1 pedal, 2 gutter. It indexes a plain array, so no
    // other value is allowed.
    BenchStage bench(zoom);
    QWidget *views[] = {bench.velocity, bench.pedal, bench.gutter};
    QWidget *view = views[which];
    // This untimed paint builds the kept image; without it the first iteration would measure a
    // full draw.
    bench.paint(view);
    double playhead = bench.axis.playhead;
    for (auto _ : state) {
        playhead += 0.01;
        bench.axis.playhead = playhead;
        bench.paint(view);
    }
}

// After an edit: one note's velocity, one pedal event's depth, or the roll's
// vertical position for the gutter.
void changed(benchmark::State &state, double zoom, int which, int noteCount = 10000)
{
    // Above 10,000 notes the beat grid grows too, from 1,500 to 2,000 beats, to match the other
    // large benchmarks.
    BenchStage bench(zoom, noteCount, noteCount > 10000 ? 2000 : 1500);
    QWidget *views[] = {bench.velocity, bench.pedal, bench.gutter};
    QWidget *view = views[which];
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming(); // the edit itself is not the lane's drawing
        ++step;
        if (which == 0) {
            // Indexing the copy for writing detaches it from any list it shares, so the copying of
            // all notes falls in the paused time.
            QList<MIDINotePreview> notes = bench.axis.document.notes();
            // Runs through 1 to 127 and back to 1, never 0. Two steps in a row always differ, so
            // each iteration after the first brings a new value: step 126 gives 127, step 127
            // gives 1.
            notes[5000].velocity = 1 + step % 127;
            bench.axis.document.setNotes(std::move(notes));
        } else if (which == 1) {
            QList<PedalEvent> events = bench.axis.document.pedalEvents();
            events[1000].value = step % 128;
            bench.axis.document.setPedalEvents(std::move(events));
        } else {
            // Cycles through 60 to 67, again with a different value from one step to the next.
            bench.roll->pitchCenter = 60 + step % 8;
        }
        state.ResumeTiming();
        bench.paint(view);
    }
}

// A frame after a scroll, over 50,000 notes and 2,000 beats.
void scrolled(benchmark::State &state, double zoom, int which)
{
    // Only the two lanes are offered here, so which must be 0 or 1.
    BenchStage bench(zoom, 50000, 2000);
    QWidget *views[] = {bench.velocity, bench.pedal};
    QWidget *view = views[which];
    const double span = duration / zoom;
    double viewStart = 0;
    for (auto _ : state) {
        // Each frame moves on by 1% of the visible span and returns to 0 when the next step would
        // pass the last full view. At zoom 4 that is 1.5 s a frame up to a start of 450 s. The
        // zoom must be above 1: at 1 the span equals the duration and the view would stay at 0.
        viewStart = viewStart + span * 0.01 > duration - span ? 0 : viewStart + span * 0.01;
        bench.axis.geometry.viewStart = viewStart;
        bench.paint(view);
    }
}

// A frame of playback followed with the cursor centred, 60 frames a second,
// over 50,000 notes: both lanes.
void followPlayback(benchmark::State &state, double zoom)
{
    BenchStage bench(zoom, 50000, 2000);
    CentredFollow follow{duration, duration / zoom};
    for (auto _ : state) {
        bench.axis.geometry.viewStart = follow.nextViewStart();
        bench.axis.playbackPosition = follow.position;
        // One iteration covers both lanes, so its time is a sum and does not compare directly with
        // a scrolled() figure for one lane.
        bench.paint(bench.velocity);
        bench.paint(bench.pedal);
    }
}

// A velocity drag of the 200 selected notes, spread over the whole file.
void dragged(benchmark::State &state, double zoom)
{
    BenchStage bench(zoom);
    // Gives the lane a drawn image before timing, so the first timed frame also follows an edit.
    bench.paint(bench.velocity);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++step;
        QList<MIDINotePreview> notes = bench.axis.document.notes();
        for (MIDINotePreview &note : notes) {
            // The new velocity is two higher and wraps within 1 to 127: 10 becomes 12, 125 becomes
            // 127, 126 becomes 1 and 127 becomes 2. It never stays the same, so all selected notes
            // change on every frame.
            if (bench.roll->selectedAnnotationIDs.contains(note.id))
                note.velocity = 1 + (note.velocity + 1) % 127;
        }
        bench.axis.document.setNotes(std::move(notes));
        state.ResumeTiming();
        bench.paint(bench.velocity);
    }
}

} // namespace

// In these names Out is zoom 1, with the whole file in view, and In is zoom 32.
BENCHMARK_CAPTURE(dragged, velocityOut, 1.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(dragged, velocityIn, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, velocityOut, 1.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, velocityIn, 32.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, velocityOut, 1.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, velocityIn, 32.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, pedalOut, 1.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, pedalIn, 32.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, pedalOut, 1.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, pedalIn, 32.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(idle, gutter, 1.0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, gutter, 1.0, 2)->Unit(benchmark::kMillisecond);

// The last argument replaces the default note count, which also raises the selection to 1,000
// notes.
BENCHMARK_CAPTURE(changed, large_velocity_zoom1, 1.0, 0, 50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(changed, large_pedal_zoom1, 1.0, 1, 50000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(followPlayback, large_lanes_zoom4, 4.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(followPlayback, large_lanes_zoom32, 32.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrolled, large_velocity_zoom4, 4.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrolled, large_velocity_zoom32, 32.0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrolled, large_pedal_zoom4, 4.0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(scrolled, large_pedal_zoom32, 32.0, 1)->Unit(benchmark::kMillisecond);

// Takes the place of BENCHMARK_MAIN(), since Qt needs an application object before any QWidget is
// made.
SCORELOOM_WIDGET_BENCHMARK_MAIN()
