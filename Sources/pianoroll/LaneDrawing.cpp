#include "pianoroll/LaneDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QPainter>

namespace laneDrawing {

void drawTextAt(QPainter &painter, const LaneGeometry &geometry, QPointF origin, const QString &text,
                const QFont &font, const QColor &color)
{
    // The roll's text placement reads nothing of its geometry but the height.
    PianoRollGeometry frame;
    frame.height = geometry.height;
    drawingSupport::drawTextAt(painter, frame, origin, text, font, color);
}

void drawTitle(QPainter &painter, const LaneGeometry &geometry, const QString &title)
{
    QFont font = drawingSupport::viewFont(7, QFont::DemiBold, false, painter.device());
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    drawTextAt(painter, geometry, QPointF(5, geometry.height - 13), title, font, notePalette::white(0.58, 0.9));
}

RoundShapes::RoundShapes(QPainter &painter) : painter_(painter), raster_(NoteBodyRaster::forPainter(painter))
{
    painter_.setRenderHint(QPainter::Antialiasing);
}

void RoundShapes::draw(const LaneGeometry &geometry, const QRectF &rect, double radius, const QColor &fill,
                       const QColor &outline, double outlineWidth)
{
    const QRectF onScreen = geometry.toScreen(rect);
    if (raster_) {
        raster_->drawBody(onScreen, radius,
                                 {qPremultiply(fill.rgba()), qPremultiply(outline.rgba()), outlineWidth});
        return;
    }
    painter_.setBrush(fill);
    if (outlineWidth > 0)
        painter_.setPen(drawingSupport::flatPen(outline, outlineWidth));
    else
        painter_.setPen(Qt::NoPen);
    painter_.drawRoundedRect(onScreen, radius, radius);
}

} // namespace laneDrawing
