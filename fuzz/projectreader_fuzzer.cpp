// Feeds arbitrary bytes to the project file reader. Besides the sanitizers'
// checks, a successful read must hold the reader's own guarantees.

#include "documents/ProjectJSONReader.h"
#include "documents/ProjectRhythmRepair.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Prints the broken rule before aborting, so a crash log tells which check failed.
void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken guarantee: %s\n", what);
        std::abort();
    }
}

void checkProject(const TranscriptionProject &project)
{
    // The rhythm is optional; a project without one skips the beat, bar, meter and trim checks.
    if (const auto &rhythm = project.rhythm) {
        for (qsizetype i = 1; i < rhythm->beats.size(); ++i)
            require(rhythm->beats[i - 1] < rhythm->beats[i], "beats strictly rising");
        // Bar starts form a list here, so they must also rise strictly: 0, 4, 8 passes, 0, 4, 4
        // does not. The first entry has no predecessor, hence the i == 0 test before the lookup.
        for (qsizetype i = 0; i < rhythm->barStarts.size(); ++i)
            require(rhythm->barStarts[i] >= 0 && rhythm->barStarts[i] < rhythm->beats.size()
                        && (i == 0 || rhythm->barStarts[i - 1] < rhythm->barStarts[i]),
                    "bar starts index beats");
        // Uses the repair code's own tests, so the accepted meters are defined in one place.
        require(ProjectRhythmRepair::isValidNumerator(rhythm->meterNumerator)
                    && ProjectRhythmRepair::isValidDenominator(rhythm->meterDenominator),
                "meter");
        // Also runs the conversion to a beat map on every accepted rhythm, which puts that code
        // under the sanitizers. Equal trim ends are allowed; a NaN in either fails the comparison.
        const BeatMapState state = ProjectRhythmRepair::beatMapForAnalysis(*rhythm, project.duration);
        require(state.trimStart >= 0 && state.trimStart <= state.trimEnd, "trim order");
    }
    // Looser than a MIDI import: times must be finite, but neither the order of the notes nor an
    // end after the start is required.
    for (const MIDINotePreview &note : project.notes) {
        require(std::isfinite(note.start) && std::isfinite(note.end), "finite note times");
        for (const PitchBendPoint &point : note.pitchBends)
            require(point.position >= 0 && point.position <= 1, "bend positions");
    }
    for (const ImportedMIDITempoEvent &tempo : project.midiTempoEvents)
        require(tempo.bpm > 0, "positive tempo");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A view into the fuzzer's buffer that owns nothing, valid only during this call.
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProjectJSONReader::Outcome outcome = ProjectJSONReader::read(bytes);
    // A null pointer means the outcome holds the error, whose domain must be the project reader's.
    if (const auto *project = std::get_if<TranscriptionProject>(&outcome))
        checkProject(*project);
    else
        require(std::get<ScoreloomError>(outcome).domain == QLatin1String("Scoreloom.Project"), "error domain");
    return 0;
}
