/*
 * Keeps one image for its lifetime and scales it smoothly on repaint, without preserving its
 * aspect ratio.
 */
#include "app/WordmarkView.h"

#include <QPainter>

WordmarkView::WordmarkView(QImage image, QWidget *parent) : QWidget(parent), image(std::move(image)) {}

void WordmarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), image);
}
