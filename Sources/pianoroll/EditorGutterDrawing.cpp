/*
 * Paints the gutter from a scene whose rectangles and ticks are y-up, turning them into screen
 * coordinates through a LaneGeometry of the scene's size. drawExpanded paints back to front, from
 * the background through the scale ticks and the keyboard to the edge line. The painter's pen,
 * brush and render hint are changed along the way, and only the keyboard step restores them.
 */
#include "pianoroll/EditorGutterDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/LaneDrawing.h"
#include "pianoroll/NotePalette.h"

#include <QLinearGradient>
#include <QPainter>

using notePalette::white;

namespace editorGutterDrawing {

void drawBackground(QPainter &painter, double width, double height)
{
    painter.fillRect(QRectF(0, 0, width, height), white(0.075));
}

void drawEdgeLine(QPainter &painter, double width, double height, double lineWidth)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(drawingSupport::flatPen(white(0.38, 0.9), lineWidth));
    painter.drawLine(QPointF(width - 0.5, 0), QPointF(width - 0.5, height));
}

void drawExpanded(QPainter &painter, const EditorGutterScene &scene)
{
    drawBackground(painter, scene.width, scene.height);
    const LaneGeometry frame(AxisGeometry{}, scene.width, scene.height);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const editorGutterGeometry::Tick &tick : editorGutterGeometry::scaleTicks(scene.scale, scene.width)) {
        painter.setPen(drawingSupport::flatPen(white(tick.grey, tick.alpha), tick.lineWidth));
        const double y = frame.screenY(tick.y);
        painter.drawLine(QPointF(tick.fromX, y), QPointF(tick.toX, y));
    }
    if (!scene.keyboard.isEmpty()) {
        // The saved state keeps the keyboard's clip from also cutting off the edge line drawn
        // afterwards.
        painter.save();
        painter.setClipRect(frame.toScreen(scene.keyboard));
        drawKeyboard(painter, scene);
        painter.restore();
    }
    drawEdgeLine(painter, scene.width, scene.height, 1);
}

// Does not clip to the keyboard's rectangle; drawExpanded sets that clip before calling.
void drawKeyboard(QPainter &painter, const EditorGutterScene &scene)
{
    const LaneGeometry frame(AxisGeometry{}, scene.width, scene.height);
    const QFont font = drawingSupport::viewFont(6.5, QFont::DemiBold, false, painter.device());
    painter.setRenderHint(QPainter::Antialiasing);
    // Keys are painted in list order, so where two overlap the later one covers the earlier.
    for (const editorGutterGeometry::Key &key : scene.keys) {
        const QRectF onScreen = frame.toScreen(key.rect);
        QLinearGradient gradient(onScreen.topLeft(), onScreen.topRight());
        gradient.setColorAt(0, white(key.black ? 0.2 : 0.98));
        gradient.setColorAt(1, white(key.black ? 0.02 : 0.74));
        painter.setBrush(gradient);
        painter.setPen(drawingSupport::flatPen(white(key.black ? 0.28 : 0.38, 0.9), 0.55));
        const double radius = key.black ? 2 : 1;
        painter.drawRoundedRect(onScreen, radius, radius);
        if (!key.label.isEmpty())
            laneDrawing::drawTextAt(painter, frame, key.labelOrigin, key.label, font,
                                    key.black ? QColor(Qt::white) : white(0.12, 0.94));
    }
}

} // namespace editorGutterDrawing
