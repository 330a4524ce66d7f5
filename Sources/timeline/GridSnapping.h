#pragma once

#include <QList>

// `time` moved to the nearest step of the beat grid, each beat interval cut
// into `subdivision` steps. Before the first beat the first interval is
// extrapolated, after the last beat the last one; the result is never below 0.
// The time comes back unchanged when snapping cannot apply: snapping off, a
// subdivision below 2, fewer than two beats, or a beat interval that is not
// positive.
double snappedToBeatGrid(double time, const QList<double> &beats, int subdivision, bool enabled);
