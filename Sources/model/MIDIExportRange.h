#pragma once

#include "model/MIDIExportNote.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>
#include <QString>
#include <optional>

// What a MIDI export hands the file writer: the edits inside the export range,
// shifted so that the range start is time 0 of the file.
namespace MIDIExportRange {

inline constexpr double lowestSteadyBPM = 20;
inline constexpr double highestSteadyBPM = 400;

// 60 / the mean of the beat intervals longer than 1e-6 s, in quarter notes
// per minute (× 4 / the denominator when it is at least 2); empty when no
// interval is that long.
std::optional<double> meanTempo(const QList<double> &beats, int meterDenominator);

// The tempo a steady export starts from: meanTempo, else `fallbackBPM`.
double tempoEstimate(const QList<double> &beats, int meterDenominator, double fallbackBPM);

// A steady tempo limited to 20...400 BPM; a value that is not a number gives 400.
double clampedSteadyBPM(double bpm);

// The notes that overlap the range, cut to it with their bend curves re-cut
// to the part kept. A note whose times are not numbers is passed on as it is,
// so that the writer refuses it rather than it being dropped without a word.
QList<MIDIExportNote> notes(const QList<MIDINotePreview> &notes, double rangeStart, double rangeEnd);

// The pedal events inside the range (both ends included), preceded at time 0
// by the state carried in from the last event before the range, if any.
QList<PedalEvent> pedalEvents(const QList<PedalEvent> &events, double rangeStart, double rangeEnd);

// The beats inside the range, ascending, closer ones than 1e-6 s merged;
// empty when fewer than two remain.
QList<double> beats(const QList<double> &beats, double rangeStart, double rangeEnd);

// The chosen file name with the extension "mid": kept when it already has it
// in any case, replacing another extension, appended when there is none.
QString midiFilePath(const QString &chosen);

} // namespace MIDIExportRange
