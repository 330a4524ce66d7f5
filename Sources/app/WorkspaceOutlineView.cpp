/*
 * Strokes a border and fills nothing, so what lies behind stays visible.
 */
#include "app/WorkspaceOutlineView.h"

#include "app/DarkLook.h"

#include <QPainter>

WorkspaceOutlineView::WorkspaceOutlineView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WorkspaceOutlineView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DarkLook::white(0.34, 0.9), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1-wide stroke inside the bounds.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
}
