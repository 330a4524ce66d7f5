// The pedal lane's paint pass: nothing in it moves on its own, so the image
// of the last scene is blitted until the scene changes.
#include "pianoroll/PedalLaneView.h"

#include <QPaintEvent>
#include <QPainter>

PedalLaneScene PedalLaneView::currentScene() const
{
    PedalLaneScene scene;
    scene.geometry = laneGeometry();
    scene.drawsContent = hasAnalysis();
    if (!scene.drawsContent)
        return scene;
    scene.events = events_;
    scene.selectedIDs = selection_;
    return scene;
}

void PedalLaneView::paintEvent(QPaintEvent *event)
{
    const QImage &image = image_.image(currentScene(), size(), devicePixelRatioF(), &pedalLaneDrawing::drawScene);
    const double ratio = image.devicePixelRatio();
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawImage(QRectF(dirty), image,
                      QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio));
}
