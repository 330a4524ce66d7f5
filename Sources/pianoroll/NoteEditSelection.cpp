/*
 * Works out which note to select next and what time the selected notes span. Stepping sorts a copy
 * of the notes, so the caller's array order stays as it was, while the anchor time is simply the
 * lower edge of the span.
 */
#include "pianoroll/NoteEditSelection.h"

#include "pianoroll/NoteEditOrdering.h"

#include <algorithm>

NoteSelectionResult selectAdjacentAnnotation(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                             int direction)
{
    const NoteSelectionResult refused{false, selection, std::nullopt};
    if (direction == 0 || notes.isEmpty())
        return refused;
    QList<MIDINotePreview> ordered = notes;
    std::stable_sort(ordered.begin(), ordered.end(), noteEditOrdering::precedesInAdjacencyOrder);

    std::optional<qsizetype> first;
    std::optional<qsizetype> last;
    // Only the outermost selected positions matter. With five ordered notes and positions 1 and 3
    // selected, a step back goes to 0 and a step forward to 4, not to the unselected note between
    // them.
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (!selection.contains(ordered[i].id))
            continue;
        if (!first)
            first = i;
        last = i;
    }
    qsizetype target = 0;
    if (first)
        target = direction < 0 ? *first - 1 : *last + 1;
    else
        target = direction < 0 ? ordered.size() - 1 : 0;
    // Stepping past either end is refused; it does not wrap round.
    if (target < 0 || target >= ordered.size())
        return refused;
    return {true, {ordered[target].id}, ordered[target].start};
}

NoteSelectionResult clearedSelection(const QSet<QString> &selection)
{
    if (selection.isEmpty())
        return {false, selection, std::nullopt};
    return {true, {}, std::nullopt};
}

std::optional<double> selectedNoteAnchorTime(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
{
    const std::optional<NoteTimeRange> range = selectedNoteTimeRange(notes, selection);
    if (!range)
        return std::nullopt;
    return range->lower;
}

std::optional<NoteTimeRange> selectedNoteTimeRange(const QList<MIDINotePreview> &notes,
                                                   const QSet<QString> &selection)
{
    std::optional<NoteTimeRange> range;
    if (selection.isEmpty())
        return range;
    for (const MIDINotePreview &note : notes) {
        if (!selection.contains(note.id))
            continue;
        // The first selected note sets the range, because starting from the default zeros would
        // pull the lower edge down to 0.
        if (!range)
            range = NoteTimeRange{note.start, note.end};
        else
            range = NoteTimeRange{std::min(range->lower, note.start), std::max(range->upper, note.end)};
    }
    return range;
}
