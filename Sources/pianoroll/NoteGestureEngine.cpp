/*
 * Turns mouse presses, drags and releases on the roll into changes of the caller's model, plus an
 * outcome that tells the caller what changed. A press on a note saves the note list, the selected
 * notes and a same-pitch neighbour table, and drag steps measure from that saved state, so
 * snapping or clamping in one step does not build up in the next. A drag goes to the note, the
 * marquee or the pan according to which optional members the press filled. The release compares
 * live and saved notes to decide whether there is an edit, then clears the gesture state for the
 * next press.
 */
#include "pianoroll/NoteGestureEngine.h"

#include "model/UUIDText.h"
#include "pianoroll/NoteEditSupport.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace {

// A press this close to an edge, in points, resizes even outside the edge's
// grab zone: it covers the band between the zone and the body tolerance.
constexpr double edgeFallbackTolerance = 7;
// The pointer must move this far before a pan picks its axis.
constexpr double panAxisThreshold = 3;

} // namespace

// Asked at the press and again on each drag step, so if the roll stops being editable in
// mid-gesture, dragNote() and stepMarquee() are no longer reached.
bool NoteGestureEngine::canEditNotes(const NoteGestureRoll &roll) const
{
    return roll.annotationMode && roll.hasWaveform && roll.hasAnalysis && roll.geometry.canMapTime();
}

double NoteGestureEngine::snapped(const NoteGestureRoll &roll, double time) const
{
    return roll.snappedTime ? roll.snappedTime(time) : time;
}

NoteGestureOutcome NoteGestureEngine::press(const NoteGestureRoll &roll, NoteGestureModel &model,
                                            const NoteGesturePointer &pointer)
{
    if (!roll.interactionEnabled)
        return {};
    if (!canEditNotes(roll)) {
        startPan(roll, model, pointer.point);
        NoteGestureOutcome outcome;
        outcome.cursor = NoteGestureOutcome::Cursor::closedHand;
        return outcome;
    }
    // Edges are tested before bodies because their zones overlap. Where two notes meet, the body
    // test would take the one with the higher index, whichever edge is nearer.
    const auto edge = noteHitTesting::resizeEdgeAt(model.notes, roll.geometry, pointer.point);
    if (edge)
        return pressOnNote(roll, model, pointer, edge->index, edge->edge);
    if (const auto body = noteHitTesting::noteBodyAt(model.notes, roll.geometry, pointer.point))
        return pressOnNote(roll, model, pointer, *body, std::nullopt);
    return pressOnEmptySpace(roll, model, pointer);
}

NoteGestureOutcome NoteGestureEngine::pressOnNote(const NoteGestureRoll &roll, NoteGestureModel &model,
                                                  const NoteGesturePointer &pointer, qsizetype pressed,
                                                  std::optional<AnnotationResizeEdge> edge)
{
    NoteGestureOutcome outcome;
    outcome.redraw = true;
    const MIDINotePreview note = model.notes[pressed];
    const QSet<QString> selectionBefore = model.selection;
    // Shift toggles the note. A plain press on a selected note keeps the whole selection, so a
    // group can be dragged by any of its members; on an unselected note it replaces the selection.
    if (pointer.shift) {
        if (!model.selection.remove(note.id))
            model.selection.insert(note.id);
    } else if (!model.selection.contains(note.id)) {
        model.selection = {note.id};
    }
    outcome.selectionChanged = model.selection != selectionBefore;
    if (!model.selection.contains(note.id))
        return outcome; // a Shift-press took it out: nothing to drag

    const double t = roll.geometry.timeAtX(pointer.point.x());
    draggedAnnotationID_ = note.id;
    annotationBeforeDrag_ = model.notes;
    // The table refers to the saved list, not to model.notes, which the drag steps rewrite. The
    // list must therefore be stored first and stay unchanged for as long as the table is in use.
    neighboursBeforeDrag_.emplace(*annotationBeforeDrag_);
    annotationDragOriginals_ = noteEditOrdering::selectedNotes(model.notes, model.selection);
    // Keeps the grabbed spot under the pointer during a move: a press at 2.3 s on a note starting
    // at 2.0 s stores 0.3, so a pointer at 5.3 s asks for a start of 5.0 s.
    annotationDragOffset_ = t - note.start;
    outcome.selectionTime = note.start;

    copyDragRequested_ = pointer.copy;
    // Leaving before an edge is chosen keeps annotationResizeEdge_ empty, which sends dragNote()
    // to its move branches.
    if (copyDragRequested_)
        return outcome; // a copy always moves
    if (edge) {
        annotationResizeEdge_ = edge;
    } else {
        // Example: 2.5 points before a note's start is outside the 2-point grab zone but inside
        // the 3-point body tolerance, so the press arrives here without an edge and resizes the
        // start. Equal distances also choose the start.
        const double tolerance = roll.geometry.secondsForPoints(edgeFallbackTolerance);
        const double toStart = std::abs(t - note.start);
        const double toEnd = std::abs(t - note.end);
        if (toStart <= tolerance || toEnd <= tolerance)
            annotationResizeEdge_ = toEnd < toStart ? AnnotationResizeEdge::end : AnnotationResizeEdge::start;
    }
    return outcome;
}

NoteGestureOutcome NoteGestureEngine::pressOnEmptySpace(const NoteGestureRoll &roll, NoteGestureModel &model,
                                                        const NoteGesturePointer &pointer)
{
    // A double click starts no pan: panAxis_ stays empty, so drag events before the release change
    // nothing.
    if (pointer.clickCount >= 2)
        return addNote(roll, model, pointer.point);
    NoteGestureOutcome outcome;
    outcome.redraw = true;
    const double t = roll.geometry.timeAtX(pointer.point.x());
    // Kept inside the audio: with a duration of 60 s, a press that maps to 63 s reports 60, and
    // one left of zero reports 0.
    outcome.selectionTime = std::max(std::min(t, roll.geometry.axis.duration), 0.0);
    if (pointer.shift) {
        marqueeStart_ = pointer.point;
        marqueeCurrent_ = pointer.point;
        return outcome;
    }
    startPan(roll, model, pointer.point);
    return outcome;
}

// The addition is finished at the press, with its edit in the returned outcome.
// annotationBeforeDrag_ stays empty, so the release does not report the same note a second time.
NoteGestureOutcome NoteGestureEngine::addNote(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point)
{
    const double start = std::max(snapped(roll, roll.geometry.timeAtX(point.x())), 0.0);
    const int row = roll.geometry.clampedPitchRowAtY(point.y());
    const std::optional<MIDINotePreview> note =
        noteGestureEdits::addedNote(model.notes, start, row, roll.annotationPitches, roll.geometry.axis.duration);
    if (!note)
        return {};
    NoteGestureOutcome outcome;
    // Taken before the append. QList shares its data until one side is written, so the append
    // detaches model.notes and leaves this list as it was.
    QList<MIDINotePreview> before = model.notes;
    model.notes.append(*note);
    model.selection = {note->id};
    outcome.notesChanged = true;
    outcome.selectionChanged = true;
    outcome.redraw = true;
    outcome.selectionTime = note->start;
    outcome.edit = NoteGestureEdit{std::move(before), model.notes, QStringLiteral("Add Note Annotation")};
    return outcome;
}

void NoteGestureEngine::startPan(const NoteGestureRoll &roll, const NoteGestureModel &model, QPointF point)
{
    dragOrigin_ = point;
    dragOriginViewStart_ = roll.hasWaveform ? roll.geometry.axis.viewStart : 0;
    dragOriginPitchCenter_ = model.pitchCenter;
    // A set panAxis_ marks a running pan, even while undecided; stepPan() ignores drags when it is
    // empty.
    panAxis_ = PanAxis::undecided;
}

NoteGestureOutcome NoteGestureEngine::drag(const NoteGestureRoll &roll, NoteGestureModel &model,
                                           const NoteGesturePointer &pointer)
{
    NoteGestureOutcome outcome;
    if (!roll.interactionEnabled)
        return outcome;
    // Copies wait for the first drag event, so a press and release with the copy modifier adds no
    // notes. This runs before the look-up below because it changes draggedAnnotationID_ to the id
    // of a copy.
    if (roll.annotationMode && copyDragRequested_ && !didCopyDuringDrag_)
        beginCopy(model, outcome);
    // If the dragged note has left the live notes, control falls through to the pan, which does
    // nothing because a press on a note starts none.
    if (roll.annotationMode && draggedAnnotationID_ && canEditNotes(roll)
        && liveIndex_.find(model.notes, *draggedAnnotationID_)) {
        if (dragNote(roll, model, pointer.point)) {
            outcome.notesChanged = true;
            outcome.redraw = true;
        }
    } else if (roll.annotationMode && marqueeStart_ && canEditNotes(roll)) {
        stepMarquee(roll, model, pointer.point, outcome);
    } else {
        stepPan(roll, model, pointer.point, outcome);
    }
    return outcome;
}

// Appends a copy of each saved selected note under a new id and hands the drag over to the copies,
// so the originals stay where they are. annotationBeforeDrag_ is left alone: the edit's before
// list has no copies in it, and the release sees a difference even if they are dropped in place.
void NoteGestureEngine::beginCopy(NoteGestureModel &model, NoteGestureOutcome &outcome)
{
    if (!draggedAnnotationID_ || annotationDragOriginals_.isEmpty())
        return;
    QList<MIDINotePreview> copies;
    copies.reserve(annotationDragOriginals_.size());
    QSet<QString> copyIDs;
    for (const MIDINotePreview &original : std::as_const(annotationDragOriginals_)) {
        MIDINotePreview copy = original;
        copy.id = newUUIDString();
        noteEditSupport::markEdited(copy);
        // The drag passes to the copy of the note that was pressed, so the pointer keeps hold of
        // the same member of the group.
        if (original.id == *draggedAnnotationID_)
            draggedAnnotationID_ = copy.id;
        copyIDs.insert(copy.id);
        copies.append(std::move(copy));
    }
    model.notes.append(copies);
    model.selection = copyIDs;
    // Must come after the append, since the move empties the local list. From here on the saved
    // notes carry the ids of the copies, and dragNote() finds and moves those.
    annotationDragOriginals_ = std::move(copies);
    didCopyDuringDrag_ = true;
    outcome.notesChanged = true;
    outcome.selectionChanged = true;
    outcome.redraw = true;
}

// Works out one step from the pressed note's saved times and applies it to the whole selection.
// Returns false when nothing was written, and drag() then reports no change.
bool NoteGestureEngine::dragNote(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point)
{
    const auto saved = std::find_if(annotationDragOriginals_.cbegin(), annotationDragOriginals_.cend(),
                                    [this](const MIDINotePreview &note) { return note.id == *draggedAnnotationID_; });
    const std::optional<qsizetype> live = liveIndex_.find(model.notes, *draggedAnnotationID_);
    if (saved == annotationDragOriginals_.cend() || !live)
        return false;
    const PianoRollGeometry &geometry = roll.geometry;
    const double t = geometry.timeAtX(point.x());
    const int row = geometry.clampedPitchRowAtY(point.y());
    const double duration = geometry.axis.duration;
    // For a resize the snapped pointer time is the new edge, without the grab offset. With a saved
    // end of 4.0 s and a snapped pointer at 4.5 s, each selected note is asked to end 0.5 s later.
    if (annotationResizeEdge_ == AnnotationResizeEdge::end) {
        noteGestureEdits::resizeEnds(model.notes, liveIndex_, annotationDragOriginals_, snapped(roll, t) - saved->end,
                                     *neighboursBeforeDrag_, duration);
    } else if (annotationResizeEdge_ == AnnotationResizeEdge::start) {
        noteGestureEdits::resizeStarts(model.notes, liveIndex_, annotationDragOriginals_,
                                       snapped(roll, t) - saved->start, *neighboursBeforeDrag_);
    } else if (annotationDragOriginals_.size() >= 2 || didCopyDuringDrag_) {
        // The wanted start is snapped, not the pointer. A lone copy also takes this branch: it
        // begins exactly on top of its original, and moveGroup() does not test against other
        // notes.
        const noteGestureEdits::GroupMove move{snapped(roll, t - annotationDragOffset_) - saved->start, row};
        noteGestureEdits::moveGroup(model.notes, liveIndex_, annotationDragOriginals_, *saved, move,
                                    roll.annotationPitches, duration);
    } else {
        // Worked on as a copy and stored only on success.
        MIDINotePreview moved = model.notes[*live];
        if (!noteGestureEdits::moveSingle(moved, snapped(roll, t - annotationDragOffset_), row,
                                          roll.annotationPitches, *neighboursBeforeDrag_, duration))
            return false; // no room between the neighbours: stay where the last step put it
        model.notes[*live] = std::move(moved);
    }
    // The pressed note is marked even when the bounds left its times as they were.
    noteEditSupport::markEdited(model.notes[*live]);
    return true;
}

void NoteGestureEngine::stepMarquee(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point,
                                    NoteGestureOutcome &outcome)
{
    marqueeCurrent_ = point;
    const PianoRollGeometry &geometry = roll.geometry;
    const double t0 = geometry.timeAtX(marqueeStart_->x());
    const double t1 = geometry.timeAtX(point.x());
    const int row0 = geometry.clampedPitchRowAtY(marqueeStart_->y());
    const int row1 = geometry.clampedPitchRowAtY(point.y());
    const double tLow = std::min(t0, t1), tHigh = std::max(t0, t1);
    const int low = std::min(row0, row1), high = std::max(row0, row1);
    // Built afresh on each step, so notes the marquee no longer covers drop out, and so does
    // whatever was selected before it began.
    QSet<QString> selection;
    for (const MIDINotePreview &note : std::as_const(model.notes)) {
        // Touching is enough: a marquee from 2.0 to 3.0 s selects a note that ends at exactly 2.0
        // s.
        if (note.end >= tLow && note.start <= tHigh && note.pitch >= low && note.pitch <= high)
            selection.insert(note.id);
    }
    outcome.selectionChanged = selection != model.selection;
    model.selection = std::move(selection);
    outcome.redraw = true;
}

void NoteGestureEngine::stepPan(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point,
                                NoteGestureOutcome &outcome)
{
    if (!roll.hasWaveform || !panAxis_)
        return;
    const double dx = point.x() - dragOrigin_.x();
    const double dy = point.y() - dragOrigin_.y();
    if (panAxis_ == PanAxis::undecided) {
        // The longer distance decides: 2 points across and 2 up is still undecided, while 3 across
        // and 1 up locks the pan to horizontal until the release. Equal distances go vertical.
        if (std::max(std::abs(dx), std::abs(dy)) < panAxisThreshold)
            return;
        panAxis_ = std::abs(dx) > std::abs(dy) ? PanAxis::horizontal : PanAxis::vertical;
    }
    const PianoRollGeometry &geometry = roll.geometry;
    if (panAxis_ == PanAxis::horizontal) {
        // At a zoom of 1 or less there is no horizontal pan. Otherwise the new start goes out in
        // the outcome, not into the model: with 8 s visible across 800 points and a view that
        // began at 10 s, dragging 100 points right asks for 9 s.
        if (!roll.hasAnalysis || !(geometry.axis.zoom > 1))
            return;
        // Dragging right shows earlier time.
        outcome.viewStart = dragOriginViewStart_ - dx * geometry.visibleDuration() / std::max(roll.waveformWidth, 1.0);
        outcome.redraw = true;
        return;
    }
    // Dragging up (y grows upward) shows lower pitches. The top edge of row
    // 127 lies at pitch 128, so the centre may rise to 128 minus half a view.
    const double half = geometry.visibleRowCount() / 2;
    // With 20 rows visible, half is 10 and the centre stays within 10...118. If more than 128 rows
    // fit, the limits cross and the lower one wins, because std::max is applied last.
    model.pitchCenter = std::max(half, std::min(dragOriginPitchCenter_ - dy / geometry.rowHeight,
                                                PianoRollGeometry::highestMIDIPitch + 1 - half));
    outcome.verticalViewportChanged = true;
    outcome.redraw = true;
}

// Reads the gesture state, so it must be called before reset(). After a copy drag the saved notes
// are the copies, so their number chooses between singular and plural.
QString NoteGestureEngine::actionName() const
{
    if (didCopyDuringDrag_)
        return annotationDragOriginals_.size() < 2 ? QStringLiteral("Copy Note") : QStringLiteral("Copy Notes");
    if (annotationResizeEdge_ == AnnotationResizeEdge::end)
        return QStringLiteral("Resize Note Duration");
    if (annotationResizeEdge_ == AnnotationResizeEdge::start)
        return QStringLiteral("Resize Note Start");
    return QStringLiteral("Move Note Annotation");
}

NoteGestureOutcome NoteGestureEngine::release(const NoteGestureRoll &roll, NoteGestureModel &model)
{
    NoteGestureOutcome outcome;
    if (!roll.annotationMode) {
        outcome.cursor = NoteGestureOutcome::Cursor::openHand;
    } else if (draggedAnnotationID_ && annotationBeforeDrag_ && model.notes != *annotationBeforeDrag_) {
        outcome.edit = NoteGestureEdit{*annotationBeforeDrag_, model.notes, actionName()};
        if (const auto live = liveIndex_.find(model.notes, *draggedAnnotationID_))
            outcome.selectionTime = model.notes[*live].start;
    }
    // Runs on every release, with or without an edit, so no saved note or pan axis reaches the
    // next press. It comes last because the edit and its name are built from this state.
    reset();
    return outcome;
}

// The pan origin values are not cleared: startPan() sets them all again, and they are read only
// while panAxis_ is set.
void NoteGestureEngine::reset()
{
    draggedAnnotationID_.reset();
    annotationDragOffset_ = 0;
    annotationResizeEdge_.reset();
    neighboursBeforeDrag_.reset(); // it refers to the saved notes
    annotationBeforeDrag_.reset();
    annotationDragOriginals_.clear();
    copyDragRequested_ = false;
    didCopyDuringDrag_ = false;
    marqueeStart_.reset();
    marqueeCurrent_.reset();
    panAxis_.reset();
}
