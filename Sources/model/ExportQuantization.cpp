/*
 * Moves note times toward a rhythmic grid, and picks a grid that suits the notes. With two or more
 * beat times the grid divides each beat interval equally; otherwise it is the multiples of a step
 * derived from the tempo. suggestedGrid only measures how far note starts lie from each candidate
 * grid, while quantized moves starts and ends on a copy of the notes.
 */
#include "model/ExportQuantization.h"

#include "model/FloatOrdering.h"
#include "model/NumericConversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace EditedMIDIWriter {
namespace {

constexpr double suggestionTolerance = 0.055; // seconds
constexpr double suggestionShare = 0.85;
constexpr double shortestQuantizedNote = 0.03; // seconds

// Grid points in list order. The nearest point to a time is the one at the
// smallest distance, the earliest in the list on a tie.
class BeatGrid {
public:
    // Beats 0, 0.5 and 1 with two subdivisions give the points 0, 0.25, 0.5, 0.75 and 1. With
    // interval ends, 0.5 is listed twice: once as an end and once as a start.
    BeatGrid(const QList<double> &beats, int subdivision, bool withIntervalEnds)
    {
        for (qsizetype j = 0; j + 1 < beats.size(); ++j) {
            const double step = (beats[j + 1] - beats[j]) / subdivision;
            for (int k = 0; k < subdivision; ++k)
                points_.push_back(beats[j] + k * step);
            if (withIntervalEnds)
                points_.push_back(beats[j] + subdivision * step);
        }
        if (!withIntervalEnds && !beats.isEmpty())
            points_.push_back(beats.back());
        // NaN is checked separately because is_sorted can accept a list that contains it, and the
        // binary search needs a true order.
        ascending_ = std::none_of(points_.begin(), points_.end(), [](double p) { return std::isnan(p); })
            && std::is_sorted(points_.begin(), points_.end());
    }

    double nearest(double time) const
    {
        return points_[ascending_ ? nearestInAscending(time) : nearestByScan(time)];
    }

    double distanceToNearest(double time) const { return std::abs(time - nearest(time)); }

private:
    std::size_t nearestByScan(double time) const
    {
        std::size_t best = 0;
        for (std::size_t i = 1; i < points_.size(); ++i) {
            if (std::abs(time - points_[i]) < std::abs(time - points_[best]))
                best = i;
        }
        return best;
    }

    // Distances fall toward `time` and rise after it, so the nearest point is
    // one of its two neighbours; equal distances further left win ties.
    std::size_t nearestInAscending(double time) const
    {
        const auto above = static_cast<std::size_t>(
            std::lower_bound(points_.begin(), points_.end(), time) - points_.begin());
        std::size_t best = std::min(above, points_.size() - 1);
        if (above > 0 && above < points_.size()
            && !(std::abs(time - points_[above]) < std::abs(time - points_[above - 1])))
            best = above - 1;
        // Steps back over repeated points and equal distances, so that the result agrees with
        // nearestByScan.
        while (best > 0 && std::abs(time - points_[best - 1]) == std::abs(time - points_[best]))
            --best;
        return best;
    }

    std::vector<double> points_;
    bool ascending_ = true;
};

double uniformStep(double bpm, int subdivision)
{
    return 60.0 / bpm / subdivision;
}

double nearestMultiple(double time, double step)
{
    return std::round(time / step) * step;
}

} // namespace

int suggestedGrid(const QList<MIDIExportNote> &notes, const QList<double> &beatTimes, double bpm)
{
    if (notes.isEmpty())
        return 4;
    // Coarsest first, because the first grid that fits is returned.
    for (const int subdivision : {2, 4, 8}) {
        std::vector<double> distances;
        distances.reserve(static_cast<std::size_t>(notes.size()));
        if (beatTimes.size() >= 2) {
            const BeatGrid grid(beatTimes, subdivision, true);
            for (const MIDIExportNote &note : notes)
                distances.push_back(grid.distanceToNearest(note.start));
        } else {
            const double step = uniformStep(bpm, subdivision);
            for (const MIDIExportNote &note : notes)
                distances.push_back(std::abs(note.start - nearestMultiple(note.start, step)));
        }
        std::sort(distances.begin(), distances.end(), numeric::lessWithNaNLast);
        // With 10 notes the index is 8, so the ninth smallest distance decides and one stray note
        // does not rule a grid out.
        const std::size_t index = std::min(distances.size() - 1,
                                           static_cast<std::size_t>(static_cast<double>(distances.size()) * suggestionShare));
        if (distances[index] <= suggestionTolerance)
            return subdivision;
    }
    return 8;
}

QList<MIDIExportNote> quantized(const QList<MIDIExportNote> &notes, std::optional<int> subdivision,
                                double strength, const QList<double> &beatTimes, double bpm)
{
    // A subdivision of -1 also ends here, so a caller that wants the suggested grid has to resolve
    // it first, as fileData does.
    if (!subdivision || *subdivision < 1)
        return notes;
    const int n = *subdivision;
    const double s = numeric::limitBetween(strength, 0, 1);
    const bool followsBeats = beatTimes.size() >= 2;
    // Empty without two beats; nearest needs at least one point, so target must not reach it then.
    const BeatGrid grid(followsBeats ? beatTimes : QList<double>{}, n, false);
    const double step = uniformStep(bpm, n);
    auto target = [&](double time) { return followsBeats ? grid.nearest(time) : nearestMultiple(time, step); };

    QList<MIDIExportNote> moved = notes;
    for (MIDIExportNote &note : moved) {
        const double gridStart = target(note.start);
        const double gridEnd = target(note.end);
        // A time that is not a number stays so, and the conversion refuses the note.
        note.start = numeric::atLeastKeepingNaN(note.start + (gridStart - note.start) * s, 0);
        // Uses the start already moved. On a 0.25 s grid at full strength, a note from 0.24 to
        // 0.26 has both times drawn to 0.25, and its end becomes 0.28.
        note.end = numeric::atLeastKeepingNaN(note.end + (gridEnd - note.end) * s, note.start + shortestQuantizedNote);
    }
    return moved;
}

} // namespace EditedMIDIWriter
