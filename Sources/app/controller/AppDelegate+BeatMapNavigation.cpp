// Moving the edit cursor from beat to beat, nudging the selected beat bars,
// and the time a zoom keeps fixed.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"

#include <algorithm>

namespace {

constexpr double beatTolerance = 1e-6; // a cursor this near a beat counts as on it
// In seconds. The status text in nudgeBeatBars spells the step out as 5 ms, so the two must change
// together.
constexpr double nudgeStep = 0.005;

// The beat the cursor moves to: past the tolerance in the asked direction,
// else the first or the last beat. `beats` is not empty.
double adjacentBeat(const QList<double> &beats, double playhead, int direction)
{
    if (direction < 0) {
        // Both searches are binary and need the beats in ascending order. With beats at 1, 2 and 3
        // and the playhead on 2, the search starts at 1.999999, lands on 2, and the beat before
        // it, 1, is the answer. Without the tolerance, a playhead a rounding error past 2 would
        // find 2 again and the cursor would seem stuck.
        const auto after = std::lower_bound(beats.begin(), beats.end(), playhead - beatTolerance);
        return after == beats.begin() ? beats.front() : *std::prev(after);
    }
    // The mirror case: from 2 the search asks for the first beat beyond 2.000001 and gets 3. A
    // direction of 0 also comes this way.
    const auto next = std::upper_bound(beats.begin(), beats.end(), playhead + beatTolerance);
    return next == beats.end() ? beats.back() : *next;
}

} // namespace

void SCORELOOMAppDelegate::moveCursorToAdjacentBeat(int direction)
{
    const QList<double> &beats = document().beatMap().beats;
    if (beats.isEmpty()) {
        status->setStringValue(QStringLiteral("No beat markers are available"));
        return;
    }
    const double target = adjacentBeat(beats, waveform->playhead(), direction);
    waveform->setPlayhead(target);
    // Comes after setPlayhead, so that the view is judged by the cursor's new place and not by the
    // one it left.
    waveform->centerEditCursorIfOffscreen();
    updateCounters(target);
    status->setStringValue(direction < 0 ? QStringLiteral("Moved to previous beat marker")
                                         : QStringLiteral("Moved to next beat marker"));
}

namespace {

void nudgeBeatBars(SCORELOOMAppDelegate &controller, double delta)
{
    const qsizetype selected = controller.waveform->selectedBeatIndices().size();
    if (selected == 0) {
        controller.status->setStringValue(QStringLiteral("Select one or more beat bars first"));
        return;
    }
    const bool moved = controller.waveform->nudgeSelectedBeats(delta);
    // Done whether or not a bar moved: the playhead stays where it is, but beats shifting around
    // it can change the bar, beat and tempo it shows.
    controller.updateCounters(controller.waveform->playhead());
    controller.status->setStringValue(
        moved ? QStringLiteral("Moved selected beat bar%1 %2 by 5 ms")
                    .arg(selected > 1 ? QStringLiteral("s") : QString(),
                         delta < 0 ? QStringLiteral("earlier") : QStringLiteral("later"))
              : QStringLiteral("Selected beat bar cannot move farther in that direction"));
}

} // namespace

void SCORELOOMAppDelegate::nudgeBeatBarsEarlier()
{
    nudgeBeatBars(*this, -nudgeStep);
}

void SCORELOOMAppDelegate::nudgeBeatBarsLater()
{
    nudgeBeatBars(*this, nudgeStep);
}

// Selected notes take precedence: the pedal and beat selections count only when no note is
// selected. The result is the middle of the whole selected span, not an average of its members:
// notes at 1.0–1.5 and 3.0–4.0 span 1.0 to 4.0 and give 2.5. An empty result means nothing usable
// is selected.
std::optional<double> SCORELOOMAppDelegate::selectedZoomFocusTime() const
{
    std::optional<std::pair<double, double>> notes;
    for (const MIDINotePreview &note : pianoRoll->notes()) {
        if (!pianoRoll->selectedAnnotationIDs.contains(note.id))
            continue;
        notes = notes ? std::pair{std::min(notes->first, note.start), std::max(notes->second, note.end)}
                      : std::pair{note.start, note.end};
    }
    if (notes)
        return (notes->first + notes->second) / 2;

    // The pedal range, if there is one, is the seed that the selected beats widen. Pedal events
    // from 2 to 4 and a beat at 7 make 2 to 7, so the focus is 4.5.
    std::optional<std::pair<double, double>> range = pedalLane->selectedEventTimeRange();
    const QList<double> &beats = document().beatMap().beats;
    for (const int index : waveform->selectedBeatIndices()) {
        // The selection holds indices, not times, so one that does not fit the present beat list
        // is passed over before it is used to read from it.
        if (index < 0 || index >= beats.size())
            continue;
        const double time = beats[index];
        range = range ? std::pair{std::min(range->first, time), std::max(range->second, time)}
                      : std::pair{time, time};
    }
    if (!range)
        return std::nullopt;
    return (range->first + range->second) / 2;
}
