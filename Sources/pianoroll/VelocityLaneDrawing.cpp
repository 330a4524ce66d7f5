/*
 * Paints the velocity lane in two passes: the layers that depend on the scene alone, and the
 * cursors with the lane's edge and close glyph. Both passes stop early when there is no content or
 * time cannot be mapped, though the first still fills the background. Positions come from the lane
 * geometry helpers, whose y runs upwards, and are converted for the painter on the way. Grid and
 * beat lines are batched in strips, while stems go through a shared shape drawer.
 */
#include "pianoroll/VelocityLaneDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/LaneDrawing.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/VelocityLaneGeometry.h"
#include "pianoroll/VerticalLineStrip.h"

#include "timeline/GridSnapping.h"

#include <QPainter>
#include <algorithm>

using notePalette::rgb;
using notePalette::white;

namespace velocityLaneDrawing {

namespace {

// Here x is the centre of the line, so half the width goes to either side. The rectangle spans the
// whole height and therefore needs no y conversion.
void fillFullHeight(QPainter &painter, const LaneGeometry &geometry, double x, double width, const QColor &colour)
{
    painter.fillRect(QRectF(x - width / 2, 0, width, geometry.height), colour);
}

void drawTrimMask(QPainter &painter, const VelocityLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    const double xs = geometry.xForTime(scene.trimStart);
    const double xe = geometry.xForTime(scene.trimEnd);
    painter.setRenderHint(QPainter::Antialiasing);
    // The limits keep both widths from going negative when a trim end lies outside the view; that
    // side then paints nothing.
    painter.fillRect(QRectF(0, 0, std::max(xs, 0.0), geometry.height), white(0.025));
    painter.fillRect(QRectF(xe, 0, std::max(geometry.width() - xe, 0.0), geometry.height), white(0.025));
}

} // namespace

QColor stemColour(const MIDINotePreview &note)
{
    // Edited notes are blue and all others violet. The status is set by a velocity drag, so stems
    // change colour while the drag is under way.
    if (note.annotationStatus == QLatin1String("edited"))
        return rgb(0.18, 0.66, 1, 0.9);
    return rgb(0.6, 0.34, 0.98, 0.86);
}

void drawStaticLayers(QPainter &painter, const VelocityLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    painter.fillRect(QRectF(0, 0, geometry.width(), geometry.height), white(0.035));
    // This test comes after the background fill, so a lane without content is still a tinted
    // strip. The layers below need a usable time mapping.
    if (!scene.drawsContent || !geometry.canMapTime())
        return;
    laneDrawing::drawTitle(painter, geometry, QStringLiteral("VELOCITY"));
    // Painting order is stacking order: stems cover the grid and beat lines, and the trim mask
    // tints the stems outside the range.
    drawSubdivisionGrid(painter, scene);
    drawBeatLines(painter, scene);
    drawStems(painter, scene);
    drawTrimMask(painter, scene);
}

void drawSubdivisionGrid(QPainter &painter, const VelocityLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    VerticalLineStrip lines(geometry.width(), drawingSupport::devicePixelRatio(painter));
    forEachSubdivisionTime(scene.beats, scene.gridSubdivision, geometry.visibleStart(), geometry.visibleEnd(),
                           [&](double t) { lines.addLine(geometry.xForTime(t), 0.5, white(0.68, 0.18)); });
    lines.paintDashed(painter, geometry.height, 2, 2.5);
}

void drawBeatLines(QPainter &painter, const VelocityLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    const BeatIndexRange range = beatIndexRange(scene.beats, geometry.visibleStart(), geometry.visibleEnd());
    if (range.isEmpty())
        return;
    VerticalLineStrip lines(geometry.width(), drawingSupport::devicePixelRatio(painter));
    // The range is half open, with upper one past the last beat. The index counts from the start
    // of the whole beat list, which is also how bar starts are stored.
    for (qsizetype i = range.lower; i < range.upper; ++i) {
        const double x = geometry.xForTime(scene.beats[i]);
        if (scene.barStarts.contains(int(i)))
            lines.addLine(x, 0.9, rgb(1, 0.73, 0.18, 0.34));
        else
            lines.addLine(x, 0.5, white(0.62, 0.18));
    }
    lines.paint(painter, geometry.height);
}

void drawStems(QPainter &painter, const VelocityLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    const QColor knobEdge = white(0.08, 0.9);
    laneDrawing::RoundShapes shapes(painter);
    for (const MIDINotePreview &note : scene.notes) {
        // The same test decides which knobs can be clicked, so drawn and clickable knobs agree.
        // Changing it in one place only would leave visible knobs dead or hidden ones live.
        if (!velocityLaneGeometry::showsStem(note, geometry, scene.trimStart, scene.trimEnd))
            continue;
        const QColor colour = stemColour(note);
        shapes.drawBar(geometry, velocityLaneGeometry::stemRect(geometry, note), velocityLaneGeometry::stemWidth / 2,
                       colour);
        // Selection whitens only the knob; the stem keeps its status colour, so an edited note is
        // still recognisable when selected.
        const bool selected = scene.selectedIDs.contains(note.id);
        shapes.drawDisc(geometry, velocityLaneGeometry::knobRect(geometry, note),
                        selected ? QColor(Qt::white) : colour, knobEdge, 1);
    }
}

void drawMovingLayers(QPainter &painter, const VelocityLaneScene &scene, const VelocityLaneCursors &cursors)
{
    const LaneGeometry &geometry = scene.geometry;
    if (!scene.drawsContent || !geometry.canMapTime())
        return;
    // Cursor positions are fractional, and antialiasing lets them move smoothly between pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    if (cursors.editCursorTime)
        fillFullHeight(painter, geometry, geometry.xForTime(*cursors.editCursorTime), 1, rgb(1, 0.23, 0.16, 0.8));
    // Drawn after the edit cursor, so the play line is on top where the two meet.
    if (cursors.playbackPosition)
        fillFullHeight(painter, geometry, geometry.xForTime(*cursors.playbackPosition), 1, white(1));

    // The top edge: a line one point below the top, one point wide.
    painter.fillRect(geometry.toScreen(QRectF(0, geometry.height - 1.5, geometry.width(), 1)), white(0.58, 0.8));

    // The box is in y-up points, so top() is its smaller y, the lower edge on screen. In a lane of
    // 300 by 100 the box starts at (280, 81) and the glyph is placed at (284, 80).
    const QRectF close = velocityLaneGeometry::closeBox(geometry.width(), geometry.height);
    const QFont font = drawingSupport::viewFont(13, QFont::DemiBold, false, painter.device());
    laneDrawing::drawTextAt(painter, geometry, QPointF(close.left() + 4, close.top() - 1),
                            QStringLiteral("\u00D7"), font, white(0.76, 0.95));
}

} // namespace velocityLaneDrawing
