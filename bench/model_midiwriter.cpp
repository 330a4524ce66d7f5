/*
 * Times the MIDI writer on a large transcription: encoding to memory, the same encoding written to
 * a file, and encoding with quantisation. The helpers build deterministic notes, beats and pedal
 * events, so runs can be compared, and each benchmark prepares them before its loop. An error
 * returned by the writer marks the run as failed.
 */
#include "model/EditedMIDIWriter.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// 100,000 notes, ten sounding at a time, each with an eight-point bend curve,
// over 2,000 beats of a slowly drifting tempo.
QList<MIDIExportNote> bentNotes()
{
    QList<MIDIExportNote> notes;
    notes.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        QList<PitchBendPoint> bends;
        for (int p = 0; p < 8; ++p)
            bends.append({p / 8.0, std::sin(i + p) * 1.5});
        notes.append({i * 0.01, i * 0.01 + 0.1, 40 + i % 40, 30 + i % 90, bends});
    }
    return notes;
}

// Beat intervals swing between 0.48 and 0.52 s, about 125 to 115 beats a minute, so the tempo
// keeps changing. The 2,000 beats span roughly 1,000 s, the same as the notes. The list starts
// with one beat because each next one builds on the last.
QList<double> driftingBeats()
{
    QList<double> beats{0.2};
    for (int i = 1; i < 2'000; ++i)
        beats.append(beats.back() + 0.5 + 0.02 * std::sin(i * 0.05));
    return beats;
}

// Once a second the pedal goes down at i + 0.1 and up 20 ms later, which gives 2,000 events
// already in time order.
QList<PedalEvent> pedal()
{
    QList<PedalEvent> events;
    for (int i = 0; i < 1'000; ++i) {
        events.append({QStringLiteral("P"), i + 0.1, 127});
        events.append({QStringLiteral("P"), i + 0.12, 0});
    }
    return events;
}

void EncodeBentNotesOnTempoMap(benchmark::State &state)
{
    const auto notes = bentNotes();
    const auto beats = driftingBeats();
    const auto events = pedal();
    for (auto _ : state) {
        const auto data = EditedMIDIWriter::fileData(notes, events, 120, beats, 4, 4, false, std::nullopt, 0);
        if (const auto *error = std::get_if<ScoreloomError>(&data))
            state.SkipWithError(qPrintable(error->message));
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(EncodeBentNotesOnTempoMap)->Unit(benchmark::kMillisecond);

// Takes the same input as the encoding benchmark, so the gap between the two figures shows the
// cost of the file. Each iteration writes to the same path.
void WriteBentNotesOnTempoMap(benchmark::State &state)
{
    const auto notes = bentNotes();
    const auto beats = driftingBeats();
    const auto events = pedal();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.mid"));
    for (auto _ : state) {
        if (const auto error = EditedMIDIWriter::write(path, notes, events, 120, beats, 4, 4, false, std::nullopt, 0))
            state.SkipWithError(qPrintable(error->message));
    }
}
BENCHMARK(WriteBentNotesOnTempoMap)->Unit(benchmark::kMillisecond);

// Differs from the encoding above in its last two arguments, -1 and 0.8, and in having neither
// bends nor pedal events, so the two figures aren't directly comparable.
void EncodeQuantizedToSuggestedGrid(benchmark::State &state)
{
    auto notes = bentNotes();
    for (MIDIExportNote &note : notes)
        note.pitchBends.clear(); // moved ends would exceed the fifteen bend channels
    const auto beats = driftingBeats();
    for (auto _ : state) {
        const auto data = EditedMIDIWriter::fileData(notes, {}, 120, beats, 4, 4, false, -1, 0.8);
        if (const auto *error = std::get_if<ScoreloomError>(&data))
            state.SkipWithError(qPrintable(error->message));
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(EncodeQuantizedToSuggestedGrid)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
