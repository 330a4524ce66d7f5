#pragma once

#include "model/BeatMapState.h"

#include <QSet>
#include <optional>

// A beat grid tapped along with playback, as pure functions of the beat map:
// tapping keeps the beats before the edit cursor and the bars among them,
// and lays each tapped beat into bars counted on from the last kept bar start.
namespace taptempo {

// What tapping keeps from the moment it began.
struct TappedGrid {
    double startTime = 0;        // the edit cursor when tapping began
    int barAnchorIndex = 0;      // the last kept bar start, else 0
    QSet<int> preservedBarStarts; // the bar starts before the cursor
    bool operator==(const TappedGrid &) const = default;
};

struct Start {
    BeatMapState after;   // the beats from the cursor on removed
    TappedGrid grid;
    int firstRemovedBeat = 0; // selected indices from here on are gone
};
Start begin(const BeatMapState &before, double playhead);

// The map with one more tapped beat at `seconds` (limited to the trim range,
// whole microseconds); empty when refused: earlier than the start, or within
// `minimumSpacing` of a beat (exactly that far included).
inline constexpr double minimumSpacing = 0.055;
std::optional<BeatMapState> addBeat(const BeatMapState &current, const TappedGrid &grid, double seconds);

// The tempo of the taps in quarter notes per minute: the median of the
// positive beat intervals, for beats of note value `denominator`. Empty
// without such an interval.
std::optional<double> tempo(const QList<double> &beats, int denominator);

} // namespace taptempo
