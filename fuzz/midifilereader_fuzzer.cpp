// Feeds arbitrary bytes to the MIDI file reader. Besides the sanitizers'
// checks, a successful read must hold the result's own guarantees.

#include "model/MIDIFileReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborts instead of using assert, which vanishes when NDEBUG is set. The fuzzer treats the abort
// as a crash and keeps the input.
void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "broken guarantee: %s\n", what);
        std::abort();
    }
}

void checkResult(const MIDIFileReader::Result &result)
{
    for (qsizetype i = 0; i < result.notes.size(); ++i) {
        const MIDINotePreview &note = result.notes[i];
        // A NaN end fails too, since any comparison with NaN is false; so does a note of zero
        // length.
        require(std::isfinite(note.start) && note.end > note.start, "notes end after they start");
        // Equal starts are allowed, as in chords. The test for i == 0 comes first so that index -1
        // is never read.
        require(i == 0 || result.notes[i - 1].start <= note.start, "notes sorted by start");
        require(note.pitch >= 0 && note.pitch <= 127 && note.velocity >= 1 && note.velocity <= 127,
                "MIDI pitch and velocity");
        for (const PitchBendPoint &point : note.pitchBends)
            require(point.position >= 0 && point.position <= 1 && std::isfinite(point.semitones), "bend points");
    }
    // Starting at 1 skips empty and one-element lists. Pedal events may share a time, but the
    // beats below may not.
    for (qsizetype i = 1; i < result.pedalEvents.size(); ++i)
        require(result.pedalEvents[i - 1].time <= result.pedalEvents[i].time, "pedal sorted by time");
    for (qsizetype i = 1; i < result.beats.size(); ++i)
        require(result.beats[i - 1] < result.beats[i], "beats ascending");
    require(result.beats.size() <= ImportedMIDIMap::maximumBeatGridPositions, "beat grid capped");
    // With no beats, a single bar start already breaks this rule.
    for (const int index : result.barStarts)
        require(index >= 0 && index < result.beats.size(), "bar starts index beats");
    for (const ImportedMIDITempoEvent &tempo : result.tempoEvents)
        require(std::isfinite(tempo.bpm) && tempo.bpm > 0, "tempo finite and positive");
    require(!result.meterEvents.isEmpty(), "meter never empty");
    // A power of two has one bit set, so d & (d - 1) is 0: 8 & 7 gives 0, while 6 & 5 gives 4 and
    // fails. The lower bound is needed as well, because 0 would pass the bit test.
    for (const ImportedMIDIMeterEvent &meter : result.meterEvents)
        require(meter.numerator >= 1 && meter.denominator >= 1 && meter.denominator <= 32768
                    && (meter.denominator & (meter.denominator - 1)) == 0,
                "meter fields");
    require(std::isfinite(result.duration()), "finite duration");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Wraps the fuzzer's buffer without copying, so bytes must not be used after this call
    // returns.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const MIDIFileReader::Outcome outcome = MIDIFileReader::read(bytes, QStringLiteral("fuzz.mid"));
    // Rejecting the input is a normal outcome, but the error must then carry the importer's own
    // domain.
    if (const auto *result = std::get_if<MIDIFileReader::Result>(&outcome))
        checkResult(*result);
    else
        require(std::get<ScoreloomError>(outcome).domain == QLatin1String("Scoreloom.MIDIImport"), "error domain");
    return 0;
}
