#pragma once

#include "pianoroll/LaneGeometry.h"
#include "pianoroll/NoteBodyRaster.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

// Drawing pieces shared by the controller lanes.
namespace laneDrawing {

// Draws `text` with the bottom-left of its line box at `origin` (y-up).
void drawTextAt(QPainter &painter, const LaneGeometry &geometry, QPointF origin, const QString &text,
                const QFont &font, const QColor &color);

// A lane's caption in the top-left corner: 7-point semibold grey, spaced out.
void drawTitle(QPainter &painter, const LaneGeometry &geometry, const QString &title);

// Fills a y-up rounded rectangle (an oval when the radius is half its size)
// with an optional outline centred on its edge. Writes the pixels directly
// when the painter allows it, which is what keeps thousands of knobs cheap.
class RoundShapes {
public:
    explicit RoundShapes(QPainter &painter);

    void draw(const LaneGeometry &geometry, const QRectF &rect, double radius, const QColor &fill,
              const QColor &outline = Qt::transparent, double outlineWidth = 0);

private:
    QPainter &painter_;
    std::optional<NoteBodyRaster> raster_;
};

} // namespace laneDrawing
