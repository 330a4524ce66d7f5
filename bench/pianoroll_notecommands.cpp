// Cost of each note edit command on a 10-minute transcription: 10,000 notes
// with 1,000 of them selected. One keyboard nudge must fit well inside a frame.
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/NoteEditMerging.h"
#include "pianoroll/NoteEditSelection.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

constexpr double duration = 600;

// The input shared by all commands: the notes, and the ids of every tenth one.
struct Transcription {
    QList<MIDINotePreview> notes;
    QSet<QString> selection;

    Transcription()
    {
        std::mt19937 random(7);
        // With lengths below 1.5 s the last note ends before 599.5 s, so a nudge of 0.01 s cannot
        // push an end past the duration.
        std::uniform_real_distribution<double> start(0, duration - 2);
        std::uniform_real_distribution<double> length(0.05, 1.5);
        std::uniform_int_distribution<int> pitch(48, 84);
        std::uniform_int_distribution<int> velocity(20, 127);
        for (int i = 0; i < 10000; ++i) {
            const double s = start(random);
            QList<PitchBendPoint> bends;
            // Every fifth note has three bend points. The selection takes every tenth, so all
            // 1,000 selected notes carry bends and the commands meet the costlier kind of note.
            if (i % 5 == 0)
                bends = {{0, 0.2}, {0.5, -0.3}, {0.9, 0}};
            notes.append(MIDINotePreview::make(s, s + length(random), pitch(random), velocity(random),
                                               QStringLiteral("prediction"), bends));
            if (i % 10 == 0)
                selection.insert(notes.last().id);
        }
    }
};

// Built once, on the first call, and handed out as const, so every command starts from the same
// notes.
const Transcription &transcription()
{
    static const Transcription shared;
    return shared;
}

template <typename Command>
void run(benchmark::State &state, Command command)
{
    // Fetched before the loop, so building the notes is never timed.
    const Transcription &t = transcription();
    for (auto _ : state) {
        // Results are dropped, not fed back, so edits do not pile up. The result is destroyed
        // inside the loop, which puts freeing it in the measured time. A command that copies the
        // list and writes to it pays for the detach each time, because the shared original still
        // holds the data.
        auto result = command(t.notes, t.selection);
        benchmark::DoNotOptimize(result);
    }
}

// At namespace scope, so the macro's lambdas can use it without a capture.
const RollEditingState editing{true, true, duration};

} // namespace

// Defines a benchmark function and registers it. The expression may use notes, selection and names
// visible at namespace scope, as the lambda captures nothing. The functions lie outside the
// unnamed namespace, so a name must not clash with the command it calls.
#define NOTE_COMMAND_BENCHMARK(name, ...)                                                                              \
    void name(benchmark::State &state)                                                                                 \
    {                                                                                                                  \
        run(state, [](const QList<MIDINotePreview> &notes, [[maybe_unused]] const QSet<QString> &selection) {        \
            return __VA_ARGS__;                                                                                        \
        });                                                                                                            \
    }                                                                                                                  \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)

NOTE_COMMAND_BENCHMARK(adjustVelocities, adjustSelectedVelocities(notes, selection, 5));
NOTE_COMMAND_BENCHMARK(setVelocity, setSelectedVelocity(notes, selection, 96));
NOTE_COMMAND_BENCHMARK(adjustNoteOn, adjustSelectedNoteStarts(notes, selection, -0.01));
NOTE_COMMAND_BENCHMARK(adjustNoteOff, adjustSelectedNoteEnds(notes, selection, 0.01, duration));
NOTE_COMMAND_BENCHMARK(setDuration, setSelectedDuration(notes, selection, 0.25, duration));
// A move of 1 ms with no pitch change; the next one shifts by one pitch step with no time change.
NOTE_COMMAND_BENCHMARK(moveInTime, moveSelectedAnnotations(notes, selection, {0.001, 0, "Nudge Notes Later"}, editing));
NOTE_COMMAND_BENCHMARK(transpose, moveSelectedAnnotations(notes, selection, {0, 1, "Nudge Notes Up"}, editing));
NOTE_COMMAND_BENCHMARK(deleteSelection, deleteSelectedAnnotation(notes, selection, editing));
// The 1,000 selected notes spread over 37 pitches, about 27 on each.
NOTE_COMMAND_BENCHMARK(removeOverlaps, removeSelectedNoteOverlaps(notes, selection));
NOTE_COMMAND_BENCHMARK(unifyByPitch, unifySelectedNotesByPitch(notes, selection));
// Only notes that start within 1.5 s before the 300 s mark can cross it, so very few of the
// selected ones can be split.
NOTE_COMMAND_BENCHMARK(splitAtTime, divideSelectedNotes(notes, selection, duration / 2));
NOTE_COMMAND_BENCHMARK(selectNext, selectAdjacentAnnotation(notes, selection, 1));
NOTE_COMMAND_BENCHMARK(loadNoteSet, loadedAnnotationNotes(notes));

// The plain main is enough, as these commands work on lists and no widget is created.
BENCHMARK_MAIN();
