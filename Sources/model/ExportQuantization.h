#pragma once

#include "model/MIDIExportNote.h"

#include <QList>
#include <optional>

// Pulling note starts and ends toward a grid of beat subdivisions before a
// MIDI export. With two or more beat times the grid follows the beat map
// (n points per beat interval, ending with the last beat); otherwise it is
// the multiples of 60 / bpm / n seconds.
namespace EditedMIDIWriter {

// The subdivision (2, 4 or 8) whose grid lies within 0.055 s of at least 85 %
// of the note starts, trying the coarsest first; 8 when none does, 4 when
// there are no notes. `bpm` is at least 1.
int suggestedGrid(const QList<MIDIExportNote> &notes, const QList<double> &beatTimes, double bpm);

// The notes moved toward their nearest grid points by `strength` (clamped to
// 0...1), in the same order: starts no earlier than 0 and ends at least 0.03 s
// after their starts. Unchanged when `subdivision` is absent or below 1.
QList<MIDIExportNote> quantized(const QList<MIDIExportNote> &notes, std::optional<int> subdivision,
                                double strength, const QList<double> &beatTimes, double bpm);

} // namespace EditedMIDIWriter
