/*
 * Repairs a stored beat map in two steps. repaired() puts the beats in order and carries the bar
 * starts along by index; beatMapForAnalysis() later fits the trim range to the analysed duration.
 * Both replace an unusable meter value by 4, each half of the meter on its own.
 */
#include "documents/ProjectRhythmRepair.h"

#include "model/NumericConversion.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace ProjectRhythmRepair {

bool isValidNumerator(int numerator)
{
    return numerator >= 1;
}

bool isValidDenominator(int denominator)
{
    // A power of two has a single bit set: 8 & 7 is 0, but 6 & 5 is 4. The first test is needed
    // because 0 & -1 is 0 as well.
    return denominator >= 1 && (denominator & (denominator - 1)) == 0;
}

ProjectRhythm repaired(ProjectRhythm stored, const QList<double> &beats, const QList<int> &barStarts)
{
    if (!isValidNumerator(stored.meterNumerator))
        stored.meterNumerator = 4;
    if (!isValidDenominator(stored.meterDenominator))
        stored.meterDenominator = 4;

    // JSON holds no NaN, so a plain order is a strict weak order here.
    QList<qsizetype> order(beats.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return beats[a] < beats[b]; });

    QList<int> newIndex(beats.size());
    stored.beats.clear();
    stored.beats.reserve(beats.size());
    // Equal beats share one new index. Beats 2, 0, 1, 1 become 0, 1, 2, and old indices 0 to 3 map
    // to 2, 0, 1, 1, so bar starts 0, 3 and 9 end as 1 and 2.
    for (const qsizetype old : order) {
        if (stored.beats.isEmpty() || stored.beats.last() != beats[old])
            stored.beats.append(beats[old]);
        newIndex[old] = int(stored.beats.size() - 1);
    }

    std::set<int> starts;
    for (const int old : barStarts) {
        if (old >= 0 && old < beats.size())
            starts.insert(newIndex[old]);
    }
    stored.barStarts = QList<int>(starts.begin(), starts.end());
    return stored;
}

BeatMapState beatMapForAnalysis(const ProjectRhythm &rhythm, double duration)
{
    const double length = std::isfinite(duration) && duration > 0 ? duration : 0;
    BeatMapState state;
    state.beats = rhythm.beats;
    // The end is limited first because it bounds the start: with a duration of 10, a stored range
    // of 11 to 12 becomes 10 to 10.
    state.trimEnd = numeric::limitBetween(rhythm.trimEnd.value_or(length), 0, length);
    state.trimStart = numeric::limitBetween(rhythm.trimStart, 0, state.trimEnd);
    state.barStarts = QSet<int>(rhythm.barStarts.begin(), rhythm.barStarts.end());
    state.meterNumerator = isValidNumerator(rhythm.meterNumerator) ? rhythm.meterNumerator : 4;
    state.meterDenominator = isValidDenominator(rhythm.meterDenominator) ? rhythm.meterDenominator : 4;
    return state;
}

} // namespace ProjectRhythmRepair
