#pragma once

#include "model/MIDINotePreview.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The orders, look-ups and selection summaries shared by the note edit
// commands. Numbers compare exactly; a value that is not a number sorts after
// every number, so that a damaged note cannot break a sort.
namespace noteEditOrdering {

// start, then pitch, then end, then id as text; all ascending.
bool precedesInAdjacencyOrder(const MIDINotePreview &a, const MIDINotePreview &b);
// start, then end, then id as text; all ascending.
bool precedesInMergeOrder(const MIDINotePreview &a, const MIDINotePreview &b);
// pitch, then start; both ascending.
bool precedesInLoadOrder(const MIDINotePreview &a, const MIDINotePreview &b);

// The notes whose id is selected, in array order.
QList<MIDINotePreview> selectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection);

// The index of the first note with each id.
QHash<QString, qsizetype> firstIndexByID(const QList<MIDINotePreview> &notes);

} // namespace noteEditOrdering

// The starts and ends of the notes of each pitch, sorted, for the commands
// that bound one note by its same-pitch neighbours. Built once per command
// from the array it started with.
class SamePitchNeighbours {
public:
    explicit SamePitchNeighbours(const QList<MIDINotePreview> &notes);

    // The largest end, at or before `time`, of a note of `pitch` whose id is not `id`.
    std::optional<double> latestEndAtOrBefore(int pitch, double time, const QString &id) const;
    // The smallest start, after `time`, of a note of `pitch` whose id is not `id`.
    std::optional<double> earliestStartAfter(int pitch, double time, const QString &id) const;
    // The largest end of a note of `pitch`, whose id is not `id`, that starts before `time`.
    std::optional<double> latestEndOfNoteStartingBefore(int pitch, double time, const QString &id) const;

private:
    struct Edge {
        double time;
        qsizetype index; // into the notes given
    };
    const QList<MIDINotePreview> &notes_;
    QHash<int, QList<Edge>> startsByPitch_;
    QHash<int, QList<Edge>> endsByPitch_;
};
