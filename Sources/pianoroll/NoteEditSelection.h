#pragma once

#include "pianoroll/NoteEditResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// Selection commands and summaries of the roll. They never change the notes.

// The smallest start among the selected notes; nothing when none is selected.
std::optional<double> selectedNoteAnchorTime(const QList<MIDINotePreview> &notes, const QSet<QString> &selection);

struct NoteTimeRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const NoteTimeRange &) const = default;
};

// The smallest selected start to the largest selected end; nothing when no
// note is selected.
std::optional<NoteTimeRange> selectedNoteTimeRange(const QList<MIDINotePreview> &notes,
                                                   const QSet<QString> &selection);

// The note before the earliest selected one (`direction` < 0) or after the
// latest selected one (`direction` > 0), in adjacency order, selected alone;
// with nothing selected, the last or the first note. Refused for direction 0,
// without notes, or when no note lies in that direction. Reports the new
// note's start.
NoteSelectionResult selectAdjacentAnnotation(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                             int direction);

// The selection emptied; refused when it already is.
NoteSelectionResult clearedSelection(const QSet<QString> &selection);
