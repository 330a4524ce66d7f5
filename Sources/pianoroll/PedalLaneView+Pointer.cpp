// The pedal lane's mouse and keys: add, grab and drag events, delete with
// Delete, Backspace or a right click, select all, and the scroll wheel.
#include "pianoroll/PedalLaneView.h"

#include "model/UUIDText.h"
#include "pianoroll/PedalLaneEditing.h"
#include "pianoroll/PedalLaneGeometry.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

void PedalLaneView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::RightButton) {
        rightClick(viewPoint(event->position()));
        return;
    }
    if (event->button() != Qt::LeftButton || !hasAnalysis() || !laneGeometry().canMapTime())
        return;
    setFocus(Qt::MouseFocusReason);
    // Taken before the press can add an event, so the release compares against the list without it
    // and reports adding and dragging as one edit.
    beforeDrag_ = document_->pedalEvents();
    const BeatMapState &map = document_->beatMap();
    pedalLaneEditing::Press press = pedalLaneEditing::press(
        events_, selection_, handles(), laneGeometry(), {map.trimStart, map.trimEnd}, viewPoint(event->position()),
        event->modifiers() & Qt::ShiftModifier, newUUIDString());
    // Set before the events are written, because the document's change handler filters selection_
    // against the new list, which already holds an added event's id.
    selection_ = press.selection;
    if (!(press.events == events_))
        document_->setPedalEvents(press.events);
    if (press.draggedID) {
        draggedEventID_ = press.draggedID;
        dragAnchorTime_ = press.anchorTime;
        originalEvents_ = std::move(press.originals);
    }
    if (press.playhead && onPlayheadRequest)
        onPlayheadRequest(*press.playhead);
    update();
}

void PedalLaneView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const LaneGeometry geometry = laneGeometry();
    if (!hasAnalysis() || !geometry.canMapTime() || !draggedEventID_)
        return;
    const QPointF point = viewPoint(event->position());
    const int value = pedalLaneGeometry::valueAtY(point.y(), geometry.height);
    // Measured from the press, not from the last move, and applied to the original events, so
    // steps don't add up. With the anchor at 2 s and the pointer at 2.5 s, an event that began at
    // 3 s goes to 3.5 s. One stopped by the trim comes back as the pointer returns.
    const double dt = geometry.timeAtX(point.x()) - dragAnchorTime_;
    const BeatMapState &map = document_->beatMap();
    QList<PedalEvent> after =
        pedalLaneEditing::dragged(events_, originalEvents_, dt, value, {map.trimStart, map.trimEnd});
    if (!(after == events_))
        document_->setPedalEvents(std::move(after));
}

void PedalLaneView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The edit is worked out while the starting list still exists, and reported only after the
    // gesture state is cleared, so a handler of onChange finds no drag in progress. Without a
    // recorded press there is nothing to compare and no report.
    std::optional<PedalEdit> edit;
    if (beforeDrag_)
        edit = pedalLaneEditing::finishedEdit(*beforeDrag_, document_->pedalEvents());
    beforeDrag_.reset();
    draggedEventID_.reset();
    dragAnchorTime_ = 0;
    originalEvents_.clear();
    if (edit && onChange)
        onChange(*edit);
}

void PedalLaneView::rightClick(QPointF point)
{
    if (const std::optional<QSet<QString>> doomed =
            pedalLaneEditing::rightClickSelection(handles(), selection_, point)) {
        // The deletion reads selection_, so the target must be stored there first; a right click
        // on an unselected handle thereby drops the earlier selection.
        selection_ = *doomed;
        deleteSelectedEvents();
    }
}

void PedalLaneView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept(); // the right click has acted; no menu, not even a parent's
}

void PedalLaneView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        deleteSelectedEvents();
        return;
    }
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectAllEvents();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PedalLaneView::wheelEvent(QWheelEvent *event)
{
    if (!pianoRoll) {
        event->ignore();
        return;
    }
    // sendEvent returns after the roll has handled the event, so the repaint requested next picks
    // up a scroll or zoom of the shared axis.
    QCoreApplication::sendEvent(pianoRoll, event);
    update();
}
