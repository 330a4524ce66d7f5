#pragma once

#include "pianoroll/EditorGutterGeometry.h"

#include <QList>
#include <QRectF>

class QPainter;

// Everything the expanded gutter paints; equal scenes paint the same pixels.
struct EditorGutterScene {
    double width = 0;
    double height = 0;
    QRectF scale;    // y-up; empty without a waveform
    QRectF keyboard; // y-up; empty when no keyboard is shown
    QList<editorGutterGeometry::Key> keys;
    bool operator==(const EditorGutterScene &) const = default;
};

namespace editorGutterDrawing {

void drawBackground(QPainter &painter, double width, double height);
// The right edge line, `lineWidth` wide (0: a hairline).
void drawEdgeLine(QPainter &painter, double width, double height, double lineWidth);

// Background, scale ticks, keyboard clipped to its rectangle, edge line.
void drawExpanded(QPainter &painter, const EditorGutterScene &scene);
void drawKeyboard(QPainter &painter, const EditorGutterScene &scene);

} // namespace editorGutterDrawing
