/*
 * Draws a rounded panel background behind an outline view that fills the whole widget, so the
 * outline is given the full rectangle again on each resize.
 */
#include "app/SourceDropArea.h"

#include "app/DarkLook.h"
#include "app/WorkspaceOutlineView.h"

#include <QPainter>
#include <QPainterPath>

SourceDropArea::SourceDropArea(QWidget *parent)
    : FileDropTarget<QWidget>(parent), outline(new WorkspaceOutlineView(this))
{
}

void SourceDropArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath area;
    // Inset by half a pixel on each side, so a 100-pixel-wide widget gets a shape 99 wide.
    area.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8.5, 8.5);
    painter.fillPath(area, DarkLook::panelBackground());
}

void SourceDropArea::resizeEvent(QResizeEvent *)
{
    outline->setGeometry(rect());
}
