#pragma once

#include "pianoroll/PianoRollScene.h"

class QPainter;

// The roll's drawing, one routine per layer. Each takes the painter (in Qt's
// y-down widget coordinates, unflipped so that text stays upright) and the
// state it draws, and converts y through the scene's geometry.
namespace pianoRollDrawing {

// Everything that stays still between frames, in order: background, pitch
// rows, then either the empty or the transcribing state, or the grid, notes,
// marquee, keyboard legend, beat lines and trim mask.
void drawStaticLayers(QPainter &painter, const PianoRollScene &scene);

// What moves: the edit cursor and the play line, over the static layers.
void drawCursors(QPainter &painter, const PianoRollGeometry &geometry, const PianoRollCursors &cursors);

// The layers themselves.
void drawPitchRows(QPainter &painter, const PianoRollGeometry &geometry);
void drawEmptyState(QPainter &painter, const PianoRollScene &scene);
void drawTranscribingCaption(QPainter &painter, const PianoRollScene &scene);
void drawSubdivisionGrid(QPainter &painter, const PianoRollScene &scene);
void drawNotes(QPainter &painter, const PianoRollScene &scene);
void drawMarquee(QPainter &painter, const PianoRollScene &scene);
void drawKeyboard(QPainter &painter, const PianoRollScene &scene);
void drawBeatEditOverlay(QPainter &painter, const PianoRollScene &scene);
void drawTrimMask(QPainter &painter, const PianoRollScene &scene);

// The range of orderedNotes that can reach into [visibleStart, visibleEnd]:
// a binary search over the running maximum of ends, then a walk forward.
// Returns indices of the notes to paint, in order.
QList<qsizetype> visibleNoteIndices(const PianoRollScene &scene);

} // namespace pianoRollDrawing
