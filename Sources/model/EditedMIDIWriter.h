#pragma once

#include "model/ExportQuantization.h"
#include "model/MIDIExportNote.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Writes edited notes, their bend curves and the sustain pedal as a Standard
// MIDI File: format 0, one track, 480 ticks per quarter note. The tempo is
// either steady (`bpm`, with fewer than two beat times) or a map that gives
// every beat interval its measured length, so that notes sit on the grid of
// the edited beats and still play when they were recorded.
namespace EditedMIDIWriter {

inline constexpr int ticksPerQuarterNote = 480;
inline constexpr char trackName[] = "SCORELOOM Edited MIDI";

// The largest tick written: a delta time must fit in four variable-length bytes.
inline constexpr qint64 largestTick = 0x0FFFFFFF;

using FileDataResult = std::variant<QByteArray, ScoreloomError>;

// The bytes of the file, or the conversion's error ("Scoreloom.Expression").
//  - bpm: the steady tempo and the opening tempo; below 1, or not a number, counts as 1.
//  - beatTimes: ascending, or empty (or a single beat) for a steady tempo.
//  - percussion: notes on channel 9; a bent note is refused.
//  - quantizeGrid: absent for no quantisation, -1 for the suggested grid,
//    n for n subdivisions per beat; quantizeStrength from 0 to 1.
FileDataResult fileData(const QList<MIDIExportNote> &notes, const QList<PedalEvent> &pedalEvents, double bpm,
                        const QList<double> &beatTimes, int meterNumerator, int meterDenominator, bool percussion,
                        std::optional<int> quantizeGrid, double quantizeStrength);

// Writes fileData(...) to `path` atomically: the file is replaced whole or left
// as it was. Returns the conversion's error or the file system's, or nothing
// on success.
std::optional<ScoreloomError> write(const QString &path, const QList<MIDIExportNote> &notes,
                                    const QList<PedalEvent> &pedalEvents, double bpm, const QList<double> &beatTimes,
                                    int meterNumerator, int meterDenominator, bool percussion,
                                    std::optional<int> quantizeGrid, double quantizeStrength);

// A MIDI variable-length quantity: 7-bit groups, most significant first, bit 7
// set on every byte but the last. A negative value is written as 0.
QByteArray variableLength(qint64 value);

// Four bytes, big-endian.
QByteArray uint32(quint32 value);

} // namespace EditedMIDIWriter
