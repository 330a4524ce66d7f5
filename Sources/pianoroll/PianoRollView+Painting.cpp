// The roll's paint pass: the still layers come from an image kept per scene,
// and only the cursors are drawn on every frame.
#include "pianoroll/PianoRollView.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollDrawing.h"
#include "timeline/TimelineAxis.h"
#include "timeline/WaveformRollHooks.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

// A snapshot that paintEvent and cursorTick compare with the painted scene. Whatever the still
// layers depend on has to be copied here, or a change of it would leave the old image on screen.
PianoRollScene PianoRollView::currentScene() const
{
    PianoRollScene scene;
    scene.geometry = rollGeometry();
    // The picture moves by whole device pixels, so that a scrolled picture
    // is the last one moved (PianoRollView+LayerCache.cpp).
    scene.geometry.axis = drawingSupport::onDevicePixels(scene.geometry.axis, devicePixelRatioF());
    scene.hasAnalysis = hasAnalysis();
    scene.emptyCaptionCenterX = width() / 2.0;
    if (placeholderAlignmentView) {
        // The mapping goes through global coordinates, so the two widgets need not share a parent.
        // With an alignment view 800 wide that begins 100 to the left of the roll, the caption is
        // centred at 400 - 100 = 300.
        const QPoint global = placeholderAlignmentView->mapToGlobal(
            QPoint(placeholderAlignmentView->width() / 2, 0));
        scene.emptyCaptionCenterX = mapFromGlobal(global).x();
    }
    // The remaining fields keep their defaults, so without an analysis a change of notes or
    // selection does not make the scene differ.
    if (!scene.hasAnalysis)
        return scene;

    scene.orderedNotes = orderedNotes_;
    scene.prefixMaxEnds = prefixMaxEnds_;
    scene.selectedIDs = selectedAnnotationIDs;
    scene.gridSubdivision = gridSubdivision;
    scene.showsNoteNames = showsNoteNames;
    scene.marqueeStart = marqueeStart;
    scene.marqueeCurrent = marqueeCurrent;
    scene.showsKeyboardLegend = showsKeyboardLegend;
    scene.keyboardLegendWidth = keyboardLegendWidth;
    scene.annotationMode = annotationMode;
    scene.showsDrumLaneNames = showsDrumLaneNames;
    const BeatMapState &beatMap = document_->beatMap();
    scene.beats = beatMap.beats;
    scene.draggedBeatIndices = waveformHooks ? waveformHooks->activelyDraggedBeatIndices() : QSet<int>{};
    scene.trimStart = beatMap.trimStart;
    scene.trimEnd = beatMap.trimEnd;
    return scene;
}

// The geometry should be the scene's, whose axis is already aligned to device pixels; one from
// rollGeometry() could put the lines slightly off the still picture.
PianoRollCursors PianoRollView::currentCursors(const PianoRollGeometry &geometry) const
{
    PianoRollCursors cursors;
    // Neither cursor is drawn before there are notes to edit.
    if (!hasAnalysis() || !geometry.canMapTime() || notes().isEmpty())
        return cursors;
    // The axis needs no null test here, since hasAnalysis() is true only with an axis attached.
    const double playhead = timeAxis->axisPlayhead();
    if (geometry.axis.isVisible(playhead)) {
        cursors.editCursorTime = playhead;
        cursors.editCursorOpacity = waveformHooks ? waveformHooks->editCursorPulseOpacity() : 1.0;
    }
    const std::optional<double> position = timeAxis->axisPlaybackPosition();
    if (position && geometry.axis.isVisible(*position))
        cursors.playbackPosition = position;
    return cursors;
}

QRect PianoRollView::cursorStrip(const PianoRollGeometry &geometry, std::optional<double> t) const
{
    // The empty rectangle adds nothing when cursorTick unites the old strip with the new one.
    if (!t)
        return {};
    const double x = geometry.xForTime(*t);
    // A line at x = 100.6 gives left = 98 and covers columns 98 to 102, which leaves room on both
    // sides for the line's width and smoothing.
    const int left = int(std::floor(x)) - 2;
    return QRect(left, 0, 5, height());
}

void PianoRollView::paintEvent(QPaintEvent *event)
{
    const PianoRollScene scene = currentScene();
    // This must be compared before staticLayers runs, because that call stores the scene as the
    // painted one and the two would then be equal.
    const bool sceneChanged = !(scene == paintedScene_);
    const QImage &layers = staticLayers(scene);

    QPainter painter(this);
    const QRect dirty = event->rect();
    const double ratio = layers.devicePixelRatio();
    // The target is in widget units and the source in device pixels: at a ratio of 2, a dirty
    // strip at x = 10 that is 5 wide reads 10 image columns from 20.
    painter.drawImage(QRectF(dirty),
                      layers, QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio,
                                     dirty.height() * ratio));

    const PianoRollCursors cursors = currentCursors(scene.geometry);
    pianoRollDrawing::drawCursors(painter, scene.geometry, cursors);
    // cursorTick uses this strip to erase the old line, and the stored cursors to tell whether the
    // pulse looks any different.
    paintedEditCursorStrip_ = cursorStrip(scene.geometry, cursors.editCursorTime);
    paintedCursors_ = cursors;

    // The view's hairline border.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(drawingSupport::flatPen(notePalette::white(0.25), 0.5));
    painter.drawRect(QRectF(0.25, 0.25, width() - 0.5, height() - 0.5));
    painter.end();

    // A partial repaint that found the scene changed leaves the rest stale.
    if (sceneChanged && dirty != rect())
        update();
}
