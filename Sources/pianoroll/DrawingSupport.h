#pragma once

#include "pianoroll/PianoRollGeometry.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPaintDevice;

namespace drawingSupport {

// A font `points` high in the view's own points, whatever the device's dpi
// (a QFont point is 4/3 of a view point at 96 dpi).
QFont viewFont(double points, QFont::Weight weight, bool monospaced, const QPaintDevice *device);

// Draws `text` with the bottom-left of its line box at `origin`, in y-up
// view coordinates.
void drawTextAt(QPainter &painter, const PianoRollGeometry &geometry, QPointF origin,
                const QString &text, const QFont &font, const QColor &color);

// The pixel ratio of the painter's device, 1 without one.
double devicePixelRatio(const QPainter &painter);

// The axis with its view start moved to the nearest whole device pixel, so
// that the picture of a scrolled view is the last one moved by whole pixels.
AxisGeometry onDevicePixels(AxisGeometry axis, double ratio);

// A pen with the flat caps and mitred joins that the layers' strokes expect.
QPen flatPen(const QColor &color, double width);

} // namespace drawingSupport
