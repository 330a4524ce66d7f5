#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/LaneGeometry.h"

#include <QList>
#include <QRectF>

// Where the velocity lane puts things, in its y-up points: one stem per note
// rising from y = 2, its height standing for the velocity, with a knob on top;
// the close box in the top-right corner and the resize zone along the top.
namespace velocityLaneGeometry {

constexpr double stemBase = 2;
constexpr double stemWidth = 2.5;
constexpr double knobSize = 7;
constexpr double knobReach = 4;       // a click this far around a knob still hits it
constexpr double resizeZoneHeight = 5;

// The height of the stem of a note of this velocity in a lane `laneHeight` high.
double stemHeight(int velocity, double laneHeight);
// The stem's centre: chords fan out by up to 1.8 points.
double stemCentreX(const LaneGeometry &geometry, const MIDINotePreview &note);
QRectF stemRect(const LaneGeometry &geometry, const MIDINotePreview &note);
QRectF knobRect(const LaneGeometry &geometry, const MIDINotePreview &note);

QRectF closeBox(double laneWidth, double laneHeight);
bool isInResizeZone(QPointF point, double laneHeight);

// True when the note gets a stem: it reaches into the visible window and into
// the trim range, whatever its pitch.
bool showsStem(const MIDINotePreview &note, const LaneGeometry &geometry, double trimStart, double trimEnd);

// The knobs of every stem shown, in note order.
QList<LaneHandle> knobs(const QList<MIDINotePreview> &notes, const LaneGeometry &geometry, double trimStart,
                        double trimEnd);

// The velocity change of a vertical drag of `dy` points (upwards positive):
// one usable lane height, or 24 points in a short lane, is 127.
int velocityStep(double dy, double laneHeight);

} // namespace velocityLaneGeometry
