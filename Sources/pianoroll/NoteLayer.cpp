// The notes: bodies coloured by annotation status, outlines, bend curves and
// pitch names.
#include "pianoroll/PianoRollDrawing.h"

#include "pianoroll/BandedPainting.h"
#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NoteBodyRaster.h"
#include "pianoroll/NoteLabelSprites.h"
#include "pianoroll/NotePalette.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pianoRollDrawing {

namespace {

// Bodies narrower than this many pixels are drawn with square corners: their
// rounding would shave less than a pixel and a half off each side, under the
// outline's antialiasing.
constexpr double squareCornerPixels = 3;

NoteLabelSprites &labelSprites()
{
    static NoteLabelSprites sprites;
    return sprites;
}

// The body of a note in y-up view coordinates.
// `startX` and `endX` are where the note starts and ends.
QRectF noteBody(const PianoRollGeometry &geometry, const MIDINotePreview &note, double startX, double endX)
{
    const double xs = std::max(0.0, startX);
    const double xe = std::min(endX, geometry.width()) - 1;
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

// How far above and below its body a note paints, bend curve and label
// (`labelReach` from the body's centre, 0 without one) included.
std::pair<double, double> paintedSpan(const PianoRollGeometry &geometry, const MIDINotePreview &note,
                                      const QRectF &onScreen, double labelReach)
{
    double top = onScreen.top() - 2;
    double bottom = onScreen.bottom() + 2;
    if (labelReach > 0) {
        top = std::min(top, onScreen.center().y() - labelReach);
        bottom = std::max(bottom, onScreen.center().y() + labelReach);
    }
    if (note.pitchBends.size() >= 2) {
        double furthest = 0;
        for (const PitchBendPoint &point : note.pitchBends)
            furthest = std::max(furthest, std::abs(point.semitones));
        const double centre = onScreen.center().y();
        top = std::min(top, centre - furthest * geometry.rowHeight - 2);
        bottom = std::max(bottom, centre + furthest * geometry.rowHeight + 2);
    }
    return {top, bottom};
}

double labelPoints(const PianoRollGeometry &geometry)
{
    return std::min(std::max(geometry.rowHeight - 1.5, 8.5), 11.0);
}

// How far above or below a body's centre its label paints, shadow included.
double labelReach(const PianoRollGeometry &geometry, const QPaintDevice *device)
{
    const NoteLabelSprites::Sprite sprite = labelSprites().sprite(60, labelPoints(geometry), device);
    const double above = sprite.textSize.height() / 2 + sprite.textOrigin.y();
    const double below = sprite.image.deviceIndependentSize().height() - above;
    return std::max(above, below) + 1; // and the pixel it is moved to
}

void drawLabel(QPainter &painter, const PianoRollGeometry &geometry, const MIDINotePreview &note,
               const QRectF &body, const std::optional<NoteBodyRaster> &raster)
{
    if (body.width() <= 5)
        return; // too narrow for any name
    const NoteLabelSprites::Sprite sprite = labelSprites().sprite(note.pitch, labelPoints(geometry), painter.device());
    if (body.width() < sprite.textSize.width() + 5)
        return; // omitted rather than clipped
    const QPointF textBottomLeft(body.left() + 3, body.center().y() - sprite.textSize.height() / 2);
    const QPointF textTopLeft = geometry.toScreen(textBottomLeft) - QPointF(0, sprite.textSize.height());
    if (!raster || !raster->drawImage(textTopLeft - sprite.textOrigin, sprite.image))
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

namespace {

// `raster`, when given, writes into the pixels `painter` paints on.
void drawNoteList(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns,
                  const QList<qsizetype> &visible, const std::optional<NoteBodyRaster> &raster)
{
    const PianoRollGeometry geometry = scene.geometry; // a copy the pixel writes cannot alias
    const double rowHeight = geometry.rowHeight;
    const double radius = std::min(std::max(0.48 * rowHeight, 2.25), 4.5);
    const bool labels = scene.showsNoteNames && rowHeight >= 7;
    const QColor plainOutline = notePalette::white(0.94, 0.48);
    const QColor selectedOutline = Qt::white;
    const double pixelRatio = raster ? raster->pixelRatio() : drawingSupport::devicePixelRatio(painter);
    painter.setRenderHint(QPainter::Antialiasing);

    for (const qsizetype index : visible) {
        const MIDINotePreview &note = scene.orderedNotes[index];
        const double startX = geometry.xForTime(note.start);
        const double endX = geometry.xForTime(note.end);
        // Everything a note paints lies within a pixel or two of its span.
        if (!columns.reaches(startX - 2, endX + 2))
            continue;
        const QRectF body = noteBody(geometry, note, startX, endX);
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
            drawLabel(painter, geometry, note, body, raster);
    }
}

// Where each visible note paints, top to bottom in view coordinates, and the
// work in each device row: notes crowd some rows and leave others empty, and
// a note weighs by its width.
struct BandWork {
    std::vector<std::pair<double, double>> spans;
    std::vector<double> rowWork;
};

BandWork bandWork(const PianoRollScene &scene, const QList<qsizetype> &visible, const QPainter &painter)
{
    const QTransform toDevice = painter.deviceTransform();
    const int height = painter.device()->height();
    const bool labels = scene.showsNoteNames && scene.geometry.rowHeight >= 7;
    const double reach = labels ? labelReach(scene.geometry, painter.device()) : 0;
    BandWork work;
    work.spans.reserve(size_t(visible.size()));
    std::vector<double> change(size_t(height) + 1, 0);
    for (const qsizetype index : visible) {
        const MIDINotePreview &note = scene.orderedNotes[index];
        const QRectF onScreen = scene.geometry.toScreen(
            noteBody(scene.geometry, note, scene.geometry.xForTime(note.start), scene.geometry.xForTime(note.end)));
        const auto [top, bottom] = work.spans.emplace_back(
            paintedSpan(scene.geometry, note, onScreen, onScreen.width() > 5 ? reach : 0));
        const QRectF onDevice = toDevice.mapRect(QRectF(onScreen.left(), top, onScreen.width(), bottom - top));
        const int first = int(std::clamp(onDevice.top(), 0.0, double(height)));
        const int end = int(std::clamp(std::ceil(onDevice.bottom()), double(first), double(height)));
        const double perRow = 1 + onDevice.width() / 8;
        change[size_t(first)] += perRow;
        change[size_t(end)] -= perRow;
    }
    work.rowWork.resize(size_t(height));
    double running = 0;
    for (size_t row = 0; row < work.rowWork.size(); ++row)
        work.rowWork[row] = running += change[row];
    return work;
}

} // namespace

void drawNotes(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns)
{
    const QList<qsizetype> visible = visibleNoteIndices(scene);
    const std::optional<NoteBodyRaster> raster = NoteBodyRaster::forPainter(painter);
    // Written straight into an image, many notes are painted in bands at once.
    // The bands' rasters work in the whole image's pixels, as one pass does,
    // so that every band writes exactly what that pass would.
    const int bands =
        raster ? bandedPainting::bandCount(*static_cast<QImage *>(painter.device()), visible.size()) : 1;
    if (bands == 1) {
        drawNoteList(painter, scene, columns, visible, raster);
        return;
    }
    QImage &image = *static_cast<QImage *>(painter.device());
    const BandWork work = bandWork(scene, visible, painter);
    const QTransform world = painter.worldTransform();
    bandedPainting::paint(image, bandedPainting::evenWorkTops(work.rowWork, bands), [&](QPainter &band, int top,
                                                                                      int bottom) {
        band.setWorldTransform(world, true);
        // The band's rows in the view's coordinates, and the notes that reach into them.
        const QRectF rows = band.deviceTransform().inverted().mapRect(
            QRectF(0, 0, band.device()->width(), band.device()->height()));
        QList<qsizetype> reaching;
        for (size_t i = 0; i < work.spans.size(); ++i) {
            if (work.spans[i].second >= rows.top() && work.spans[i].first <= rows.bottom())
                reaching.append(visible[qsizetype(i)]);
        }
        drawNoteList(band, scene, columns, reaching, raster->rows(top, bottom));
    });
}

} // namespace pianoRollDrawing
