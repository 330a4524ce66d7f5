/*
 * Lays a parsed MIDI file's beats over the audio's time range and words the import status lines.
 * fit() supplies the kept-beat count that the summaries take as an argument, and both summaries
 * end with the length check.
 */
#include "documents/TempoMapImport.h"

#include <algorithm>
#include <cmath>

namespace {

// In seconds; lets a beat that rounding pushed just past either end survive.
constexpr double beatTolerance = 0.000001;

} // namespace

namespace TempoMapImport {

FittedTempoMap fit(const MIDIFileReader::Result &result, const BeatMapState &current, double duration)
{
    FittedTempoMap fitted;
    BeatMapState &map = fitted.beatMap;
    map.trimStart = current.trimStart;
    map.trimEnd = current.trimEnd;
    for (qsizetype index = 0; index < result.beats.size(); ++index) {
        const double beat = result.beats[index];
        // Written as a negated range test so that a NaN beat, for which every comparison is false,
        // is skipped too.
        if (!(beat >= -beatTolerance && beat <= duration + beatTolerance))
            continue;
        // Must precede the append, while the size is still this beat's new index. With beats -0.5,
        // 0.2 and 0.7 and a bar start at index 1, the first beat is dropped and the bar start
        // becomes 0.
        if (result.barStarts.contains(int(index)))
            map.barStarts.insert(int(map.beats.size()));
        map.beats.append(std::max(0.0, std::min(beat, duration)));
    }
    if (!result.meterEvents.isEmpty()) {
        map.meterNumerator = result.meterEvents.first().numerator;
        map.meterDenominator = result.meterEvents.first().denominator;
    }
    fitted.beatsKept = int(map.beats.size());
    if (!result.tempoEvents.isEmpty())
        fitted.firstBPM = result.tempoEvents.first().bpm;
    return fitted;
}

QString lengthCheckSuffix(double midiDuration, double audioDuration)
{
    const double difference = std::abs(midiDuration - audioDuration);
    // The 2 % share takes over above 25 s: 10 s of audio allows 0.5 s, 100 s allows 2 s.
    const double tolerance = std::max(0.5, audioDuration * 0.02);
    if (difference <= tolerance)
        return QStringLiteral(" · timing aligned");
    return QString::asprintf(" · warning: MIDI/audio lengths differ by %.2f seconds", difference);
}

QString midiImportSummary(const MIDIFileReader::Result &result, int beatsKept, const QString &fileName,
                          double audioDuration)
{
    // The file name is filled in last, so a "%1" inside it is not replaced by a later arg().
    return QStringLiteral("Imported %1 notes, %2 pedal events, and %3 beats from %4")
               .arg(result.notes.size())
               .arg(result.pedalEvents.size())
               .arg(beatsKept)
               .arg(fileName)
           + lengthCheckSuffix(result.duration(), audioDuration);
}

QString tempoMapImportSummary(const MIDIFileReader::Result &result, int beatsKept, const QString &fileName,
                              double audioDuration)
{
    const qsizetype meters = result.meterEvents.size();
    return QStringLiteral("Imported %1 beats and %2 meter event%3 from %4 · notes and pedal preserved")
               .arg(beatsKept)
               .arg(meters)
               .arg(meters == 1 ? QString() : QStringLiteral("s"))
               .arg(fileName)
           + lengthCheckSuffix(result.duration(), audioDuration);
}

} // namespace TempoMapImport
