#pragma once

#include "model/PedalEvent.h"
#include "pianoroll/LaneGeometry.h"

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

class QPainter;

// Everything the pedal lane paints. Nothing in it moves on its own, so the
// lane keeps the image of its last scene and only blits it until the scene
// changes.
struct PedalLaneScene {
    LaneGeometry geometry;
    bool drawsContent = false; // an analysis to map time with
    QList<PedalEvent> events;  // sorted by time
    QSet<QString> selectedIDs;

    bool operator==(const PedalLaneScene &) const = default;
};

namespace pedalLaneDrawing {

// Background, title, then every visible event's handle and value, and the
// step curve over them.
void drawScene(QPainter &painter, const PedalLaneScene &scene);

void drawHandles(QPainter &painter, const PedalLaneScene &scene);
void drawCurve(QPainter &painter, const PedalLaneScene &scene);

// The step curve, two points wide, as rectangles in screen coordinates whose
// union it is: it runs from the left edge at the start level, steps at every
// visible event and ends at the right edge.
QList<QRectF> curveRects(const PedalLaneScene &scene);

} // namespace pedalLaneDrawing
