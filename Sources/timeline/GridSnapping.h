#pragma once

#include <QList>

#include <algorithm>

// `time` moved to the nearest step of the beat grid, each beat interval cut
// into `subdivision` steps. Before the first beat the first interval is
// extrapolated, after the last beat the last one; the result is never below 0.
// The time comes back unchanged when snapping cannot apply: snapping off, a
// subdivision below 2, fewer than two beats, or a beat interval that is not
// positive.
double snappedToBeatGrid(double time, const QList<double> &beats, int subdivision, bool enabled);

// Calls `visit(t)` for every inner grid line of the beat intervals that reach
// the view [visibleStart, visibleEnd], each interval cut into `subdivision`
// steps; nothing with a subdivision below 2 or fewer than two beats.
template <typename Visit>
void forEachSubdivisionTime(const QList<double> &beats, int subdivision, double visibleStart, double visibleEnd,
                            Visit visit)
{
    if (subdivision < 2 || beats.size() < 2)
        return;
    // The first interval whose end reaches the view.
    qsizetype i = std::lower_bound(beats.begin(), beats.end(), visibleStart) - beats.begin();
    for (i = std::max<qsizetype>(i - 1, 0); i + 1 < beats.size() && beats[i] <= visibleEnd; ++i) {
        const double b0 = beats[i];
        const double b1 = beats[i + 1];
        if (b1 < visibleStart)
            continue;
        for (int k = 1; k < subdivision; ++k)
            visit(b0 + k * (b1 - b0) / subdivision);
    }
}
