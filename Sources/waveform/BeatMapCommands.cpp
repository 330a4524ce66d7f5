/*
 * Implements the beat-map edits as functions that leave the given state alone and return an
 * Outcome with a changed copy, plus a playhead or selection where the edit sets one. An edit with
 * nothing to do, or with unusable input, returns an empty optional, or a Kind for the equal
 * spread. Bar starts are indices into the beats, so commands that add or remove beats settle the
 * beats first and rebuild the bars afterwards. Written beat times are rounded to microseconds.
 */
#include "waveform/BeatMapCommands.h"

#include "model/NumericConversion.h"
#include "waveform/BeatMapArithmetic.h"

#include <algorithm>
#include <cmath>
#include <vector>

using beatmap::roundedToMicroseconds;

namespace beatcommands {
namespace {

constexpr double lowestTypedTempo = 20;
constexpr double highestTypedTempo = 400;
// How close the edit cursor must come to a beat for it to count as on it, at most.
constexpr double snapToleranceCap = 0.005;
// Generated grids reach this far past the trim end, to take in its last beat.
constexpr double gridEndSlack = 1e-6;
// A nudge smaller than this moves nothing.
constexpr double smallestNudge = 1e-7;

bool isTypedTempo(double bpm)
{
    // Both ends are allowed; NaN fails the comparisons and is refused.
    return bpm >= lowestTypedTempo && bpm <= highestTypedTempo;
}

bool isInside(qsizetype index, qsizetype count)
{
    return index >= 0 && index < count;
}

// The given indices as a mask over `count` beats; indices outside are dropped.
std::vector<bool> indexMask(const QSet<int> &indices, qsizetype count)
{
    // Gives constant-time lookups per beat and makes every later index valid, whatever the
    // selection held.
    std::vector<bool> mask(size_t(count), false);
    for (int index : indices) {
        if (isInside(index, count))
            mask[size_t(index)] = true;
    }
    return mask;
}

bool any(const std::vector<bool> &mask)
{
    return std::find(mask.begin(), mask.end(), true) != mask.end();
}

// The beat under the edit cursor, or a new beat there: the cursor snaps onto a
// beat nearer than a hundredth of the median interval (5 ms at most), and then
// stands on it.
qsizetype snapOrInsertBeatAtCursor(Outcome &outcome, double playhead, double analysedBpm)
{
    QList<double> &beats = outcome.after.beats;
    if (!beats.isEmpty()) {
        // Used when no interval exceeds 0.02 s, as with a single beat; the floor of 1 bpm prevents
        // a division by zero.
        const double fallback = 60 / std::max(analysedBpm, 1.0);
        const double median = beatmap::medianBeatInterval(beats, 0.02).value_or(fallback);
        // A median of 0.3 s gives 3 ms; from 0.5 s upwards the cap of 5 ms applies.
        const double tolerance = std::min(0.01 * median, snapToleranceCap);
        const qsizetype nearest = beatmap::nearestBeatIndex(beats, playhead);
        if (std::abs(beats[nearest] - playhead) <= tolerance) {
            outcome.playhead = beats[nearest];
            return nearest;
        }
    }
    // Inserting here keeps the beats ascending. Later beats move up one index, so the bar starts
    // in the outcome no longer fit and the caller must rebuild them.
    const auto after = std::upper_bound(beats.begin(), beats.end(), playhead);
    const qsizetype index = after - beats.begin();
    beats.insert(index, roundedToMicroseconds(playhead));
    return index;
}

// The bars before `index` kept, and bars every meter's length from it on.
QSet<int> barsRelaidFrom(const BeatMapState &map, qsizetype index)
{
    // With meter 4, 12 beats, starts {0, 4, 8} and index 6, the result is {0, 4, 6, 10}: the bar
    // before the index may end up short. Starts below the index stay correct even if a beat was
    // just inserted there.
    QSet<int> bars;
    for (int start : map.barStarts) {
        if (start < index)
            bars.insert(start);
    }
    bars.unite(beatmap::everyNthIndex(index, map.meterNumerator, map.beats.size()));
    return bars;
}

} // namespace

Outcome insertBar(const BeatMapState &before, double playhead, double analysedBpm, int numerator)
{
    Outcome outcome{before, {}, {}};
    // Anything below 2 becomes 1, which makes each beat a bar start.
    outcome.after.meterNumerator = numerator < 2 ? 1 : numerator;
    snapOrInsertBeatAtCursor(outcome, playhead, analysedBpm);
    // Bars are laid afresh from the first beat, so earlier bar starts are not kept, unlike in
    // markDownbeat().
    outcome.after.barStarts = beatmap::everyNthIndex(0, outcome.after.meterNumerator, outcome.after.beats.size());
    return outcome;
}

Outcome markDownbeat(const BeatMapState &before, double playhead, double analysedBpm)
{
    Outcome outcome{before, {}, {}};
    // The beat must be in place before the bars are relaid, as its index and the new beat count
    // both go into them.
    const qsizetype downbeat = snapOrInsertBeatAtCursor(outcome, playhead, analysedBpm);
    outcome.after.barStarts = barsRelaidFrom(outcome.after, downbeat);
    return outcome;
}

Outcome clearAll(const BeatMapState &before)
{
    Outcome outcome{before, {}, QSet<int>{}};
    outcome.after.beats.clear();
    outcome.after.barStarts.clear();
    return outcome;
}

std::optional<Outcome> deleteBeats(const BeatMapState &before, const QSet<int> &selection)
{
    // A selection that is empty or wholly out of range deletes nothing and yields no outcome.
    const std::vector<bool> selected = indexMask(selection, before.beats.size());
    if (!any(selected))
        return std::nullopt;
    Outcome outcome{before, {}, QSet<int>{}};
    QList<double> kept;
    kept.reserve(before.beats.size());
    for (qsizetype i = 0; i < before.beats.size(); ++i) {
        if (!selected[size_t(i)])
            kept.append(before.beats[i]);
    }
    outcome.after.beats = kept;
    // Removing beats shifts the indices after them, so the old starts cannot be reused; bars are
    // counted from the first remaining beat.
    outcome.after.barStarts = beatmap::everyNthIndex(0, before.meterNumerator, kept.size());
    return outcome;
}

std::optional<Outcome> nudge(const BeatMapState &before, const QSet<int> &selection, bool locksBeatGrid, double delta)
{
    if (delta == 0 || selection.isEmpty())
        return std::nullopt;
    const qsizetype count = before.beats.size();
    // With a locked grid the whole map moves, but a non-empty selection is still required above.
    const std::vector<bool> moving = locksBeatGrid ? std::vector<bool>(size_t(count), true)
                                                   : indexMask(selection, count);
    if (!any(moving))
        return std::nullopt;
    // The request is cut to what fits: with beats 1, 2, 3 and only the middle one moving, 1.5
    // becomes 0.99 if the trim range allows it. Order is kept, so the bar starts stay valid.
    const double applied =
        beatmap::shiftLimits(before.beats, moving, before.trimStart, before.trimEnd, false).limited(delta);
    if (std::abs(applied) <= smallestNudge)
        return std::nullopt;
    Outcome outcome{before, {}, {}};
    QList<double> &beats = outcome.after.beats;
    for (qsizetype i = 0; i < count; ++i) {
        if (moving[size_t(i)])
            beats[i] = roundedToMicroseconds(beats[i] + applied);
    }
    // The playhead goes to the lowest selected beat at its new time; if that index is out of
    // range, it stays unset.
    const int firstSelected = *std::min_element(selection.begin(), selection.end());
    if (isInside(firstSelected, count))
        outcome.playhead = beats[firstSelected];
    return outcome;
}

std::optional<Outcome> steadyGridFromCursor(const BeatMapState &before, double playhead, double bpm, int denominator)
{
    // The negated comparison also refuses a NaN trim bound. The tempo check guarantees a positive
    // step, without which the grid loop would not end.
    if (!isTypedTempo(bpm) || !(before.trimEnd > before.trimStart))
        return std::nullopt;
    const double step = beatmap::beatStep(bpm, denominator);
    const qsizetype nearest = beatmap::nearestBeatIndex(before.beats, playhead);
    // The nearest beat is taken however far away it is; the playhead itself serves only when there
    // are no beats.
    const double anchor = nearest >= 0 ? before.beats[nearest] : playhead;

    Outcome outcome{before, {}, QSet<int>{}};
    QList<double> grid;
    for (double beat : before.beats) {
        // Beats up to 5 ms ahead of the anchor are dropped with the later ones, so no
        // near-duplicate is left beside it.
        if (beat < anchor - snapToleranceCap)
            grid.append(beat);
    }
    // From anchor 1 at 120 bpm in quarters with trim end 3 this gives 1, 1.5, 2, 2.5 and 3; the
    // slack keeps the last beat despite accumulated rounding error.
    for (double t = anchor; t <= before.trimEnd + gridEndSlack; t += step)
        grid.append(roundedToMicroseconds(t));
    outcome.after.beats = grid;

    qsizetype anchorIndex = 0;
    for (qsizetype i = 0; i < grid.size(); ++i) {
        // The anchor is searched for by closeness because its grid entry was rounded.
        if (std::abs(grid[i] - anchor) < snapToleranceCap) {
            anchorIndex = i;
            break;
        }
    }
    outcome.after.barStarts = barsRelaidFrom(outcome.after, anchorIndex);
    // The grid is empty if the anchor lies beyond the trim end and no beat was kept before it.
    if (isInside(anchorIndex, grid.size()))
        outcome.selection->insert(int(anchorIndex));
    return outcome;
}

std::optional<Outcome> manualTempo(const BeatMapState &before, double playhead, double bpm, int denominator)
{
    if (!isTypedTempo(bpm) || !(before.trimEnd > before.trimStart))
        return std::nullopt;
    const double step = beatmap::beatStep(bpm, denominator);
    // The grid starts at the playhead, not at a nearby beat, and replaces all existing beats. For
    // playhead 1.2, 120 bpm in quarters and trim 0 to 2 it is 0.2, 0.7, 1.2, 1.7.
    const double anchor = numeric::limitBetween(playhead, before.trimStart, before.trimEnd);
    std::vector<double> grid{anchor};
    // The slack may admit a time just outside the trim range; it is then pulled onto the edge.
    for (double t = anchor - step; t >= before.trimStart - gridEndSlack; t -= step)
        grid.push_back(std::max(t, before.trimStart));
    for (double t = anchor + step; t <= before.trimEnd + gridEndSlack; t += step)
        grid.push_back(std::min(t, before.trimEnd));
    for (double &t : grid)
        t = roundedToMicroseconds(t);
    std::sort(grid.begin(), grid.end());
    // Times pulled to an edge or rounded can coincide, and unique() removes only adjacent equals,
    // hence the sort first.
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    // The old selection would point at unrelated beats of the new grid.
    Outcome outcome{before, {}, QSet<int>{}};
    outcome.after.beats = QList<double>(grid.begin(), grid.end());
    outcome.after.barStarts = beatmap::everyNthIndex(0, before.meterNumerator, outcome.after.beats.size());
    return outcome;
}

Outcome changeMeter(const BeatMapState &before, int numerator, int denominator)
{
    Outcome outcome{before, {}, {}};
    // The earliest bar start stays put, so beats before it remain a pickup. Starts {2, 6, 10} over
    // 12 beats become {2, 5, 8, 11} for a numerator of 3.
    int firstDownbeat = 0;
    if (!before.barStarts.isEmpty())
        firstDownbeat = *std::min_element(before.barStarts.begin(), before.barStarts.end());
    outcome.after.meterNumerator = numerator < 2 ? 1 : numerator;
    outcome.after.meterDenominator = denominator;
    outcome.after.barStarts =
        beatmap::everyNthIndex(firstDownbeat, outcome.after.meterNumerator, before.beats.size());
    return outcome;
}

namespace {

EqualSpread refused(EqualSpread::Kind kind)
{
    return {kind, 0, std::nullopt};
}

} // namespace

EqualSpread equalSpreadToNextDownbeat(const BeatMapState &before, const QSet<int> &selection)
{
    using Kind = EqualSpread::Kind;
    const QList<double> &beats = before.beats;
    // The size test comes first, so begin() is never dereferenced on an empty set.
    if (selection.size() != 1 || !isInside(*selection.begin(), beats.size()))
        return refused(Kind::needsOneSelectedBeat);
    const int start = *selection.begin();
    if (!before.barStarts.contains(start))
        return refused(Kind::notADownbeat);
    std::optional<int> next;
    for (int bar : before.barStarts) {
        // The set has no order, so the smallest start beyond the selected one is sought in a full
        // pass.
        if (bar > start && isInside(bar, beats.size()) && (!next || bar < *next))
            next = bar;
    }
    if (!next)
        return refused(Kind::noFollowingDownbeat);
    const int gap = *next - start;
    const int inner = gap - 1;
    if (inner < 1)
        return refused(Kind::noInnerBeats);
    // Both downbeats stay fixed. With index 4 at 2.0 s and index 8 at 4.0 s the step is 0.5, and
    // beats 5 to 7 go to 2.5, 3.0 and 3.5.
    const double step = (beats[*next] - beats[start]) / gap;
    if (!(step > 0))
        return refused(Kind::noFollowingDownbeat);
    Outcome outcome{before, {}, QSet<int>{start}};
    for (int k = 1; k < gap; ++k)
        outcome.after.beats[start + k] = roundedToMicroseconds(beats[start] + k * step);
    // The comparison is exact and follows rounding, so evenly spaced beats that are not on whole
    // microseconds can still count as spread. Both kinds carry the outcome.
    const Kind kind = outcome.after.beats == beats ? Kind::alreadyEven : Kind::spread;
    return {kind, inner, outcome};
}

} // namespace beatcommands
