/*
 * Times the conversion between model records and JSON: notes to text, text to notes, and an
 * analysis result to a snapshot. The two reading benchmarks build their text once before the loop,
 * so their figures cover parsing and conversion but not the making of the input.
 */
#include "model/AnalysisSnapshot.h"
#include "model/MIDINotePreview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

QList<MIDINotePreview> bentNotes(int count)
{
    QList<MIDINotePreview> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<PitchBendPoint> bends;
        for (int p = 0; p < 8; ++p)
            bends.append({p / 8.0, std::sin(i + p) * 0.5});
        notes.append(MIDINotePreview::make(i * 0.1, i * 0.1 + 0.4, 40 + i % 40, 30 + i % 90, "prediction", bends));
    }
    return notes;
}

// The array is rebuilt in every iteration, so the figure covers both the mapping of 100,000 notes
// and the writing of the text.
void WriteNoteDictionaries(benchmark::State &state)
{
    const QList<MIDINotePreview> notes = bentNotes(100'000);
    for (auto _ : state) {
        QJsonArray array;
        for (const MIDINotePreview &note : notes)
            array.append(note.mapping());
        benchmark::DoNotOptimize(QJsonDocument(array).toJson(QJsonDocument::Compact));
    }
}
BENCHMARK(WriteNoteDictionaries)->Unit(benchmark::kMillisecond);

void ReadNoteDictionaries(benchmark::State &state)
{
    QJsonArray array;
    for (const MIDINotePreview &note : bentNotes(100'000))
        array.append(note.mapping());
    const QByteArray text = QJsonDocument(array).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QJsonArray parsed = QJsonDocument::fromJson(text).array();
        QList<MIDINotePreview> notes;
        notes.reserve(parsed.size());
        // The result is dereferenced unchecked, which relies on every object in the text having
        // come from mapping() above.
        for (const QJsonValue &value : parsed)
            notes.append(*MIDINotePreview::fromMapping(value.toObject()));
        benchmark::DoNotOptimize(notes);
    }
}
BENCHMARK(ReadNoteDictionaries)->Unit(benchmark::kMillisecond);

// A 10-minute analysis with 200 peaks per second, packed as the engine sends it.
void BuildSnapshotFromPackedResult(benchmark::State &state)
{
    // The extra one counts both ends: 600 s at 200 a second have 120,000 steps and 120,001 points.
    const int peakCount = 600 * 200 + 1;
    QByteArray packed;
    packed.reserve(peakCount * 2);
    for (int i = 0; i < peakCount; ++i) {
        // The sine's magnitude is at most 1, so the value fits 16 bits. The low byte goes first,
        // as the encoding name below says: i = 1 gives 655, hex 028F, stored as 8F 02.
        const quint16 v = quint16(std::abs(std::sin(i * 0.01)) * 65535);
        packed.append(char(v & 0xff));
        packed.append(char(v >> 8));
    }
    QJsonArray beats;
    for (int i = 0; i < 1200; ++i)
        beats.append(i * 0.5);
    // One downbeat every four beats; both lists cover the 600 s.
    QJsonArray downbeats;
    for (int i = 0; i < 300; ++i)
        downbeats.append(i * 2.0);
    // Base64 turns the 240,002 packed bytes into 320,004 characters, which make up most of the
    // text parsed in each iteration.
    const QByteArray text = QJsonDocument(QJsonObject{{"duration", 600.0}, {"sample_rate", 44100}, {"bpm", 120.0},
                                                      {"confidence", 0.9}, {"beats", beats}, {"downbeats", downbeats},
                                                      {"peak_encoding", "u16le-base64"},
                                                      {"peaks_u16le", QString::fromLatin1(packed.toBase64())}})
                                .toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        const QJsonObject result = QJsonDocument::fromJson(text).object();
        benchmark::DoNotOptimize(AnalysisSnapshot::fromEventResult(result));
    }
}
BENCHMARK(BuildSnapshotFromPackedResult)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
