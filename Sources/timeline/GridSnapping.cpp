/*
 * Snaps a time by choosing one beat interval, dividing it evenly and rounding to the nearest
 * division.
 */
#include "timeline/GridSnapping.h"

#include <algorithm>
#include <cmath>

double snappedToBeatGrid(double time, const QList<double> &beats, int subdivision, bool enabled)
{
    const qsizetype count = beats.size();
    if (!enabled || subdivision < 2 || count < 2)
        return time;
    const qsizetype i = std::lower_bound(beats.begin(), beats.end(), time) - beats.begin();
    // The clamp picks the first or last interval for times outside the beats. With beats 1, 2, 4,
    // time 2.6 and subdivision 4, k is 1, the step 0.5 and the result 2.5.
    const qsizetype k = std::max<qsizetype>(std::min(i - 1, count - 2), 0);
    const double step = (beats[k + 1] - beats[k]) / subdivision;
    // Written as a negation so that a NaN step is refused too.
    if (!(step > 0))
        return time;
    const double result = beats[k] + std::round((time - beats[k]) / step) * step;
    return result >= 0 ? result : 0;
}
