/*
 * Decides what a press means, then carries a velocity drag from its starting notes to its result.
 * A drag begins with a snapshot, each step is computed from that snapshot, and the end compares it
 * with the current notes. Nothing is stored here: the caller keeps the drag between calls and
 * applies what is returned.
 */
#include "pianoroll/VelocityLaneGesture.h"

#include "model/NumericConversion.h"
#include "pianoroll/VelocityLaneGeometry.h"

#include <algorithm>

namespace velocityLaneGesture {

namespace {

bool sameVelocities(const QList<MIDINotePreview> &a, const QList<MIDINotePreview> &b)
{
    // Passing both ends makes lists of different length unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const MIDINotePreview &x, const MIDINotePreview &y) { return x.velocity == y.velocity; });
}

} // namespace

Press press(QPointF point, const LaneGeometry &geometry, const QList<LaneHandle> &knobs,
            const QSet<QString> &selection, bool shift, bool canSelect, double trimStart, double trimEnd)
{
    Press result;
    // Tested first because the box overlaps the resize zone by 3 points; in the other order its
    // upper part would resize the lane.
    if (velocityLaneGeometry::closeBox(geometry.width(), geometry.height).contains(point)) {
        result.kind = Press::Kind::close;
        return result;
    }
    if (velocityLaneGeometry::isInResizeZone(point, geometry.height)) {
        result.kind = Press::Kind::resize;
        return result;
    }
    if (canSelect) {
        if (const auto hit = nearestHandleHit(knobs, point, velocityLaneGeometry::knobReach)) {
            const QString &id = knobs[*hit].id;
            result.kind = Press::Kind::knob;
            result.selection = selection;
            if (shift) {
                // Shift toggles: remove() returns false when the id was absent, and then it is
                // added.
                if (!result.selection.remove(id))
                    result.selection.insert(id);
            } else if (!result.selection.contains(id)) {
                // A plain press on an already selected knob keeps the whole selection, so the
                // group can be dragged together.
                result.selection = {id};
            }
            // False only after a shift press that deselected the note.
            result.startsDrag = result.selection.contains(id);
            return result;
        }
    }
    result.kind = Press::Kind::editCursor;
    result.editCursorTime = numeric::limitBetween(geometry.timeAtX(point.x()), trimStart, trimEnd);
    return result;
}

Drag beginDrag(const QList<MIDINotePreview> &notes, const QSet<QString> &selection)
{
    Drag drag;
    drag.before = notes;
    for (const MIDINotePreview &note : notes) {
        if (selection.contains(note.id))
            drag.originals.insert(note.id, note.velocity);
    }
    return drag;
}

QList<MIDINotePreview> dragged(const Drag &drag, int step)
{
    // Starting from the snapshot keeps clamping reversible: 120 and 100 at step 20 become 127 and
    // 120, and step 0 restores both.
    QList<MIDINotePreview> notes = drag.before;
    for (MIDINotePreview &note : notes) {
        const auto original = drag.originals.constFind(note.id);
        if (original == drag.originals.cend())
            continue;
        // The sum is made in 64 bits, so a huge step cannot overflow before the clamp.
        note.velocity = int(std::clamp<qint64>(qint64(*original) + step, 1, 127));
        note.annotationStatus = QStringLiteral("edited");
    }
    return notes;
}

End finish(const Drag &drag, const QList<MIDINotePreview> &current)
{
    End end;
    if (!sameVelocities(drag.before, current))
        end.edit = NoteEdit{velocityEditName(), drag.before, current};
    else if (!(current == drag.before))
        end.putBack = drag.before;
    return end;
}

} // namespace velocityLaneGesture
