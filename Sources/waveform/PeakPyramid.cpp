/*
 * Peaks are reduced once by pairwise maxima, so a narrow peak survives in coarser levels.
 * chooseLevels turns a zoom into two neighbouring levels and a fraction, and valueAt blends them
 * so that the shape changes gradually between zooms.
 */
#include "waveform/PeakPyramid.h"

#include <algorithm>
#include <cmath>

PeakPyramid::PeakPyramid(const QList<double> &peaks)
{
    if (peaks.isEmpty())
        return;
    levels_.emplace_back(peaks.begin(), peaks.end());
    // Five peaks give levels of 5, 3 and 2 elements.
    while (levels_.back().size() > 2) {
        const std::vector<double> &below = levels_.back();
        std::vector<double> level;
        level.reserve((below.size() + 1) / 2);
        for (size_t k = 0; 2 * k < below.size(); ++k) {
            const size_t left = 2 * k;
            level.push_back(left + 1 < below.size() ? std::max(below[left], below[left + 1]) : below[left]);
        }
        // Growing levels_ may move its elements, so `below` must not be used after this; the next
        // round binds it afresh.
        levels_.push_back(std::move(level));
    }
}

PeakPyramid::LevelChoice PeakPyramid::chooseLevels(double span, double duration, int columns) const
{
    LevelChoice choice;
    if (levels_.empty() || !(duration > 0) || columns < 1)
        return choice;
    const int top = int(levels_.size()) - 1;
    // 3000 peaks over the whole duration on 1000 columns are 3 per column; log2 of that is about
    // 1.58, giving base 1, next 2 and blend 0.58.
    const double perColumn = double(levels_.front().size()) * span / duration / columns;
    const double u = perColumn >= 1 ? std::max(std::log2(perColumn), 0.0) : 0.0;
    if (!std::isfinite(u)) {
        choice.base = choice.next = top;
        return choice;
    }
    const double whole = std::floor(u);
    choice.base = int(std::min(whole, double(top)));
    choice.next = std::min(choice.base + 1, top);
    choice.blend = choice.base + 1 <= top ? u - whole : 0.0;
    return choice;
}

double PeakPyramid::interpolatedPeak(const std::vector<double> &level, double time, double duration)
{
    const size_t n = level.size();
    if (n == 0)
        return 0;
    if (n == 1)
        return level[0];
    const double last = double(n - 1);
    double q = time / duration * last;
    // The negated test also sends NaN to 0, so the cast to an index stays in range.
    if (!(q >= 0))
        q = 0;
    if (q > last)
        q = last;
    const size_t i = size_t(q);
    const size_t j = std::min(i + 1, n - 1);
    return level[i] + (level[j] - level[i]) * (q - double(i));
}

double PeakPyramid::valueAt(const LevelChoice &choice, double time, double duration) const
{
    if (levels_.empty())
        return 0;
    double v = interpolatedPeak(levels_[size_t(choice.base)], time, duration);
    if (choice.blend > 0)
        v += (interpolatedPeak(levels_[size_t(choice.next)], time, duration) - v) * choice.blend;
    return v;
}
