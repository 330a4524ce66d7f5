/*
 * Paints its background as one antialiased path, used for both the fill and the optional border.
 */
#include "app/RoundedPanel.h"

#include <QPainter>
#include <QPainterPath>

RoundedPanel::RoundedPanel(Look look, QWidget *parent) : QWidget(parent), look(std::move(look)) {}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so a border 1 wide needs an inset of 0.5 to stay inside the
    // widget.
    const double inset = look.borderWidth / 2;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), look.cornerRadius, look.cornerRadius);
    painter.fillPath(path, look.fill);
    if (look.borderWidth > 0) {
        painter.setPen(QPen(look.border, look.borderWidth));
        painter.drawPath(path);
    }
}
