// Reading 100,000 notes written by our own writer: plain, and each with an
// eight-point bend curve (about 1.7 million events). With --write-files DIR
// the program instead leaves both files in DIR, with what our reader made of
// them as CSV, for bench/mido_midireader_reference.py to time mido on the same
// files and compare its notes with ours.
#include "model/EditedMIDIWriter.h"
#include "model/MIDIFileReader.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>

namespace {

// Both variants share times, pitches and velocities, so the difference between their timings comes
// from the bends alone. Ten notes sound at a time (0.1 s long, 0.01 s apart), and a pitch returns
// only after 40 notes, 0.4 s later, so no note overlaps another of its own pitch.
QList<MIDIExportNote> notes(bool bent)
{
    QList<MIDIExportNote> notes;
    notes.reserve(100'000);
    for (int i = 0; i < 100'000; ++i) {
        QList<PitchBendPoint> bends;
        for (int p = 0; bent && p < 8; ++p)
            bends.append({p / 8.0, std::sin(i + p) * 1.5});
        notes.append({i * 0.01, i * 0.01 + 0.1, 40 + i % 40, 30 + i % 90, bends});
    }
    return notes;
}

// Encodes at a fixed tempo of 120 with empty pedal and beat lists. If the writer reports an error
// instead of bytes, std::get throws and the program ends rather than timing nothing.
QByteArray fileBytes(bool bent)
{
    const auto data = EditedMIDIWriter::fileData(notes(bent), {}, 120, {}, 4, 4, false, std::nullopt, 0);
    return std::get<QByteArray>(data);
}

// Encoding happens once, before the loop; only the reading from memory is timed.
void ReadNotes(benchmark::State &state, bool bent)
{
    const QByteArray bytes = fileBytes(bent);
    for (auto _ : state) {
        const MIDIFileReader::Outcome outcome = MIDIFileReader::read(bytes, QStringLiteral("bench.mid"));
        if (const auto *error = std::get_if<ScoreloomError>(&outcome))
            state.SkipWithError(qPrintable(error->message));
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK_CAPTURE(ReadNotes, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadNotes, bent, true)->Unit(benchmark::kMillisecond);

// Returns the process exit code: 0 once both pairs are written, 1 at the first failure, which can
// leave earlier files in the folder.
int writeFiles(const QString &folder)
{
    for (const bool bent : {false, true}) {
        const QString name = bent ? QStringLiteral("bent") : QStringLiteral("plain");
        const QByteArray bytes = fileBytes(bent);
        QFile midi(QDir(folder).filePath(name + QStringLiteral(".mid")));
        if (!midi.open(QIODevice::WriteOnly) || midi.write(bytes) != bytes.size())
            return 1;
        // Reads the bytes in memory, not the file just written, so it doesn't matter that the file
        // is still open and perhaps not flushed.
        const auto outcome = MIDIFileReader::read(bytes, name);
        if (!std::holds_alternative<MIDIFileReader::Result>(outcome))
            return 1;
        QFile csv(QDir(folder).filePath(name + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream out(&csv);
        // One line per note: start, end, pitch, velocity and number of bend points.
        // QString::number writes a decimal point whatever the locale, so commas only separate
        // columns.
        for (const MIDINotePreview &note : std::get<MIDIFileReader::Result>(outcome).notes)
            out << QString::number(note.start, 'f', 6) << ',' << QString::number(note.end, 'f', 6) << ','
                << note.pitch << ',' << note.velocity << ',' << note.pitchBends.size() << '\n';
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Checked before the benchmark library sees the arguments; any other argument list runs the
    // benchmarks.
    if (argc == 3 && std::strcmp(argv[1], "--write-files") == 0)
        return writeFiles(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
