/*
 * Finds the parts of the gutter that lie beside the roll and the waveform, and paints the keyboard
 * and scale there. For the expanded gutter a repaint gathers sizes, rectangles and keys into one
 * scene value, which image_ turns into a picture with drawExpanded. The collapsed gutter skips the
 * scene and paints directly.
 */
#include "pianoroll/EditorGutterView.h"

#include "pianoroll/PianoRollView.h"
#include "timeline/UpwardCanvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

EditorGutterView::EditorGutterView(QWidget *parent) : QWidget(parent)
{
    // With this attribute Qt does not clear the background first, so paintEvent has to cover the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // for the resize cursor over the edge
}

QRectF EditorGutterView::besideGutter(const QWidget *view) const
{
    // Going through global coordinates spares the view and the gutter from needing a common
    // parent. Of the result only y is used, as the strip takes the gutter's own full width.
    const QPoint topLeft = mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    // Clipping comes before the flip, in widget coordinates. In a gutter 300 high, a view at y 100
    // and 150 high ends up at y-up 50, which is 300 - 100 - 150.
    const QRectF screen = QRectF(0, topLeft.y(), width(), view->height()).intersected(QRectF(rect()));
    if (screen.isEmpty())
        return {};
    // Flipping is its own inverse: the screen rectangle read as y-up gives the y-up one.
    return UpwardCanvas{double(height())}.rect(screen.x(), screen.y(), screen.width(), screen.height());
}

QRectF EditorGutterView::keyboardRect() const
{
    if (!showsKeyboard || !pianoRoll || pianoRoll->isHidden() || !pianoRoll->parentWidget())
        return {};
    return besideGutter(pianoRoll);
}

QRectF EditorGutterView::scaleRect() const
{
    if (!pianoRoll || !waveform)
        return {};
    return besideGutter(waveform);
}

EditorGutterScene EditorGutterView::currentScene() const
{
    EditorGutterScene scene;
    scene.width = width();
    scene.height = height();
    scene.scale = scaleRect();
    if (showsKeyboard)
        scene.keyboard = keyboardRect();
    if (!scene.keyboard.isEmpty() && pianoRoll) {
        const PianoRollGeometry roll = pianoRoll->rollGeometry();
        const bool drums = editorGutterGeometry::usesDrumNames(pianoRoll->annotationMode,
                                                               pianoRoll->annotationPitches.size(), showsDrumNames);
        scene.keys = editorGutterGeometry::keyboardKeys(scene.keyboard, roll, drums);
    }
    return scene;
}

void EditorGutterView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (editorGutterGeometry::isCollapsed(width())) {
        editorGutterDrawing::drawBackground(painter, width(), height());
        if (drawChevron)
            drawChevron(painter, QRectF(2, height() / 2.0 - 6, 9, 12));
        editorGutterDrawing::drawEdgeLine(painter, width(), height(), 0);
        return;
    }
    painter.drawImage(QPointF(0, 0),
                      image_.image(currentScene(), size(), devicePixelRatioF(), &editorGutterDrawing::drawExpanded));
}
