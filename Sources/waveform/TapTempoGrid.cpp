/*
 * Starts a tapped grid at a cursor, grows it one beat at a time and reads a tempo from the result.
 * The start step cuts the map at the cursor and returns the kept bars and their anchor, which each
 * later tap needs to lay out its bars. No state is held here: the caller passes the map and grid
 * back in for the next tap.
 */
#include "waveform/TapTempoGrid.h"

#include "model/NumericConversion.h"
#include "waveform/BeatMapArithmetic.h"

#include <algorithm>
#include <cmath>

namespace taptempo {

namespace {

constexpr double startTolerance = 1e-6;

} // namespace

Start begin(const BeatMapState &before, double playhead)
{
    Start start{before, {playhead, 0, {}}, 0};
    // Finds the first beat not before the cursor, so a beat exactly on it is removed too: beats 1,
    // 2, 3 with the cursor at 2 keep only the first. The search needs ascending beats.
    const auto first = std::lower_bound(before.beats.begin(), before.beats.end(), playhead);
    start.firstRemovedBeat = int(first - before.beats.begin());
    start.after.beats.resize(start.firstRemovedBeat);
    for (const int bar : before.barStarts) {
        if (bar < start.firstRemovedBeat) {
            start.grid.preservedBarStarts.insert(bar);
            start.grid.barAnchorIndex = std::max(start.grid.barAnchorIndex, bar);
        }
    }
    start.after.barStarts = start.grid.preservedBarStarts;
    return start;
}

std::optional<BeatMapState> addBeat(const BeatMapState &current, const TappedGrid &grid, double seconds)
{
    const double time = numeric::limitBetween(seconds, current.trimStart, current.trimEnd);
    if (time < grid.startTime - startTolerance)
        return std::nullopt;
    const bool crowded = std::any_of(current.beats.begin(), current.beats.end(),
                                     [time](double beat) { return std::abs(beat - time) <= minimumSpacing; });
    if (crowded)
        return std::nullopt;
    BeatMapState after = current;
    const double rounded = beatmap::roundedToMicroseconds(time);
    // Inserting in sorted position keeps the beats ascending even when taps arrive out of order.
    after.beats.insert(std::upper_bound(after.beats.begin(), after.beats.end(), rounded), rounded);
    after.barStarts = grid.preservedBarStarts
                      + beatmap::everyNthIndex(grid.barAnchorIndex, std::max(1, after.meterNumerator),
                                               after.beats.size());
    return after;
}

std::optional<double> tempo(const QList<double> &beats, int denominator)
{
    const std::optional<double> interval = beatmap::medianBeatInterval(beats, 0);
    if (!interval)
        return std::nullopt;
    // Beats 0.5 s apart with denominator 8 give 60 / 0.5 * 4 / 8 = 60.
    return 60 / *interval * 4 / std::max(1, denominator);
}

} // namespace taptempo
