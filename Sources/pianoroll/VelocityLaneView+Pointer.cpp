// The velocity lane's mouse: knob selection and velocity drags, the top-edge
// resize, the close box, edit-cursor clicks, and the scroll wheel.
#include "pianoroll/VelocityLaneView.h"

#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneGeometry.h"
#include "timeline/TimelineAxis.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

void VelocityLaneView::mousePressEvent(QMouseEvent *event)
{
    // Accepted for every button, so that no press on the lane goes on to the parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton || !hasAnalysis())
        return;
    const QSet<QString> selection = pianoRoll ? pianoRoll->selectedAnnotationIDs : QSet<QString>{};
    const velocityLaneGesture::Press press = velocityLaneGesture::press(
        viewPoint(event->position()), laneGeometry(), knobs(), selection,
        event->modifiers() & Qt::ShiftModifier, bool(pianoRoll), beatMap().trimStart, beatMap().trimEnd);

    using Kind = velocityLaneGesture::Press::Kind;
    switch (press.kind) {
    case Kind::close:
        if (onClose)
            onClose();
        return;
    case Kind::resize:
        resizing_ = true;
        // Global, because a resize can move the lane under the pointer and shift its local
        // coordinates.
        dragStartY_ = event->globalPosition().y();
        dragStartHeight_ = height();
        return;
    case Kind::knob:
        selectNotes(press.selection);
        if (press.startsDrag) {
            // Begun from the notes as they are at the press; later moves are worked out from this
            // state, so rounding does not add up.
            drag_ = velocityLaneGesture::beginDrag(document_->notes(), press.selection);
            dragStartY_ = event->globalPosition().y();
        }
        return;
    case Kind::editCursor:
        if (onPlayheadRequest)
            onPlayheadRequest(press.editCursorTime);
        update();
        return;
    }
}

void VelocityLaneView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!dragStartY_)
        return;
    // The whole distance since the press: from y 500 to 480 gives 20, so a lane that began 120
    // high asks for 140.
    const double dy = *dragStartY_ - event->globalPosition().y(); // upwards is positive
    if (resizing_) {
        if (onResize)
            onResize(dragStartHeight_ + dy);
        return;
    }
    if (!pianoRoll || !drag_ || drag_->isEmpty())
        return;
    QList<MIDINotePreview> notes =
        velocityLaneGesture::dragged(*drag_, velocityLaneGeometry::velocityStep(dy, height()));
    // Moves that change no velocity leave the document alone.
    if (!(notes == document_->notes()))
        document_->setNotes(std::move(notes));
}

void VelocityLaneView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!resizing_ && drag_ && pianoRoll) {
        const velocityLaneGesture::End end = velocityLaneGesture::finish(*drag_, document_->notes());
        // The gesture ends before the document and the owner are told, so code they call finds the
        // lane idle. The result is already held in a local.
        endGesture();
        // Notes to be put back are in the document before onChange runs.
        if (end.putBack)
            document_->setNotes(*end.putBack);
        if (end.edit && onChange)
            onChange(*end.edit);
        return;
    }
    endGesture();
}

void VelocityLaneView::endGesture()
{
    resizing_ = false;
    dragStartY_.reset();
    drag_.reset();
}

void VelocityLaneView::wheelEvent(QWheelEvent *event)
{
    if (!pianoRoll) {
        // Without a roll the event is left for the parent widget.
        event->ignore();
        return;
    }
    // sendEvent returns after the roll has handled the event, so the repaint asked for next comes
    // after any scrolling.
    QCoreApplication::sendEvent(pianoRoll, event);
    update();
}
