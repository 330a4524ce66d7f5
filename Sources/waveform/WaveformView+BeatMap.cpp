// Edits of the beat map as whole undoable steps, and the musical-position
// queries of the counters.

#include "waveform/WaveformView.h"

#include "waveform/BeatMapCommands.h"

#include <QMenu>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A beat context menu opens for a beat at most this far from the click, in points.
constexpr double beatPickDistance = 6;

} // namespace

// Leaves selection and cursor alone by passing both as empty.
bool WaveformView::commitEdit(const EditState &before, EditState after, const QString &actionName)
{
    return commitOutcome(before, {std::move(after), {}, {}}, actionName);
}

// The command's map goes to the document first, so that whatever the cursor
// move reports reads it; the edit is reported last.
bool WaveformView::commitOutcome(const EditState &before, beatcommands::Outcome outcome, const QString &actionName)
{
    // Compared before anything is applied, because the map is moved out in the final report.
    // Selection and cursor are still applied when the map is unchanged, but then neither the
    // document nor onEdit hears of it.
    const bool changed = !(outcome.after == before);
    if (changed)
        document_->setBeatMap(outcome.after);
    if (outcome.selection)
        selectedBeatIndices_ = std::move(*outcome.selection);
    if (outcome.playhead)
        setPlayhead(*outcome.playhead);
    update();
    if (changed && onEdit)
        onEdit(BeatMapEdit{actionName, before, std::move(outcome.after)});
    return changed;
}

double WaveformView::analysedBpm() const
{
    return snapshot_ ? snapshot_->bpm : 0.0;
}

void WaveformView::insertBar(int numerator)
{
    if (!snapshot_)
        return;
    // The state is taken before the command runs and serves both as its input and as the earlier
    // state handed to onEdit.
    const EditState before = editState();
    commitOutcome(before, beatcommands::insertBar(before, playhead(), analysedBpm(), numerator),
                  QStringLiteral("Insert Beat Bar"));
}

bool WaveformView::markDownbeatAtCursor()
{
    if (!snapshot_)
        return false;
    const EditState before = editState();
    // True only if the map really changed, not merely because the command ran.
    return commitOutcome(before, beatcommands::markDownbeat(before, playhead(), analysedBpm()),
                         QStringLiteral("Insert Downbeat"));
}

bool WaveformView::clearAllBeats()
{
    if (beats().isEmpty())
        return false;
    const EditState before = editState();
    commitOutcome(before, beatcommands::clearAll(before), QStringLiteral("Clear Beat Grid"));
    // True whenever there were beats to clear, whatever the commit returns.
    return true;
}

void WaveformView::deleteSelectedBeats()
{
    const EditState before = editState();
    // An empty outcome means nothing is committed, so selection, cursor and document stay as they
    // are.
    if (auto outcome = beatcommands::deleteBeats(before, selectedBeatIndices_))
        commitOutcome(before, std::move(*outcome), QStringLiteral("Delete Beats"));
}

bool WaveformView::nudgeSelectedBeats(double delta)
{
    const EditState before = editState();
    auto outcome = beatcommands::nudge(before, selectedBeatIndices_, locksBeatGrid_, delta);
    if (!outcome)
        return false;
    commitOutcome(before, std::move(*outcome), QStringLiteral("Nudge Beat Bars"));
    // Reported after the commit, so the listener gets the cursor where the nudge left it. This and
    // the true result follow for every outcome the command returns, even one equal to the earlier
    // map.
    if (onPosition)
        onPosition(playhead());
    return true;
}

bool WaveformView::createSteadyGridFromCursor(double bpm, int denominator)
{
    const EditState before = editState();
    auto outcome = beatcommands::steadyGridFromCursor(before, playhead(), bpm, denominator);
    if (!outcome)
        return false;
    // False both when the command gives no outcome and when the new grid equals the present map.
    return commitOutcome(before, std::move(*outcome), QStringLiteral("Create Steady Grid"));
}

WaveformView::EqualBeatSpreadResult WaveformView::equallySpreadBeatsToNextDownbeat()
{
    const EditState before = editState();
    beatcommands::EqualSpread spread = beatcommands::equalSpreadToNextDownbeat(before, selectedBeatIndices_);
    // The kind is carried over by its integer value, so both enumerations must keep their values
    // in step. It is returned even when there is no outcome to commit.
    const auto kind = EqualBeatSpreadResult::Kind(int(spread.kind));
    if (spread.outcome)
        commitOutcome(before, std::move(*spread.outcome), QStringLiteral("Equal Spread Beat Bars"));
    return {kind, spread.innerBeats};
}

// Re-laying the bars can drop custom downbeats even at an unchanged meter, so
// that too is an undoable step; so is a change of the denominator alone, which
// sets the length of a beat for the tempo, the counters and the export.
bool WaveformView::changeMeter(int numerator, int denominator)
{
    if (numerator < 1)
        return false;
    const EditState before = editState();
    return commitOutcome(before, beatcommands::changeMeter(before, numerator, denominator),
                         QStringLiteral("Change Meter"));
}

bool WaveformView::applyManualTempo(double bpm, int denominator)
{
    const EditState before = editState();
    auto outcome = beatcommands::manualTempo(before, playhead(), bpm, denominator);
    if (!outcome)
        return false;
    // The commit's own result is dropped: unlike the steady grid, a tempo that leaves the map as
    // it was still counts as applied.
    commitOutcome(before, std::move(*outcome), QStringLiteral("Apply Tempo"));
    return true;
}

void WaveformView::applyDetectedRhythm(double bpm, const QList<double> &beats, const QList<double> &downbeats)
{
    if (!snapshot_)
        return;
    // Trim, cursor, zoom and view start are read before the snapshot is replaced and put back
    // afterwards, so new beats arrive without disturbing the user's place. Reading them later
    // would pick up whatever setSnapshot left behind.
    const double keptTrimStart = trimStart(), keptTrimEnd = trimEnd(), keptPlayhead = playhead();
    const double keptZoom = zoom(), keptViewStart = viewStart();
    setSnapshot(AnalysisSnapshot::replacingRhythm(*snapshot_, bpm, beats, downbeats));
    BeatMapState map = beatMap();
    map.trimStart = keptTrimStart;
    map.trimEnd = keptTrimEnd;
    // Stored directly as a loaded map rather than through commitOutcome, so this method does not
    // report it to onEdit as an edit.
    document_->setBeatMap(std::move(map), EditDocument::Change::loaded);
    setPlayhead(keptPlayhead);
    axis_->restoreViewport(keptZoom, keptViewStart);
    update();
    if (onViewport)
        onViewport();
}

std::optional<beatmap::MusicalPosition> WaveformView::musicalPosition(double seconds) const
{
    return beatmap::musicalPosition(beats(), barStarts(), seconds);
}

std::optional<double> WaveformView::timeFor(int bar, int beat) const
{
    return beatmap::timeFor(beats(), barStarts(), meterNumerator(), bar, beat);
}

QMenu *WaveformView::beatContextMenu(double x)
{
    if (!snapshot_ || !onBeatContextMenu)
        return nullptr;
    const AxisGeometry geometry = axisGeometry();
    const IndexRange visible = beatIndexRange(viewStart(), geometry.visibleEnd());
    // A value of -1 means no beat has been found yet, which lets the first visible beat win
    // whatever its distance.
    qsizetype best = -1;
    double bestDistance = 0;
    for (qsizetype i = visible.lower; i < visible.upper; ++i) {
        const double distance = std::abs(geometry.xForTime(beats()[i]) - x);
        // The strict comparison keeps the earlier beat on a tie: with beats at x 100 and 110, a
        // click at 105 picks the one at 100.
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    // A click at 93 is 7 points from a beat at 100 and opens no menu. The negated form also turns
    // away a distance that is not a number.
    if (best < 0 || !(bestDistance <= beatPickDistance))
        return nullptr;
    // A beat already selected keeps the whole selection, so the menu can act on several beats; any
    // other beat replaces it.
    if (!selectedBeatIndices_.contains(int(best)))
        selectedBeatIndices_ = {int(best)};
    setFocus(Qt::PopupFocusReason);
    // Selection, focus and cursor are settled before the callback builds the menu, so it sees the
    // clicked beat as current.
    setPlayhead(beats()[best]);
    update();
    return onBeatContextMenu();
}
