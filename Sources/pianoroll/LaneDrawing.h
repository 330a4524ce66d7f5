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

// Fills y-up rounded rectangles with an optional outline centred on the
// edge, thousands at a time. Bars are written straight into the pixels when
// the painter allows it; bars narrower than 3 pixels get square corners, as
// note bodies do, since their rounding would shave off less than the
// antialiasing shows. Discs of one size are drawn once per colour and
// quarter-pixel offset and then copied.
class RoundShapes {
public:
    explicit RoundShapes(QPainter &painter);

    void drawBar(const LaneGeometry &geometry, const QRectF &rect, double radius, const QColor &fill);
    void drawDisc(const LaneGeometry &geometry, const QRectF &square, const QColor &fill,
                  const QColor &outline = Qt::transparent, double outlineWidth = 0);

private:
    QPainter &painter_;
    std::optional<NoteBodyRaster> raster_;
    double ratio_ = 1;
};

} // namespace laneDrawing
