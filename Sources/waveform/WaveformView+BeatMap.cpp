// Edits of the beat map as whole undoable steps, and the musical-position
// queries of the counters.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <vector>

using beatmap::roundedToMicroseconds;

namespace {

constexpr double lowestTypedTempo = 20;
constexpr double highestTypedTempo = 400;
// How close the edit cursor must come to a beat for it to count as on it, at most.
constexpr double snapToleranceCap = 0.005;
// Generated grids reach this far past the trim end, to take in its last beat.
constexpr double gridEndSlack = 1e-6;
// A nudge smaller than this moves nothing.
constexpr double smallestNudge = 1e-7;
// A beat context menu opens for a beat at most this far from the click, in points.
constexpr double beatPickDistance = 6;

bool isTypedTempo(double bpm)
{
    return bpm >= lowestTypedTempo && bpm <= highestTypedTempo;
}

bool isInside(qsizetype index, qsizetype count)
{
    return index >= 0 && index < count;
}

// The given indices as a mask over `count` beats; indices outside are dropped.
std::vector<bool> indexMask(const QSet<int> &indices, qsizetype count)
{
    std::vector<bool> mask(size_t(count), false);
    for (int index : indices) {
        if (isInside(index, count))
            mask[size_t(index)] = true;
    }
    return mask;
}

} // namespace

void WaveformView::reportEdit(const EditState &before, const QString &actionName)
{
    if (onEdit)
        onEdit(before, editState(), actionName);
}

// The beat under the edit cursor, or a new beat there: the cursor snaps onto a
// beat nearer than a hundredth of the median interval (5 ms at most).
qsizetype WaveformView::snapOrInsertBeatAtCursor()
{
    if (!beats_.isEmpty()) {
        const double fallback = 60 / std::max(snapshot_ ? snapshot_->bpm : 0.0, 1.0);
        const double median = beatmap::medianBeatInterval(beats_, 0.02).value_or(fallback);
        const double tolerance = std::min(0.01 * median, snapToleranceCap);
        const qsizetype nearest = beatmap::nearestBeatIndex(beats_, playhead_);
        if (std::abs(beats_[nearest] - playhead_) <= tolerance) {
            setPlayhead(beats_[nearest]);
            return nearest;
        }
    }
    const auto after = std::upper_bound(beats_.begin(), beats_.end(), playhead_);
    const qsizetype index = after - beats_.begin();
    beats_.insert(index, roundedToMicroseconds(playhead_));
    return index;
}

void WaveformView::insertBar(int numerator)
{
    if (!snapshot_)
        return;
    const EditState before = editState();
    setMeterNumerator(numerator);
    snapOrInsertBeatAtCursor();
    barStarts_ = beatmap::everyNthIndex(0, meterNumerator_, beats_.size());
    update();
    if (beats_ == before.beats && barStarts_ == before.barStarts)
        return;
    reportEdit(before, QStringLiteral("Insert Beat Bar"));
}

bool WaveformView::markDownbeatAtCursor()
{
    if (!snapshot_)
        return false;
    const EditState before = editState();
    const qsizetype downbeat = snapOrInsertBeatAtCursor();
    QSet<int> bars;
    for (int start : std::as_const(barStarts_)) {
        if (start < downbeat)
            bars.insert(start);
    }
    bars.unite(beatmap::everyNthIndex(downbeat, meterNumerator_, beats_.size()));
    barStarts_ = bars;
    update();
    if (beats_ == before.beats && barStarts_ == before.barStarts)
        return false;
    reportEdit(before, QStringLiteral("Insert Downbeat"));
    return true;
}

bool WaveformView::clearAllBeats()
{
    if (beats_.isEmpty())
        return false;
    const EditState before = editState();
    beats_.clear();
    barStarts_.clear();
    selectedBeatIndices_.clear();
    update();
    reportEdit(before, QStringLiteral("Clear Beat Grid"));
    return true;
}

void WaveformView::deleteSelectedBeats()
{
    const std::vector<bool> selected = indexMask(selectedBeatIndices_, beats_.size());
    if (std::find(selected.begin(), selected.end(), true) == selected.end())
        return;
    const EditState before = editState();
    QList<double> kept;
    kept.reserve(beats_.size());
    for (qsizetype i = 0; i < beats_.size(); ++i) {
        if (!selected[size_t(i)])
            kept.append(beats_[i]);
    }
    beats_ = kept;
    barStarts_ = beatmap::everyNthIndex(0, meterNumerator_, beats_.size());
    selectedBeatIndices_.clear();
    update();
    reportEdit(before, QStringLiteral("Delete Beats"));
}

bool WaveformView::nudgeSelectedBeats(double delta)
{
    if (delta == 0 || selectedBeatIndices_.isEmpty())
        return false;
    const std::vector<bool> moving = locksBeatGrid_ ? std::vector<bool>(size_t(beats_.size()), true)
                                                    : indexMask(selectedBeatIndices_, beats_.size());
    if (std::find(moving.begin(), moving.end(), true) == moving.end())
        return false;
    const EditState before = editState();
    const double applied = beatmap::shiftLimits(beats_, moving, trimStart_, trimEnd_, false).limited(delta);
    if (std::abs(applied) <= smallestNudge)
        return false;
    for (qsizetype i = 0; i < beats_.size(); ++i) {
        if (moving[size_t(i)])
            beats_[i] = roundedToMicroseconds(beats_[i] + applied);
    }
    const int firstSelected = *std::min_element(selectedBeatIndices_.begin(), selectedBeatIndices_.end());
    if (isInside(firstSelected, beats_.size()))
        setPlayhead(beats_[firstSelected]);
    update();
    if (onPosition)
        onPosition(playhead_);
    reportEdit(before, QStringLiteral("Nudge Beat Bars"));
    return true;
}

bool WaveformView::createSteadyGridFromCursor(double bpm, int denominator)
{
    if (!isTypedTempo(bpm) || !(trimEnd_ > trimStart_))
        return false;
    const EditState before = editState();
    const double step = beatmap::beatStep(bpm, denominator);
    const qsizetype nearest = beatmap::nearestBeatIndex(beats_, playhead_);
    const double anchor = nearest >= 0 ? beats_[nearest] : playhead_;

    QList<double> grid;
    for (double beat : std::as_const(beats_)) {
        if (beat < anchor - snapToleranceCap)
            grid.append(beat);
    }
    for (double t = anchor; t <= trimEnd_ + gridEndSlack; t += step)
        grid.append(roundedToMicroseconds(t));
    beats_ = grid;

    qsizetype anchorIndex = 0;
    for (qsizetype i = 0; i < beats_.size(); ++i) {
        if (std::abs(beats_[i] - anchor) < snapToleranceCap) {
            anchorIndex = i;
            break;
        }
    }
    QSet<int> bars;
    for (int start : std::as_const(barStarts_)) {
        if (start < anchorIndex)
            bars.insert(start);
    }
    bars.unite(beatmap::everyNthIndex(anchorIndex, meterNumerator_, beats_.size()));
    barStarts_ = bars;
    selectedBeatIndices_.clear();
    if (isInside(anchorIndex, beats_.size()))
        selectedBeatIndices_.insert(int(anchorIndex));
    update();
    if (editState() != before)
        reportEdit(before, QStringLiteral("Create Steady Grid"));
    return true;
}

WaveformView::EqualBeatSpreadResult WaveformView::equallySpreadBeatsToNextDownbeat()
{
    using Kind = EqualBeatSpreadResult::Kind;
    if (selectedBeatIndices_.size() != 1 || !isInside(*selectedBeatIndices_.begin(), beats_.size()))
        return {Kind::needsOneSelectedBeat};
    const int start = *selectedBeatIndices_.begin();
    if (!barStarts_.contains(start))
        return {Kind::notADownbeat};
    std::optional<int> next;
    for (int bar : std::as_const(barStarts_)) {
        if (bar > start && isInside(bar, beats_.size()) && (!next || bar < *next))
            next = bar;
    }
    if (!next)
        return {Kind::noFollowingDownbeat};
    const int gap = *next - start;
    const int inner = gap - 1;
    if (inner < 1)
        return {Kind::noInnerBeats};
    const EditState before = editState();
    const double step = (beats_[*next] - beats_[start]) / gap;
    if (!(step > 0))
        return {Kind::noFollowingDownbeat};
    for (int k = 1; k < gap; ++k)
        beats_[start + k] = roundedToMicroseconds(beats_[start] + k * step);
    selectedBeatIndices_ = {start};
    update();
    if (beats_ == before.beats)
        return {Kind::alreadyEven, inner};
    reportEdit(before, QStringLiteral("Equal Spread Beat Bars"));
    return {Kind::spread, inner};
}

bool WaveformView::changeMeter(int numerator)
{
    if (numerator < 1)
        return false;
    const EditState before = editState();
    int firstDownbeat = 0;
    if (!barStarts_.isEmpty())
        firstDownbeat = *std::min_element(barStarts_.begin(), barStarts_.end());
    setMeterNumerator(numerator);
    barStarts_ = beatmap::everyNthIndex(firstDownbeat, meterNumerator_, beats_.size());
    update();
    // Re-laying the bars can drop custom downbeats even at an unchanged
    // numerator, so that too is an undoable step.
    if (meterNumerator_ == before.meterNumerator && barStarts_ == before.barStarts)
        return false;
    reportEdit(before, QStringLiteral("Change Meter"));
    return true;
}

bool WaveformView::applyManualTempo(double bpm, int denominator)
{
    if (!isTypedTempo(bpm) || !(trimEnd_ > trimStart_))
        return false;
    const EditState before = editState();
    const double step = beatmap::beatStep(bpm, denominator);
    const double anchor = numeric::limitBetween(playhead_, trimStart_, trimEnd_);
    std::vector<double> grid{anchor};
    for (double t = anchor - step; t >= trimStart_ - gridEndSlack; t -= step)
        grid.push_back(std::max(t, trimStart_));
    for (double t = anchor + step; t <= trimEnd_ + gridEndSlack; t += step)
        grid.push_back(std::min(t, trimEnd_));
    for (double &t : grid)
        t = roundedToMicroseconds(t);
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    beats_ = QList<double>(grid.begin(), grid.end());
    barStarts_ = beatmap::everyNthIndex(0, meterNumerator_, beats_.size());
    // The old indices would point at unrelated beats of the new grid.
    selectedBeatIndices_.clear();
    update();
    if (editState() != before)
        reportEdit(before, QStringLiteral("Apply Tempo"));
    return true;
}

void WaveformView::applyDetectedRhythm(double bpm, const QList<double> &beats, const QList<double> &downbeats)
{
    if (!snapshot_)
        return;
    const double keptTrimStart = trimStart_, keptTrimEnd = trimEnd_, keptPlayhead = playhead_;
    const double keptZoom = zoom_, keptViewStart = viewStart_;
    setSnapshot(AnalysisSnapshot::replacingRhythm(*snapshot_, bpm, beats, downbeats));
    trimStart_ = keptTrimStart;
    trimEnd_ = keptTrimEnd;
    setPlayhead(keptPlayhead);
    zoom_ = keptZoom;
    viewStart_ = keptViewStart;
    update();
    if (onViewport)
        onViewport();
}

std::optional<beatmap::MusicalPosition> WaveformView::musicalPosition(double seconds) const
{
    return beatmap::musicalPosition(beats_, barStarts_, seconds);
}

std::optional<double> WaveformView::timeFor(int bar, int beat) const
{
    return beatmap::timeFor(beats_, barStarts_, meterNumerator_, bar, beat);
}

QMenu *WaveformView::beatContextMenu(double x)
{
    if (!snapshot_ || !onBeatContextMenu)
        return nullptr;
    const AxisGeometry geometry = axisGeometry();
    const IndexRange visible = beatIndexRange(viewStart_, geometry.visibleEnd());
    qsizetype best = -1;
    double bestDistance = 0;
    for (qsizetype i = visible.lower; i < visible.upper; ++i) {
        const double distance = std::abs(geometry.xForTime(beats_[i]) - x);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best < 0 || !(bestDistance <= beatPickDistance))
        return nullptr;
    if (!selectedBeatIndices_.contains(int(best)))
        selectedBeatIndices_ = {int(best)};
    setFocus(Qt::PopupFocusReason);
    setPlayhead(beats_[best]);
    update();
    return onBeatContextMenu();
}
