// The notes: bodies coloured by annotation status, outlines, bend curves and
// pitch names.
#include "pianoroll/PianoRollDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NoteBodyRaster.h"
#include "pianoroll/NoteLabelSprites.h"
#include "pianoroll/NotePalette.h"

#include <QPainter>
#include <algorithm>

namespace pianoRollDrawing {

namespace {

// Bodies narrower than this many pixels are drawn with square corners: their
// rounding would shave less than a pixel and a half off each side, under the
// outline's antialiasing.
constexpr double squareCornerPixels = 3;

NoteLabelSprites &labelSprites()
{
    static NoteLabelSprites sprites; // main thread only, like all painting
    return sprites;
}

// The body of a note in y-up view coordinates.
QRectF noteBody(const PianoRollGeometry &geometry, const MIDINotePreview &note)
{
    const double xs = std::max(0.0, geometry.xForTime(note.start));
    const double xe = std::min(geometry.xForTime(note.end), geometry.width()) - 1;
    return QRectF(xs + 1, geometry.yForPitch(note.pitch) + 0.6, std::max(xe - (xs + 1), 1.0),
                  std::max(geometry.rowHeight - 1.2, 1.5));
}

void drawBendCurve(QPainter &painter, const PianoRollGeometry &geometry, const MIDINotePreview &note,
                   const std::optional<NoteBodyRaster> &raster)
{
    if (note.pitchBends.size() < 2)
        return; // a single point strokes nothing
    const double centre = geometry.yForPitch(note.pitch) + geometry.rowHeight / 2;
    QPolygonF line;
    line.reserve(note.pitchBends.size());
    for (const PitchBendPoint &point : note.pitchBends) {
        const double x = geometry.xForTime(note.start + point.position * (note.end - note.start));
        line.append(geometry.toScreen(QPointF(x, centre + point.semitones * geometry.rowHeight)));
    }
    const QColor colour = QColor::fromRgbF(1, 1, 1, 0.85f);
    if (raster) {
        raster->drawPolyline(line, 1.2, qPremultiply(colour.rgba()));
        return;
    }
    painter.setPen(drawingSupport::flatPen(colour, 1.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

void drawLabel(QPainter &painter, const PianoRollGeometry &geometry, const MIDINotePreview &note,
               const QRectF &body)
{
    if (body.width() <= 5)
        return; // too narrow for any name
    const double points = std::min(std::max(geometry.rowHeight - 1.5, 8.5), 11.0);
    const NoteLabelSprites::Sprite &sprite = labelSprites().sprite(note.pitch, points, painter.device());
    if (body.width() < sprite.textSize.width() + 5)
        return; // omitted rather than clipped
    const QPointF textBottomLeft(body.left() + 3, body.center().y() - sprite.textSize.height() / 2);
    const QPointF textTopLeft = geometry.toScreen(textBottomLeft) - QPointF(0, sprite.textSize.height());
    painter.drawImage(textTopLeft - sprite.textOrigin, sprite.image);
}

} // namespace

QList<qsizetype> visibleNoteIndices(const PianoRollScene &scene)
{
    const PianoRollGeometry &geometry = scene.geometry;
    const double visibleStart = geometry.visibleStart();
    const double visibleEnd = geometry.visibleEnd();
    const double lowest = geometry.lowestVisiblePitch();
    const double highest = geometry.highestVisiblePitch();
    const QList<double> &ends = scene.prefixMaxEnds;
    QList<qsizetype> visible;
    qsizetype i = std::lower_bound(ends.begin(), ends.end(), visibleStart) - ends.begin();
    for (; i < scene.orderedNotes.size() && scene.orderedNotes[i].start <= visibleEnd; ++i) {
        const MIDINotePreview &note = scene.orderedNotes[i];
        if (note.end >= visibleStart && note.pitch >= lowest - 1 && note.pitch <= highest + 1)
            visible.append(i);
    }
    return visible;
}

void drawNotes(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns)
{
    const PianoRollGeometry &geometry = scene.geometry;
    const double rowHeight = geometry.rowHeight;
    const double radius = std::min(std::max(0.48 * rowHeight, 2.25), 4.5);
    const bool labels = scene.showsNoteNames && rowHeight >= 7;
    const QColor plainOutline = notePalette::white(0.94, 0.48);
    const QColor selectedOutline = Qt::white;
    const std::optional<NoteBodyRaster> raster = NoteBodyRaster::forPainter(painter);
    const double pixelRatio = raster ? raster->pixelRatio() : drawingSupport::devicePixelRatio(painter);
    painter.setRenderHint(QPainter::Antialiasing);

    for (const qsizetype index : visibleNoteIndices(scene)) {
        const MIDINotePreview &note = scene.orderedNotes[index];
        // Everything a note paints lies within a pixel or two of its span.
        if (!columns.reaches(geometry.xForTime(note.start) - 2, geometry.xForTime(note.end) + 2))
            continue;
        const QRectF body = noteBody(geometry, note);
        const QRectF onScreen = geometry.toScreen(body);
        const bool selected = scene.selectedIDs.contains(note.id);
        QColor fill = notePalette::statusColor(note.annotationStatus);
        fill.setAlphaF(float(notePalette::velocityAlpha(note.velocity)));
        const QColor &outline = selected ? selectedOutline : plainOutline;
        const double outlineWidth = selected ? 1.1 : 0.8;
        const double bodyRadius = onScreen.width() * pixelRatio < squareCornerPixels ? 0 : radius;
        if (raster) {
            raster->drawBody(onScreen, bodyRadius, {qPremultiply(fill.rgba()), qPremultiply(outline.rgba()), outlineWidth});
        } else {
            painter.setBrush(fill);
            painter.setPen(drawingSupport::flatPen(outline, outlineWidth));
            painter.drawRoundedRect(onScreen, bodyRadius, bodyRadius);
        }
        drawBendCurve(painter, geometry, note, raster);
        if (labels)
            drawLabel(painter, geometry, note, body);
    }
}

} // namespace pianoRollDrawing
