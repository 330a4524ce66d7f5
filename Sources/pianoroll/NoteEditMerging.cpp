/*
 * Cuts, merges and splits selected notes on a copy of the array and returns that copy with its new
 * selection. The overlap and merge commands read sorted copies of the selected notes, write each
 * change into the array copy through an id-to-index table, and collect the ids to drop. Those are
 * removed only at the end, since an earlier removal would shift the indexes in the table.
 * Splitting only replaces and appends, so its indexes hold too. A command that finds nothing to do
 * returns its input unchanged.
 */
#include "pianoroll/NoteEditMerging.h"

#include "model/FloatOrdering.h"
#include "model/UUIDText.h"
#include "pianoroll/NoteEditOrdering.h"
#include "pianoroll/NoteEditSelection.h"
#include "pianoroll/NoteEditSupport.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using noteEditSupport::markEdited;
using noteEditSupport::minimumDuration;
using noteEditSupport::onsetTolerance;

QList<MIDINotePreview> withoutIDs(const QList<MIDINotePreview> &notes, const QSet<QString> &removed)
{
    QList<MIDINotePreview> kept;
    kept.reserve(notes.size() - removed.size());
    for (const MIDINotePreview &note : notes) {
        if (!removed.contains(note.id))
            kept.append(note);
    }
    return kept;
}

// True when an earlier element of `sorted` (in adjacency order) has the same
// pitch as element k and an onset within the tolerance of it.
bool repeatsAnEarlierOnset(const QList<MIDINotePreview> &sorted, qsizetype k)
{
    const MIDINotePreview &note = sorted[k];
    // The sort puts onsets within the tolerance right before k.
    for (qsizetype j = k - 1; j >= 0 && note.start - sorted[j].start <= onsetTolerance; --j) {
        // Another pitch may stand between two notes that count as one onset, so a mismatch does
        // not end the search. With pitch 60 at 1.0, 64 at 1.00000002 and 60 at 1.00000005, the
        // third note passes over 64 and finds the first.
        if (sorted[j].pitch == note.pitch)
            return true;
    }
    return false;
}

// The first element after k whose onset is later than k's by more than the tolerance.
const MIDINotePreview *nextLaterOnset(const QList<MIDINotePreview> &sorted, qsizetype k)
{
    const double after = sorted[k].start + onsetTolerance;
    // The list is sorted by start, so a binary search works. From an onset at 2.0, a note at
    // 2.00000005 is still the same onset and is passed over.
    const auto it = std::upper_bound(sorted.cbegin() + k + 1, sorted.cend(), after,
                                     [](double t, const MIDINotePreview &n) {
                                         return numeric::lessWithNaNLast(t, n.start);
                                     });
    // Starts that are not numbers sort last, so the search can land on one. The second test then
    // reports no next onset instead of a time nothing can be cut at.
    if (it == sorted.cend() || !(it->start > after))
        return nullptr;
    return &*it;
}

// The curves of a pitch group in merge order, laid out in absolute time and
// rescaled to the merged note from `start` to `end`. Each note's curve starts
// from 0 at its onset and falls back to 0 where the next note begins or where
// it ends, unless that is the end of the merged note.
QList<PitchBendPoint> mergedBendCurve(const QList<MIDINotePreview> &group, double start, double end)
{
    struct TimedBend {
        double time;
        double semitones;
    };
    std::vector<TimedBend> points;
    for (qsizetype k = 0; k < group.size(); ++k) {
        const MIDINotePreview &note = group[k];
        // For notes 0.0 to 2.0 and 1.0 to 3.0 the first segment ends at 1.0: from there on the
        // second note's curve counts, and later bends of the first are left out.
        const double segmentEnd = k + 1 < group.size() ? std::min(group[k + 1].start, note.end) : note.end;
        points.push_back({note.start, 0});
        for (const PitchBendPoint &bend : note.pitchBends) {
            const double t = note.start + bend.position * (note.end - note.start);
            if (t < segmentEnd)
                points.push_back({t, bend.semitones});
        }
        if (end > segmentEnd)
            points.push_back({segmentEnd, 0});
    }
    // The sort must be stable: points at the same time keep the order they were added in, so a
    // note's opening 0 stays before its own bend at position 0.
    std::stable_sort(points.begin(), points.end(), [](const TimedBend &a, const TimedBend &b) {
        return numeric::lessWithNaNLast(a.time, b.time);
    });
    // A merged note of no length has no place to put a bend but its start.
    const double span = end - start;
    QList<PitchBendPoint> curve;
    curve.reserve(qsizetype(points.size()));
    // Positions are fractions of the merged note: in a note from 1.0 to 3.0, a point at 1.5 gets
    // (1.5 - 1.0) / 2.0 = 0.25.
    for (const TimedBend &point : points)
        curve.append({span > 0 ? (point.time - start) / span : 0, point.semitones});
    return curve;
}

} // namespace

NoteEditResult removeSelectedNoteOverlaps(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
{
    if (selection.size() < 2)
        return NoteEditResult::unchanged(notes, selection);
    QList<MIDINotePreview> sorted = noteEditOrdering::selectedNotes(notes, selection);
    std::stable_sort(sorted.begin(), sorted.end(), noteEditOrdering::precedesInAdjacencyOrder);
    const QHash<QString, qsizetype> indexByID = noteEditOrdering::firstIndexByID(notes);

    QList<MIDINotePreview> after = notes;
    QSet<QString> removed;
    int count = 0;
    // Decisions are read from the sorted copies, which keep their original times, so one cut does
    // not influence the next. Selected notes 0.0 to 2.0 at pitch 60 and 1.0 to 3.0 at pitch 64
    // give a first note ending at 1.0, an unchanged second note and a count of 1.
    for (qsizetype k = 0; k < sorted.size(); ++k) {
        const MIDINotePreview &note = sorted[k];
        if (repeatsAnEarlierOnset(sorted, k)) {
            removed.insert(note.id);
            ++count;
            continue;
        }
        const MIDINotePreview *next = nextLaterOnset(sorted, k);
        if (next && note.end > next->start) {
            MIDINotePreview &cut = after[indexByID.value(note.id)];
            cut.end = next->start;
            markEdited(cut);
            ++count;
        }
    }
    if (count == 0)
        return NoteEditResult::unchanged(notes, selection);
    QSet<QString> remaining = selection;
    remaining.subtract(removed);
    return {true, withoutIDs(after, removed), remaining, QStringLiteral("Remove Note Overlaps"), count,
            std::nullopt};
}

NoteEditResult unifySelectedNotesByPitch(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
{
    if (selection.size() < 2)
        return NoteEditResult::unchanged(notes, selection);
    QMap<int, QList<MIDINotePreview>> groups;
    for (const MIDINotePreview &note : noteEditOrdering::selectedNotes(notes, selection))
        groups[note.pitch].append(note);
    const QHash<QString, qsizetype> indexByID = noteEditOrdering::firstIndexByID(notes);

    QList<MIDINotePreview> after = notes;
    QSet<QString> removed;
    QSet<QString> newSelection = selection;
    for (QList<MIDINotePreview> &group : groups) {
        if (group.size() < 2)
            continue;
        std::stable_sort(group.begin(), group.end(), noteEditOrdering::precedesInMergeOrder);
        // The merge order puts the smallest start first, but the largest end can belong to any
        // note of the group, hence the loop. Notes 1.0 to 4.0 and 2.0 to 3.0 merge to 1.0 to 4.0.
        const double start = group.first().start;
        double end = group.first().end;
        bool bends = false;
        for (const MIDINotePreview &note : std::as_const(group)) {
            end = std::max(end, note.end);
            bends = bends || !note.pitchBends.isEmpty();
        }
        MIDINotePreview &keeper = after[indexByID.value(group.first().id)];
        keeper.start = start;
        keeper.end = end;
        // The curve is built from the group's copies, which still have their own starts and ends
        // although the keeper has already been stretched. Without any bends the keeper's empty
        // curve stays as it is.
        if (bends)
            keeper.pitchBends = mergedBendCurve(group, start, end);
        markEdited(keeper);
        for (qsizetype k = 1; k < group.size(); ++k) {
            removed.insert(group[k].id);
            newSelection.remove(group[k].id);
        }
        newSelection.insert(group.first().id);
    }
    if (removed.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    QList<MIDINotePreview> kept = withoutIDs(after, removed);
    const std::optional<double> anchor = selectedNoteAnchorTime(kept, newSelection);
    // With distinct ids, a group of three and a group of two absorb 2 + 1 notes and report 3.
    return {true, std::move(kept), newSelection, QStringLiteral("Unify Notes by Pitch"), int(removed.size()),
            anchor};
}

NoteEditResult divideSelectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double time, const std::function<QString()> &newID)
{
    if (selection.isEmpty())
        return NoteEditResult::unchanged(notes, selection);
    const QHash<QString, qsizetype> indexByID = noteEditOrdering::firstIndexByID(notes);
    QList<MIDINotePreview> after = notes;
    QSet<QString> rightParts;
    int count = 0;
    for (const MIDINotePreview &note : notes) {
        // The comparisons are negated so that a time or note edge that is not a number fails them
        // and the note is left whole.
        if (!selection.contains(note.id) || !(time - note.start >= minimumDuration)
            || !(note.end - time >= minimumDuration))
            continue;
        MIDINotePreview left = note.cropped(note.start, time, 0);
        markEdited(left);
        after[indexByID.value(note.id)] = std::move(left);
        // Both parts are cropped from the input note, not from the shortened left part. The loop
        // also walks the input, so appended right parts are not visited and split again.
        MIDINotePreview right = note.cropped(time, note.end, 0);
        right.id = newID();
        markEdited(right);
        rightParts.insert(right.id);
        after.append(std::move(right));
        ++count;
    }
    if (count == 0)
        return NoteEditResult::unchanged(notes, selection);
    return {true, std::move(after), rightParts, QStringLiteral("Split at Playhead"), count, std::nullopt};
}

NoteEditResult divideSelectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double time)
{
    // Ids come from newUUIDString here; the other overload leaves their source to the caller.
    return divideSelectedNotes(notes, selection, time, newUUIDString);
}
