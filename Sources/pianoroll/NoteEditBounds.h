#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/NoteEditOrdering.h"
#include "pianoroll/NoteEditSupport.h"

#include <algorithm>

// Limits shared by the note commands and the mouse gestures.
namespace noteEditBounds {

// The start a note may take when it asks for `wanted`: not before the end of
// an earlier note of its pitch (nor 0), and never closer than the minimum
// duration to its own end. `neighbours` hold the notes as they were before
// the edit.
inline double boundedStart(const MIDINotePreview &note, double wanted, const SamePitchNeighbours &neighbours)
{
    const double lower = neighbours.latestEndAtOrBefore(note.pitch, note.start, note.id).value_or(0);
    return std::max(lower, std::min(wanted, note.end - noteEditSupport::minimumDuration));
}

// A block shift of `wanted`, where the block may move at most `lowest` down
// and `highest` up. A block that already reaches past a limit (its allowed
// shift has the wrong sign) is not pushed further out by the clamp.
inline double boundedBlockShift(double wanted, double lowest, double highest)
{
    return std::min(std::max(wanted, std::min(lowest, 0.0)), std::max(highest, 0.0));
}

} // namespace noteEditBounds
