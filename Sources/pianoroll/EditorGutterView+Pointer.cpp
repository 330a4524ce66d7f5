// The gutter's right edge: a drag asks for a width, a click toggles.
#include "pianoroll/EditorGutterView.h"

#include <QMouseEvent>
#include <cmath>

void EditorGutterView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton
        || !editorGutterGeometry::isInEdgeGrabZone(event->position().x(), width()))
        return;
    // The start is kept in screen coordinates beside the width at the press, so each move works
    // from the whole distance and no rounding adds up from step to step.
    dragStartX_ = event->globalPosition().x();
    originalWidth_ = width();
    didDrag_ = false;
}

void EditorGutterView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!dragStartX_) {
        if (editorGutterGeometry::isInEdgeCursorZone(event->position().x(), width()))
            setCursor(Qt::SplitHCursor);
        else
            unsetCursor();
        return;
    }
    const double dx = event->globalPosition().x() - *dragStartX_;
    // Stays set once the threshold is reached, so dragging back to the start does not turn the
    // gesture into a click.
    if (std::abs(dx) >= editorGutterGeometry::dragThreshold)
        didDrag_ = true;
    if (onResize)
        onResize(editorGutterGeometry::requestedWidth(originalWidth_, dx));
}

void EditorGutterView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Must be read before the reset, which clears the start it tests.
    const bool clicked = dragStartX_ && !didDrag_;
    dragStartX_.reset();
    if (clicked && onToggle)
        onToggle();
}
