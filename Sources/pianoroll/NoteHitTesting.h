#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QList>
#include <QPointF>
#include <optional>

enum class AnnotationResizeEdge { start, end };

struct NoteEdgeHit {
    qsizetype index = -1; // into the notes as given
    AnnotationResizeEdge edge = AnnotationResizeEdge::start;
    bool operator==(const NoteEdgeHit &) const = default;
};

// Hit tests of the roll, on points in its y-up coordinates. Each needs a
// geometry that can map time; without one nothing is hit.
namespace noteHitTesting {

// Grab zones reach this far into a note from its edge, and this far out of it.
constexpr double edgeZoneInside = 7;
constexpr double edgeZoneOutside = 2;
// A note's body counts this many points beyond both of its ends.
constexpr double bodyTolerance = 3;

// The note edge under the point, on the point's (clamped) pitch row. The
// nearest edge wins; on a tie an end edge beats a start edge, and between
// edges of one kind the later note wins.
std::optional<NoteEdgeHit> resizeEdgeAt(const QList<MIDINotePreview> &notes,
                                        const PianoRollGeometry &geometry, QPointF point);

// The index of the last note whose body, widened by the tolerance, lies under
// the point on its (clamped) pitch row: the newest note wins.
std::optional<qsizetype> noteBodyAt(const QList<MIDINotePreview> &notes,
                                    const PianoRollGeometry &geometry, QPointF point);

// True when some note's exact time span lies under the point on its pitch row
// (not clamped): the area that offers the editing tooltip.
bool isOverNoteSpan(const QList<MIDINotePreview> &notes, const PianoRollGeometry &geometry,
                    QPointF point);

} // namespace noteHitTesting
