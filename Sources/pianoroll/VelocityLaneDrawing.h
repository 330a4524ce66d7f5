#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/LaneGeometry.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class QPainter;

// Everything the velocity lane paints that stays still between frames. Two
// equal scenes paint the same pixels, so the lane keeps its last one as an
// image and reuses it until the scene changes.
struct VelocityLaneScene {
    LaneGeometry geometry;
    bool drawsContent = false; // an analysis and a roll to take the selection from

    QList<MIDINotePreview> notes; // in document order: later stems cover earlier ones
    QSet<QString> selectedIDs;
    int gridSubdivision = 4;
    QList<double> beats;
    QSet<int> barStarts;
    double trimStart = 0;
    double trimEnd = 0;

    bool operator==(const VelocityLaneScene &) const = default;
};

// What moves: the edit cursor and the play line.
struct VelocityLaneCursors {
    std::optional<double> editCursorTime;
    std::optional<double> playbackPosition;
};

namespace velocityLaneDrawing {

// Background, title, subdivision grid, beat lines, stems and knobs, trim mask.
void drawStaticLayers(QPainter &painter, const VelocityLaneScene &scene);
// The cursors, then the top edge and the close glyph over them.
void drawMovingLayers(QPainter &painter, const VelocityLaneScene &scene, const VelocityLaneCursors &cursors);

void drawSubdivisionGrid(QPainter &painter, const VelocityLaneScene &scene);
void drawBeatLines(QPainter &painter, const VelocityLaneScene &scene);
void drawStems(QPainter &painter, const VelocityLaneScene &scene);

QColor stemColour(const MIDINotePreview &note);

} // namespace velocityLaneDrawing
