#pragma once

#include "model/BeatMapState.h"
#include "model/MIDIFileReader.h"

#include <QString>
#include <optional>

// A MIDI file's beat grid, meter and tempo laid over the analysed audio.
struct FittedTempoMap {
    BeatMapState beatMap;           // the surviving beats with the current trim
    int beatsKept = 0;
    std::optional<double> firstBPM; // none when the file has no tempo event
};

namespace TempoMapImport {

// Beats from 1e-6 s before 0 to 1e-6 s past `duration` survive, limited to
// [0, duration]; the bar starts among them are renumbered to their new
// positions; the meter is the file's first meter event (4/4 without one).
// The trim comes from `current`.
FittedTempoMap fit(const MIDIFileReader::Result &result, const BeatMapState &current, double duration);

// " · timing aligned" when the file and the audio differ in length by at
// most max(0.5 s, 2 % of the audio), else a warning naming the difference.
QString lengthCheckSuffix(double midiDuration, double audioDuration);

// The status lines of the two imports.
QString midiImportSummary(const MIDIFileReader::Result &result, int beatsKept, const QString &fileName,
                          double audioDuration);
QString tempoMapImportSummary(const MIDIFileReader::Result &result, int beatsKept, const QString &fileName,
                              double audioDuration);

} // namespace TempoMapImport
