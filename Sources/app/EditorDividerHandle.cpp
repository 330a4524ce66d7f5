/*
 * Turns a drag on the bar into a series of vertical steps and paints the bar with a short grip
 * line. A press stores the pointer's height in the window; each move reports the distance from the
 * stored height and then replaces it, so the steps add up to the whole drag.
 */
#include "app/EditorDividerHandle.h"

#include "app/DarkLook.h"
#include "app/WindowCoordinates.h"

#include <QMouseEvent>
#include <QPainter>


EditorDividerHandle::EditorDividerHandle(QWidget *parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("Drag to resize waveform and piano roll · double-click to balance"));
    setCursor(Qt::SizeVerCursor);
}

void EditorDividerHandle::mousePressEvent(QMouseEvent *event)
{
    previousWindowY = windowYUp(*this, event->scenePosition());
}

// Qt delivers the second press of a double click here instead of as a press, so
// it leaves `previousWindowY` as the first press set it.
void EditorDividerHandle::mouseDoubleClickEvent(QMouseEvent *)
{
    if (onDoubleClick)
        onDoubleClick();
}

void EditorDividerHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Window coordinates stay steady if the bar itself moves during the drag; a position inside
    // the bar would shift with it. Heights of 100, 104 and 101 report 4, then -3.
    const double y = windowYUp(*this, event->scenePosition());
    const double movement = y - previousWindowY;
    previousWindowY = y;
    if (onDrag)
        onDrag(movement);
}

void EditorDividerHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DarkLook::white(0.18));
    const QPointF centre = QRectF(rect()).center();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DarkLook::white(0.48, 0.8), 1));
    painter.drawLine(QPointF(centre.x() - 18, centre.y()), QPointF(centre.x() + 18, centre.y()));
}
