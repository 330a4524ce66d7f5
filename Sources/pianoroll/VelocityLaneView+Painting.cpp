// The velocity lane's paint pass: the still layers come from an image kept
// per scene, and only the cursors, the top edge and the close glyph are drawn
// on every frame.
#include "pianoroll/VelocityLaneView.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollView.h"
#include "timeline/TimelineAxis.h"

#include <QPaintEvent>
#include <QPainter>

VelocityLaneScene VelocityLaneView::currentScene() const
{
    VelocityLaneScene scene;
    scene.geometry = laneGeometry();
    // The kept image can be moved on a scroll only when the view start shifts by whole device
    // pixels, so the axis is fitted to them here.
    scene.geometry.axis = drawingSupport::onDevicePixels(scene.geometry.axis, devicePixelRatioF());
    scene.drawsContent = hasAnalysis() && pianoRoll;
    // Leaving before the notes are read keeps them out of the scene, so edits cause no redrawing
    // while there is no content.
    if (!scene.drawsContent)
        return scene;
    scene.notes = document_->notes();
    scene.selectedIDs = pianoRoll->selectedAnnotationIDs;
    scene.gridSubdivision = pianoRoll->gridSubdivision;
    const BeatMapState &map = beatMap();
    scene.beats = map.beats;
    scene.barStarts = map.barStarts;
    scene.trimStart = map.trimStart;
    scene.trimEnd = map.trimEnd;
    return scene;
}

VelocityLaneCursors VelocityLaneView::currentCursors(const LaneGeometry &geometry) const
{
    VelocityLaneCursors cursors;
    if (!hasAnalysis() || !geometry.canMapTime())
        return cursors;
    const double playhead = timeAxis->axisPlayhead();
    // A cursor out of view stays unset.
    if (geometry.axis.isVisible(playhead))
        cursors.editCursorTime = playhead;
    const std::optional<double> position = timeAxis->axisPlaybackPosition();
    if (position && geometry.axis.isVisible(*position))
        cursors.playbackPosition = position;
    return cursors;
}

void VelocityLaneView::paintEvent(QPaintEvent *)
{
    const VelocityLaneScene scene = currentScene();
    const QImage &layers = staticLayers_.image(scene, size(), devicePixelRatioF());
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), layers);
    // Takes the geometry of the same scene as the image, so the cursors line up with the stems.
    velocityLaneDrawing::drawMovingLayers(painter, scene, currentCursors(scene.geometry));

    // The lane's hairline border.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(drawingSupport::flatPen(notePalette::white(0.25), 0.5));
    // Inset by half the pen's 0.5 width, so the stroke covers the outermost half point and is not
    // cut off by the widget's edge.
    painter.drawRect(QRectF(0.25, 0.25, width() - 0.5, height() - 0.5));
}
