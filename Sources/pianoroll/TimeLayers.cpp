// The layers that follow the time axis: the subdivision grid, the beat lines,
// the trim mask and the two cursors.
#include "pianoroll/PianoRollDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/VerticalLineStrip.h"

#include "timeline/GridSnapping.h"

#include <QPainter>
#include <algorithm>

using notePalette::rgb;
using notePalette::white;

namespace pianoRollDrawing {

void drawSubdivisionGrid(QPainter &painter, const PianoRollScene &scene)
{
    const PianoRollGeometry &geometry = scene.geometry;
    const double visibleStart = geometry.visibleStart();
    const double visibleEnd = geometry.visibleEnd();
    // Lines are gathered first and painted together, after the last subdivision has been visited.
    VerticalLineStrip lines(geometry.width(), drawingSupport::devicePixelRatio(painter));
    forEachSubdivisionTime(scene.beats, scene.gridSubdivision, visibleStart, visibleEnd, [&](double t) {
        // Both ends of the window are included, so a subdivision exactly at the edge of the view
        // keeps its line.
        if (t >= visibleStart && t <= visibleEnd)
            lines.addLine(geometry.xForTime(t), 0.6, white(0.72, 0.3));
    });
    lines.paintDashed(painter, geometry.height, 2, 2.5);
}

void drawBeatEditOverlay(QPainter &painter, const PianoRollScene &scene)
{
    const QList<double> &beats = scene.beats;
    const PianoRollGeometry &geometry = scene.geometry;
    // The binary searches need the beats in ascending order. Both window ends count: beats 1, 2,
    // 3, 4 with a window of 2 to 3 select 2 and 3.
    const auto first = std::lower_bound(beats.begin(), beats.end(), geometry.visibleStart());
    const auto last = std::upper_bound(first, beats.end(), geometry.visibleEnd());
    if (first == last)
        return;
    VerticalLineStrip lines(geometry.width(), drawingSupport::devicePixelRatio(painter));
    for (auto beat = first; beat != last; ++beat) {
        const double x = geometry.xForTime(*beat);
        // Dragged beats are identified by their index in the whole list, so the distance is
        // measured from its beginning and not from the first visible beat.
        if (scene.draggedBeatIndices.contains(int(beat - beats.begin()))) {
            // A dragged beat gets two lines at the same x: a wide translucent band, then a narrow
            // opaque line.
            lines.addLine(x, 6, rgb(0.66, 0.38, 1, 0.32));
            lines.addLine(x, 1.5, rgb(0.82, 0.68, 1, 1));
        } else {
            lines.addLine(x, 0.65, white(0.68, 0.32));
        }
    }
    lines.paint(painter, geometry.height);
}

// Tints what lies outside the trim range, one rectangle on each side. The antialiasing hint stays
// set on the painter after the return.
void drawTrimMask(QPainter &painter, const PianoRollScene &scene)
{
    const PianoRollGeometry &geometry = scene.geometry;
    const double xs = geometry.xForTime(scene.trimStart);
    const double xe = geometry.xForTime(scene.trimEnd);
    painter.setRenderHint(QPainter::Antialiasing);
    // A trim start left of the view gives a negative x, for example -30; the limit turns that into
    // width 0 instead of a reversed rectangle.
    painter.fillRect(QRectF(0, 0, std::max(xs, 0.0), geometry.height), white(0.025));
    // The same limit on the right: in a view 400 wide, a trim end at x 450 leaves width 0.
    painter.fillRect(QRectF(xe, 0, std::max(geometry.width() - xe, 0.0), geometry.height), white(0.025));
}

void drawCursors(QPainter &painter, const PianoRollGeometry &geometry, const PianoRollCursors &cursors)
{
    // Blitted as strips: the painter's own fill of a line this tall is split
    // across Qt's image thread pool, which the cursor's pulse would then wake
    // on every tick.
    VerticalLineStrip lines(geometry.width(), drawingSupport::devicePixelRatio(painter));
    // Either cursor may be absent. The play line is added after the edit cursor, whose pale line
    // and red line share one x.
    if (cursors.editCursorTime) {
        const double x = geometry.xForTime(*cursors.editCursorTime);
        lines.addLine(x, 0.7, white(0.68, 0.34));
        lines.addLine(x, 0.9, notePalette::editCursorRed(cursors.editCursorOpacity));
    }
    if (cursors.playbackPosition)
        lines.addLine(geometry.xForTime(*cursors.playbackPosition), 1.2, white(1));
    lines.paint(painter, geometry.height);
}

} // namespace pianoRollDrawing
