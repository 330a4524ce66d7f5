// Press, drag and release of the roll: the widget side of NoteGestureEngine.
#include "pianoroll/PianoRollView.h"

#include "timeline/TimelineAxis.h"
#include "timeline/WaveformRollHooks.h"

#include <QMouseEvent>

namespace {

// Alt is the copy modifier (Option of the original bindings).
NoteGesturePointer gesturePointer(const PianoRollView &roll, QMouseEvent *event, int clickCount)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The position is turned into y-up view coordinates here, the system in which the roll also
    // keeps its marquee, so the engine is handed no raw widget coordinates.
    return {roll.viewPoint(event->position()), bool(modifiers & Qt::ShiftModifier),
            bool(modifiers & Qt::AltModifier), clickCount};
}

} // namespace

// Built afresh for each press, drag and release, so a pan, zoom or resize in the middle of a
// gesture is taken into account at its next step. The snapping callable holds a bare pointer to
// this roll and must not be called after the roll is gone.
NoteGestureRoll PianoRollView::gestureRoll() const
{
    NoteGestureRoll roll;
    roll.geometry = rollGeometry();
    roll.annotationMode = annotationMode;
    roll.interactionEnabled = interactionEnabled;
    roll.hasWaveform = timeAxis != nullptr;
    roll.hasAnalysis = hasAnalysis();
    roll.annotationPitches = annotationPitches;
    roll.snappedTime = [this](double time) { return snappedTime(time); };
    roll.waveformWidth = timeAxis ? timeAxis->axisGeometry().width : 0;
    return roll;
}

NoteGestureModel PianoRollView::gestureModel() const
{
    // A working copy for the engine to change. The roll and the document see those changes only
    // when applyGestureOutcome writes back the parts that the outcome flags.
    return {notes(), selectedAnnotationIDs, pitchCenter};
}

void PianoRollView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressGesture(event, 1);
}

// Qt sends the second press of a double click here instead of to mousePressEvent.
void PianoRollView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    pressGesture(event, 2);
}

void PianoRollView::pressGesture(QMouseEvent *event, int clickCount)
{
    event->accept();
    NoteGestureModel model = gestureModel();
    const NoteGestureOutcome outcome = gesture_.press(gestureRoll(), model, gesturePointer(*this, event, clickCount));
    // The model that the engine has just changed must be the one applied, because the outcome says
    // mostly which parts changed and the new values are in the model.
    applyGestureOutcome(model, outcome, false);
}

void PianoRollView::dragGesture(QMouseEvent *event)
{
    event->accept();
    NoteGestureModel model = gestureModel();
    const NoteGestureOutcome outcome = gesture_.drag(gestureRoll(), model, gesturePointer(*this, event, 1));
    applyGestureOutcome(model, outcome, false);
}

void PianoRollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    NoteGestureModel model = gestureModel();
    // The release passes no pointer position, so the engine finishes from what it kept of the
    // press and the drags.
    const NoteGestureOutcome outcome = gesture_.release(gestureRoll(), model);
    applyGestureOutcome(model, outcome, true);
}

void PianoRollView::applyGestureOutcome(NoteGestureModel &model, const NoteGestureOutcome &outcome,
                                        bool editBeforeSelection)
{
    if (outcome.selectionChanged) {
        // The selection goes in before the notes. Setting the notes leads to notesDidChange, which
        // drops selected ids that the new notes lack; in the other order this assignment would
        // undo that pruning.
        selectedAnnotationIDs = model.selection;
        if (velocityLane)
            velocityLane->update();
    }
    // A live value: the owner records the gesture once, at the release.
    if (outcome.notesChanged)
        document_->setNotes(std::move(model.notes), EditDocument::Change::edited);
    // This follows the notes because notesDidChange recentres a roll that was empty, and the
    // gesture's own centre has to win.
    if (outcome.verticalViewportChanged) {
        pitchCenter = model.pitchCenter;
        if (onVerticalViewport)
            onVerticalViewport();
    }
    if (outcome.viewStart && waveformHooks)
        waveformHooks->panAxisTo(*outcome.viewStart);
    // Copied on every outcome, flagged or not, so that a marquee the engine has ended also
    // disappears from the scene.
    marqueeStart = gesture_.marqueeStart();
    marqueeCurrent = gesture_.marqueeCurrent();
    if (outcome.cursor == NoteGestureOutcome::Cursor::closedHand)
        setCursor(Qt::ClosedHandCursor);
    else if (outcome.cursor == NoteGestureOutcome::Cursor::openHand)
        setCursor(Qt::OpenHandCursor);

    const auto reportEdit = [&] {
        if (outcome.edit && onAnnotationChange)
            onAnnotationChange(outcome.edit->before, outcome.edit->after, outcome.edit->actionName);
    };
    const auto reportSelection = [&] {
        if (outcome.selectionTime && onAnnotationSelection)
            onAnnotationSelection(*outcome.selectionTime);
    };
    // The owner is called only after the roll's state is written, so its callbacks read the new
    // notes and selection. A release reports the edit first, a press or drag the selection first.
    if (editBeforeSelection) {
        reportEdit();
        reportSelection();
    } else {
        reportSelection();
        reportEdit();
    }
    if (outcome.redraw)
        update();
}
