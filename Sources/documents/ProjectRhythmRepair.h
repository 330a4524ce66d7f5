#pragma once

#include "documents/ProjectModel.h"
#include "model/BeatMapState.h"

// Brings a stored beat map back within what the editors and the MIDI writer
// rely on: strictly rising beats, bar starts that index beats, a meter of at
// least one beat per bar over a power-of-two note value, and
// 0 <= trim start <= trim end <= duration.
namespace ProjectRhythmRepair {

bool isValidNumerator(int numerator);
bool isValidDenominator(int denominator);

// `stored` with `beats` sorted and made distinct and `barStarts` (indices into
// the unsorted `beats`) moved with their beats; indices that name no beat are
// dropped. An invalid meter numerator or denominator becomes 4.
ProjectRhythm repaired(ProjectRhythm stored, const QList<double> &beats, const QList<int> &barStarts);

// The beat map to apply after an analysis of `duration` seconds: the trim end
// defaults to the duration, and both trims are limited to [0, duration] with
// the start no later than the end.
BeatMapState beatMapForAnalysis(const ProjectRhythm &rhythm, double duration);

} // namespace ProjectRhythmRepair
