/*
 * Paints the still layers of the roll from back to front, each later layer covering the earlier
 * ones. The state of the scene picks one of three pictures: an empty roll when time can't be
 * mapped, a caption while there are no notes, or the full roll. Positions are worked out y-up and
 * flipped once, just before painting; flipping twice would mirror them.
 */
#include "pianoroll/PianoRollDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PitchNames.h"
#include "pianoroll/VerticalLineStrip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

using notePalette::rgb;
using notePalette::white;

namespace pianoRollDrawing {

namespace {

void drawCaption(QPainter &painter, const PianoRollGeometry &geometry, const QString &text,
                 double centerX, double alpha)
{
    QFont font = drawingSupport::viewFont(9, QFont::DemiBold, false, painter.device());
    // The spacing has to be set before measuring, or the width would leave it out and the caption
    // would sit off centre. A text 100 points wide centred on 200 starts at 150.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    const QFontMetricsF metrics(font, painter.device());
    const double textWidth = metrics.horizontalAdvance(text);
    const QPointF origin(centerX - textWidth / 2, geometry.height / 2 - metrics.height() / 2);
    drawingSupport::drawTextAt(painter, geometry, origin, text, font, rgb(0.67, 0.48, 0.92, alpha));
}

} // namespace

void drawStaticLayers(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns)
{
    const PianoRollGeometry &geometry = scene.geometry;
    painter.fillRect(QRectF(0, 0, geometry.width(), geometry.height), white(0.085));
    drawPitchRows(painter, geometry);
    // The layers further down place things by time, so an unusable axis must end the pass here,
    // even when an analysis exists.
    if (!scene.hasAnalysis || !geometry.canMapTime()) {
        drawEmptyState(painter, scene);
        return;
    }
    // Beat lines and trim depend on the time axis rather than on notes, so they are still drawn
    // over the caption.
    if (scene.orderedNotes.isEmpty()) {
        drawTranscribingCaption(painter, scene);
        drawBeatEditOverlay(painter, scene);
        drawTrimMask(painter, scene);
        return;
    }
    drawSubdivisionGrid(painter, scene);
    drawNotes(painter, scene, columns);
    drawMarquee(painter, scene);
    if (scene.showsKeyboardLegend)
        drawKeyboard(painter, scene);
    drawBeatEditOverlay(painter, scene);
    drawTrimMask(painter, scene);
}

void drawPitchRows(QPainter &painter, const PianoRollGeometry &geometry)
{
    const double rowHeight = geometry.rowHeight;
    const int first = geometry.firstPaintedRow();
    const int last = geometry.lastPaintedRow();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int row = first; row <= last; ++row) {
        const double y = geometry.yForPitch(row);
        // Rows under 1 point high still get a full point, so thin bands overlap upwards instead of
        // fading out.
        const QRectF band(0, y, geometry.width(), std::max(rowHeight, 1.0));
        painter.fillRect(geometry.toScreen(band), pitchNames::isBlackKey(row) ? white(0.075) : white(0.155));
    }
    // The separators go on after the bands; each lies on a band's bottom edge.
    // A thin filled rectangle covers the same pixels as the stroked line.
    const double lineWidth = 0.35;
    for (int row = first; row <= last; ++row) {
        // The line straddles the row's bottom edge: an edge at screen y 220 is covered from
        // 219.825 to 220.175.
        const double y = geometry.screenY(geometry.yForPitch(row));
        painter.fillRect(QRectF(0, y - lineWidth / 2, geometry.width(), lineWidth), white(0.29, 0.7));
    }
}

void drawEmptyState(QPainter &painter, const PianoRollScene &scene)
{
    const PianoRollGeometry &geometry = scene.geometry;
    VerticalLineStrip guides(geometry.width(), drawingSupport::devicePixelRatio(painter));
    // Only the 15 inner sixteenths get a line, none on the edges: a roll 1600 wide has them at
    // 100, 200 and so on up to 1500.
    for (int k = 1; k <= 15; ++k)
        guides.addLine(geometry.width() * k / 16, 0.5, white(0.62, 0.18));
    guides.paint(painter, geometry.height);
    drawCaption(painter, geometry, QStringLiteral("MIDI PIANO ROLL"), scene.emptyCaptionCenterX, 0.52);
}

void drawTranscribingCaption(QPainter &painter, const PianoRollScene &scene)
{
    drawCaption(painter, scene.geometry,
                QStringLiteral("MIDI PREVIEW  \u00B7  TRANSCRIBING NOTES"),
                scene.geometry.width() / 2, 0.72);
}

void drawMarquee(QPainter &painter, const PianoRollScene &scene)
{
    if (!scene.marqueeStart || !scene.marqueeCurrent)
        return;
    const QPointF a = *scene.marqueeStart;
    const QPointF b = *scene.marqueeCurrent;
    // Puts the corners in order, so a drag in any direction gives a positive size: from (50, 80)
    // to (20, 10) the rectangle starts at (20, 10) and measures 30 by 70.
    const QRectF rect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()),
                      std::abs(a.y() - b.y()));
    const QRectF onScreen = scene.geometry.toScreen(rect);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(onScreen, rgb(0.24, 0.68, 1, 0.14));
    painter.setPen(drawingSupport::flatPen(rgb(0.32, 0.76, 1, 0.9), 1));
    // Without this, drawRect would also fill with whatever brush the painter still holds, over the
    // translucent fill.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(onScreen);
}

} // namespace pianoRollDrawing
