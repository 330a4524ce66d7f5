/*
 * Defines the sort orders of the note edit commands and the look-ups that bound a note by its
 * same-pitch neighbours. Each order compares one key at a time and moves to the next only on a
 * tie. SamePitchNeighbours sorts the starts and ends of each pitch once, in its constructor, and
 * its queries search those lists while passing over the id they are given. It holds a reference to
 * the note list and indexes into it, so the list must outlive it and keep its order.
 */
#include "pianoroll/NoteEditOrdering.h"

#include "model/FloatOrdering.h"

#include <algorithm>

namespace {

// -1, 0 or 1 as `a` sorts before, with or after `b`; NaN after every number.
int compareNumbers(double a, double b)
{
    if (numeric::lessWithNaNLast(a, b))
        return -1;
    if (numeric::lessWithNaNLast(b, a))
        return 1;
    return 0;
}

int compareInts(int a, int b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int compareIDs(const QString &a, const QString &b)
{
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace

namespace noteEditOrdering {

bool precedesInAdjacencyOrder(const MIDINotePreview &a, const MIDINotePreview &b)
{
    if (const int order = compareNumbers(a.start, b.start))
        return order < 0;
    if (const int order = compareInts(a.pitch, b.pitch))
        return order < 0;
    if (const int order = compareNumbers(a.end, b.end))
        return order < 0;
    // With the id as last key, two notes tie only when all four keys match, so the order of
    // distinct notes does not depend on their place in the array.
    return compareIDs(a.id, b.id) < 0;
}

bool precedesInMergeOrder(const MIDINotePreview &a, const MIDINotePreview &b)
{
    if (const int order = compareNumbers(a.start, b.start))
        return order < 0;
    if (const int order = compareNumbers(a.end, b.end))
        return order < 0;
    return compareIDs(a.id, b.id) < 0;
}

bool precedesInLoadOrder(const MIDINotePreview &a, const MIDINotePreview &b)
{
    if (const int order = compareInts(a.pitch, b.pitch))
        return order < 0;
    // Notes with the same pitch and start tie here, so a caller needs a stable sort to keep them
    // in array order.
    return compareNumbers(a.start, b.start) < 0;
}

QList<MIDINotePreview> selectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
{
    QList<MIDINotePreview> result;
    if (selection.isEmpty())
        return result;
    for (const MIDINotePreview &note : notes) {
        if (selection.contains(note.id))
            result.append(note);
    }
    return result;
}

QHash<QString, qsizetype> firstIndexByID(const QList<MIDINotePreview> &notes)
{
    QHash<QString, qsizetype> result;
    result.reserve(notes.size());
    // Walking backwards lets the first note with an id overwrite later ones: ids a, b, a map a to
    // 0.
    for (qsizetype i = notes.size() - 1; i >= 0; --i)
        result.insert(notes[i].id, i);
    return result;
}

} // namespace noteEditOrdering

SamePitchNeighbours::SamePitchNeighbours(const QList<MIDINotePreview> &notes)
    : notes_(notes)
{
    for (qsizetype i = 0; i < notes.size(); ++i) {
        startsByPitch_[notes[i].pitch].append({notes[i].start, i});
        endsByPitch_[notes[i].pitch].append({notes[i].end, i});
    }
    const auto byTime = [](const Edge &a, const Edge &b) { return numeric::lessWithNaNLast(a.time, b.time); };
    for (QList<Edge> &edges : startsByPitch_)
        std::sort(edges.begin(), edges.end(), byTime);
    for (QList<Edge> &edges : endsByPitch_)
        std::sort(edges.begin(), edges.end(), byTime);
}

std::optional<double> SamePitchNeighbours::latestEndAtOrBefore(int pitch, double time, const QString &id) const
{
    const auto found = endsByPitch_.constFind(pitch);
    if (found == endsByPitch_.constEnd() || std::isnan(time))
        return std::nullopt;
    const QList<Edge> &ends = *found;
    // Ends that are not numbers sort last, so they never pass `time`.
    auto it = std::upper_bound(ends.cbegin(), ends.cend(), time,
                               [](double t, const Edge &e) { return numeric::lessWithNaNLast(t, e.time); });
    // The search stops one past the last end at or before the time, so stepping back meets the
    // largest end first. With ends 1.0, 2.0 and 3.0 and time 2.0, the first candidate is 2.0.
    while (it != ends.cbegin()) {
        --it;
        if (notes_[it->index].id != id)
            return it->time;
    }
    return std::nullopt;
}

std::optional<double> SamePitchNeighbours::earliestStartAfter(int pitch, double time, const QString &id) const
{
    const auto found = startsByPitch_.constFind(pitch);
    if (found == startsByPitch_.constEnd() || std::isnan(time))
        return std::nullopt;
    const QList<Edge> &starts = *found;
    auto it = std::upper_bound(starts.cbegin(), starts.cend(), time,
                               [](double t, const Edge &e) { return numeric::lessWithNaNLast(t, e.time); });
    // A start equal to the time is not found; a caller that wants it included passes a value just
    // below. Starts that are not numbers form the tail, so the first one ends the search.
    for (; it != starts.cend() && !std::isnan(it->time); ++it) {
        if (notes_[it->index].id != id)
            return it->time;
    }
    return std::nullopt;
}

std::optional<double> SamePitchNeighbours::latestEndOfNoteStartingBefore(int pitch, double time,
                                                                          const QString &id) const
{
    const auto found = startsByPitch_.constFind(pitch);
    if (found == startsByPitch_.constEnd() || std::isnan(time))
        return std::nullopt;
    std::optional<double> latest;
    // Sorting by start says nothing about the ends, so every earlier start has to be looked at.
    // Notes 0.0 to 5.0 and 1.0 to 2.0, asked at 3.0, give 5.0 and not 2.0.
    for (const Edge &start : *found) {
        if (!(start.time < time))
            break;
        const MIDINotePreview &note = notes_[start.index];
        if (note.id != id && (!latest || note.end > *latest))
            latest = note.end;
    }
    return latest;
}
