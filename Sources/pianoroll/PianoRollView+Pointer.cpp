// Hover, tooltip, cursors, right click and the scroll wheel of the roll.
#include "pianoroll/PianoRollView.h"

#include "pianoroll/BracketCursors.h"
#include "timeline/TimelineAxis.h"
#include "timeline/WaveformRollHooks.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

namespace {

// Option and Command of the original bindings are Alt and Ctrl here.
bool zoomsInsteadOfPanning(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ControlModifier);
}

} // namespace

std::optional<NoteEdgeHit> PianoRollView::annotationResizeHit(QPointF point) const
{
    if (!canMapTime())
        return std::nullopt;
    return noteHitTesting::resizeEdgeAt(notes(), rollGeometry(), point);
}

std::optional<qsizetype> PianoRollView::noteBodyHit(QPointF point) const
{
    if (!canMapTime())
        return std::nullopt;
    return noteHitTesting::noteBodyAt(notes(), rollGeometry(), point);
}

std::optional<AnnotationResizeEdge> PianoRollView::noteResizeEdge(QPointF point) const
{
    if (!interactionEnabled || !annotationMode || !canMapTime())
        return std::nullopt;
    // The point is y-up, yet the widget's rectangle serves unchanged, because flipping it
    // vertically maps it onto itself.
    if (!QRectF(0, 0, width(), height()).contains(point))
        return std::nullopt;
    if (const auto hit = annotationResizeHit(point))
        return hit->edge;
    return std::nullopt;
}

std::optional<QString> PianoRollView::noteToolTip(QPointF point) const
{
    if (!interactionEnabled || !annotationMode || !canMapTime())
        return std::nullopt;
    if (!QRectF(0, 0, width(), height()).contains(point))
        return std::nullopt;
    if (noteHitTesting::isOverNoteSpan(notes(), rollGeometry(), point))
        return noteEditingToolTip();
    return std::nullopt;
}

QMenu *PianoRollView::noteContextMenu(QPointF point)
{
    if (!interactionEnabled || !annotationMode || !canMapTime())
        return nullptr;
    if (!QRectF(0, 0, width(), height()).contains(point))
        return nullptr;
    const auto index = noteBodyHit(point);
    if (!index)
        return nullptr;
    const QString &id = notes()[*index].id;
    // A right click on one of three selected notes keeps all three, while one on an unselected
    // note selects that note alone. This happens before the owner is asked for its menu, so the
    // menu can be made for the right selection.
    if (!selectedAnnotationIDs.contains(id)) {
        selectedAnnotationIDs = {id};
        if (velocityLane)
            velocityLane->update();
    }
    setFocus(Qt::MouseFocusReason);
    update();
    // A null result does not undo the selection; contextMenuEvent then goes on to try the beat
    // menu.
    return onNoteContextMenu ? onNoteContextMenu() : nullptr;
}

void PianoRollView::updateNoteEditCursor(QPointF widgetPosition, Qt::KeyboardModifiers modifiers)
{
    const QPointF point = viewPoint(widgetPosition);
    const std::optional<QString> tip = noteToolTip(point);
    if (!tip) {
        // toolTip_ mirrors the text last given to the widget, so moving along a note does not set
        // the same tip again at every mouse move.
        if (!toolTip_.isEmpty()) {
            toolTip_.clear();
            setToolTip(QString());
        }
    } else if (*tip != toolTip_) {
        toolTip_ = *tip;
        setToolTip(toolTip_);
    }

    // Alt, the copy modifier, takes precedence over the edges: no bracket is shown while it is
    // held.
    if (modifiers & Qt::AltModifier) {
        setCursor(Qt::OpenHandCursor);
        return;
    }
    const auto edge = noteResizeEdge(point);
    // An absent edge equals neither value, so a point away from the edges falls through to the
    // open hand.
    if (edge == AnnotationResizeEdge::end)
        setCursor(bracketCursors::noteEndBracketCursor());
    else if (edge == AnnotationResizeEdge::start)
        setCursor(bracketCursors::noteStartBracketCursor());
    else
        setCursor(Qt::OpenHandCursor);
}

void PianoRollView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a button arrive because the constructor turns mouse tracking on. With only
    // another button held, neither branch runs and the cursor stays as it is.
    if (event->buttons() & Qt::LeftButton)
        dragGesture(event);
    else if (event->buttons() == Qt::NoButton)
        updateNoteEditCursor(event->position(), event->modifiers());
}

void PianoRollView::enterEvent(QEnterEvent *event)
{
    updateNoteEditCursor(event->position(), event->modifiers());
}

void PianoRollView::leaveEvent(QEvent *)
{
    // Both copies are cleared together. If toolTip_ kept its text, coming back over a note would
    // find it unchanged and leave the widget without a tip.
    toolTip_.clear();
    setToolTip(QString());
    QToolTip::hideText();
    setCursor(Qt::OpenHandCursor);
}

void PianoRollView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (!interactionEnabled)
        return; // swallowed: not even the parent's menu
    const QPointF point = viewPoint(event->pos());
    if (QMenu *menu = noteContextMenu(point)) {
        // popup returns at once, so the menu has to outlive this handler; the owner keeps it.
        menu->popup(event->globalPos());
        return;
    }
    if (timeAxis && waveformHooks && width() > 0) {
        // The hooks expect an x in the waveform's own width: x = 100 in a roll 400 wide becomes
        // 200 on a waveform 800 wide. The width test above prevents a division by zero.
        const double waveformX = point.x() * timeAxis->axisGeometry().width / width();
        if (QMenu *menu = waveformHooks->beatContextMenuAtX(waveformX)) {
            menu->popup(event->globalPos());
            return;
        }
    }
    // Reverses the accept at the top, so that Qt offers the event to the parent widget when
    // neither menu applies.
    event->ignore();
}

void PianoRollView::wheelEvent(QWheelEvent *event)
{
    if (!timeAxis) {
        // Without an axis there is nothing to pan or zoom, so the wheel is left to the parent.
        event->ignore();
        return;
    }
    if (zoomsInsteadOfPanning(event->modifiers())) {
        // Pixel deltas where the device gives them, else wheel steps of 15°,
        // each counted as one line.
        const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0
                                                           : QPointF(event->pixelDelta());
        const double dy = delta.y();
        const double dx = delta.x();
        // The larger movement decides, and a tie goes to the vertical one. The horizontal one
        // matters because some platforms report a wheel turned with Alt held as horizontal. One
        // step of 120 gives d = 1 and multiplies the zoom by 1.08; one step back divides it by
        // 1.08.
        const double d = std::abs(dy) >= std::abs(dx) ? dy : dx;
        if (waveformHooks)
            waveformHooks->zoomAxis(std::pow(1.08, d) * timeAxis->axisGeometry().zoom);
    } else if (waveformHooks) {
        waveformHooks->scrollAxisWithWheel(event);
    }
    event->accept();
    update();
}
