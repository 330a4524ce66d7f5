#pragma once

#include "model/BeatMapState.h"

#include <QSet>
#include <optional>

// The beat-map edits as pure functions of the map before them. Each gives the
// map after it, and the edit cursor and beat selection it leaves where it
// moves them; the waveform view commits the map and records the edit. Beat
// times they write are whole microseconds.
namespace beatcommands {

struct Outcome {
    BeatMapState after;
    std::optional<double> playhead;
    std::optional<QSet<int>> selection;
};

// `analysedBpm` is the analysis's tempo, the fallback beat length when the
// map has too few beats to measure one.
Outcome insertBar(const BeatMapState &before, double playhead, double analysedBpm, int numerator);
Outcome markDownbeat(const BeatMapState &before, double playhead, double analysedBpm);
Outcome clearAll(const BeatMapState &before);
// Empty when no selected beat exists.
std::optional<Outcome> deleteBeats(const BeatMapState &before, const QSet<int> &selection);
// Empty when nothing moves. A locked grid moves every beat.
std::optional<Outcome> nudge(const BeatMapState &before, const QSet<int> &selection, bool locksBeatGrid,
                             double delta);
// Empty when refused: a tempo outside 20...400 BPM or an empty trim range.
std::optional<Outcome> steadyGridFromCursor(const BeatMapState &before, double playhead, double bpm,
                                            int denominator);
std::optional<Outcome> manualTempo(const BeatMapState &before, double playhead, double bpm, int denominator);
// Re-lays the bars from the first downbeat with the new meter.
Outcome changeMeter(const BeatMapState &before, int numerator, int denominator);

// Spreading the beats between the one selected downbeat and the next one evenly.
struct EqualSpread {
    enum class Kind { spread, alreadyEven, needsOneSelectedBeat, notADownbeat, noFollowingDownbeat, noInnerBeats };
    Kind kind = Kind::needsOneSelectedBeat;
    int innerBeats = 0;
    std::optional<Outcome> outcome; // for spread and alreadyEven
};
EqualSpread equalSpreadToNextDownbeat(const BeatMapState &before, const QSet<int> &selection);

} // namespace beatcommands
