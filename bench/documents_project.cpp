// Saving and opening a package of 50,000 notes, a fifth of them with an
// 8-point bend curve. The source audio already is the package's copy, so the
// figures are the project file's serialisation, atomic write, read and parse.

#include "documents/ProjectOpening.h"
#include "documents/ProjectWriter.h"
#include "model/UUIDText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

constexpr int noteCount = 50'000;

// Builds the save input and also creates the media file inside the package, so the package
// directory exists before the first save.
ProjectSaveInput largeProject(const QString &package)
{
    ProjectSaveInput input;
    input.sourcePath = input.effectiveSourcePath = package + "/Media/source.wav";
    QDir().mkpath(package + "/Media");
    QFile audio(input.sourcePath);
    audio.open(QIODevice::WriteOnly);
    // Four bytes are enough for a source file that exists; its size adds next to nothing to the
    // figures.
    audio.write("RIFF");
    TranscriptionProject &project = input.project;
    project.notes.reserve(noteCount);
    ProjectRhythm rhythm;
    for (int i = 0; i < noteCount; ++i) {
        QList<PitchBendPoint> bends;
        // Notes 0, 5, 10 and so on get a curve: 10,000 curves, 80,000 points in all, at positions
        // 0 to 0.875.
        if (i % 5 == 0) {
            for (int p = 0; p < 8; ++p)
                bends.append({p / 8.0, std::sin(i + p) * 0.5});
        }
        // A note starts every 0.1 s and lasts 0.4 s, and each has its own fresh identifier, so the
        // text doesn't repeat itself there.
        project.notes.append({newUUIDString(), i * 0.1, i * 0.1 + 0.4, 40 + i % 40, 30 + i % 90,
                              QStringLiteral("edited"), bends});
        // Every second note adds a beat, which gives 25,000 beats 0.1 s apart.
        if (i % 2 == 0)
            rhythm.beats.append(i * 0.05);
    }
    rhythm.trimEnd = noteCount * 0.1;
    project.rhythm = rhythm;
    project.editor = ProjectEditorSettings{};
    input.instrumentState = QVariantMap{{"plugin", "http://drobilla.net/plugins/mda/Piano"}};
    return input;
}

// The input is built once, outside the timing. Every iteration saves to the same path, so all but
// the first meet an existing package.
void SaveLargePackage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Large.scrlom");
    const ProjectSaveInput input = largeProject(package);
    for (auto _ : state)
        benchmark::DoNotOptimize(ProjectWriter::save(package, input));
    state.counters["bytes"] = double(QFileInfo(package + "/project.json").size());
}
BENCHMARK(SaveLargePackage)->Unit(benchmark::kMillisecond);

// The package is saved once before timing starts. The outcome's type is tested before its notes
// are counted, since std::get throws on the wrong alternative.
void OpenLargePackage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Large.scrlom");
    ProjectWriter::save(package, largeProject(package));
    for (auto _ : state) {
        ProjectOpening::Outcome opened = ProjectOpening::open(package);
        if (!std::holds_alternative<OpenedProject>(opened) || std::get<OpenedProject>(opened).project.notes.size() != noteCount)
            state.SkipWithError("the package did not open with every note");
        benchmark::DoNotOptimize(opened);
    }
}
BENCHMARK(OpenLargePackage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
