#pragma once

#include "pianoroll/PianoRollScene.h"

#include <limits>

class QPainter;

// The roll's drawing, one routine per layer. Each takes the painter (in Qt's
// y-down widget coordinates, unflipped so that text stays upright) and the
// state it draws, and converts y through the scene's geometry.
namespace pianoRollDrawing {

// The columns of the roll a pass must paint, in view x; the painter is
// clipped to them (or draws on an image that holds only them), so what lies
// outside may be skipped.
struct PaintedColumns {
    double left = -std::numeric_limits<double>::infinity();
    double right = std::numeric_limits<double>::infinity();

    bool reaches(double from, double to) const { return to >= left && from <= right; }
};

// How far in from each edge the picture depends on where the edge lies: a
// note cut by an edge gets its rounded end and outline there, one cut by the
// left edge shows its name next to it, and one cut by the right edge shows
// its name only once enough of it is in view (a name is under 50 points
// wide). Past these bands the picture of a scrolled scene is the old one
// moved.
constexpr double edgeDependentBand = 64;

// Everything that stays still between frames, in order: background, pitch
// rows, then either the empty or the transcribing state, or the grid, notes,
// marquee, keyboard legend, beat lines and trim mask.
void drawStaticLayers(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns = {});

// What moves: the edit cursor and the play line, over the static layers.
void drawCursors(QPainter &painter, const PianoRollGeometry &geometry, const PianoRollCursors &cursors);

// The layers themselves.
void drawPitchRows(QPainter &painter, const PianoRollGeometry &geometry);
void drawEmptyState(QPainter &painter, const PianoRollScene &scene);
void drawTranscribingCaption(QPainter &painter, const PianoRollScene &scene);
void drawSubdivisionGrid(QPainter &painter, const PianoRollScene &scene);
void drawNotes(QPainter &painter, const PianoRollScene &scene, const PaintedColumns &columns = {});
void drawMarquee(QPainter &painter, const PianoRollScene &scene);
void drawKeyboard(QPainter &painter, const PianoRollScene &scene);
void drawBeatEditOverlay(QPainter &painter, const PianoRollScene &scene);
void drawTrimMask(QPainter &painter, const PianoRollScene &scene);

// The range of orderedNotes that can reach into [visibleStart, visibleEnd]:
// a binary search over the running maximum of ends, then a walk forward.
// Returns indices of the notes to paint, in order.
QList<qsizetype> visibleNoteIndices(const PianoRollScene &scene);

} // namespace pianoRollDrawing
