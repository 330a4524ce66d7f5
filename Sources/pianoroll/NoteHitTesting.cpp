/*
 * Finds which note or note edge lies under a point by scanning the whole note list on each call.
 * Edge zones are compared in view points and body spans in seconds, both through the geometry
 * passed in. Nothing is kept between calls, and a returned index holds only until the list
 * changes.
 */
#include "pianoroll/NoteHitTesting.h"

#include <cmath>

namespace noteHitTesting {

namespace {

struct EdgeCandidate {
    NoteEdgeHit hit;
    double distance = 0;
};

// Distances closer than this count as equal, so rounding in the time-to-x mapping does not decide
// between edges that coincide.
constexpr double tieDistance = 0.001;

// Where one note ends and the next starts at x = 100, a point at 101 is 1 away from both edges,
// and the end edge wins.
bool replacesBest(const EdgeCandidate &candidate, const EdgeCandidate &best)
{
    if (candidate.distance < best.distance - tieDistance)
        return true;
    if (std::abs(candidate.distance - best.distance) > tieDistance)
        return false;
    if (candidate.hit.edge == best.hit.edge)
        return candidate.hit.index > best.hit.index;
    return candidate.hit.edge == AnnotationResizeEdge::end;
}

} // namespace

std::optional<NoteEdgeHit> resizeEdgeAt(const QList<MIDINotePreview> &notes,
                                        const PianoRollGeometry &geometry, QPointF point)
{
    if (!geometry.canMapTime())
        return std::nullopt;
    const int row = geometry.clampedPitchRowAtY(point.y());
    const double x = point.x();
    std::optional<EdgeCandidate> best;
    const auto consider = [&best](EdgeCandidate candidate) {
        if (!best || replacesBest(candidate, *best))
            best = candidate;
    };
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const MIDINotePreview &note = notes[i];
        if (note.pitch != row)
            continue;
        const double startX = geometry.xForTime(note.start);
        const double endX = geometry.xForTime(note.end);
        // The zones of a short note overlap. For one drawn from 100 to 106, a point at 102 is in
        // both: 2 from the start and 4 from the end, so the start wins.
        if (x >= startX - edgeZoneOutside && x <= startX + edgeZoneInside)
            consider({{i, AnnotationResizeEdge::start}, std::abs(x - startX)});
        if (x >= endX - edgeZoneInside && x <= endX + edgeZoneOutside)
            consider({{i, AnnotationResizeEdge::end}, std::abs(x - endX)});
    }
    if (!best)
        return std::nullopt;
    return best->hit;
}

std::optional<qsizetype> noteBodyAt(const QList<MIDINotePreview> &notes,
                                    const PianoRollGeometry &geometry, QPointF point)
{
    if (!geometry.canMapTime())
        return std::nullopt;
    const int row = geometry.clampedPitchRowAtY(point.y());
    const double t = geometry.timeAtX(point.x());
    const double tolerance = geometry.secondsForPoints(bodyTolerance);
    // Scanned from the back so that the first match is already the note with the highest index.
    for (qsizetype i = notes.size() - 1; i >= 0; --i) {
        const MIDINotePreview &note = notes[i];
        if (note.pitch == row && note.start - tolerance <= t && t <= note.end + tolerance)
            return i;
    }
    return std::nullopt;
}

bool isOverNoteSpan(const QList<MIDINotePreview> &notes, const PianoRollGeometry &geometry,
                    QPointF point)
{
    if (!geometry.canMapTime())
        return false;
    const int row = geometry.pitchRowAtY(point.y());
    const double t = geometry.timeAtX(point.x());
    for (const MIDINotePreview &note : notes) {
        if (note.pitch == row && note.start <= t && t <= note.end)
            return true;
    }
    return false;
}

} // namespace noteHitTesting
