#pragma once

#include "model/PedalEvent.h"
#include "pianoroll/LaneGeometry.h"

#include <QList>

// Where the pedal lane puts things, in its y-up points: depth 0 lies 7 points
// above the bottom edge and 127 7 points below the top, one round handle per
// event in the visible window.
namespace pedalLaneGeometry {

constexpr double valueInset = 7;
constexpr double handleSize = 8;
constexpr double handleReach = 5; // a click this far around a handle still hits it

double yForValue(double value, double laneHeight);
// The depth at a height: 0...127, halves rounded away from zero.
int valueAtY(double y, double laneHeight);

// The handle square of an event, centred on its time and (clamped) depth.
QRectF handleRect(const PedalEvent &event, const LaneGeometry &geometry);

// The handles of the events within the visible window, in list order.
QList<LaneHandle> handles(const QList<PedalEvent> &events, const LaneGeometry &geometry);

// The level the curve enters the window with: the value of the last event at
// or before the left edge, 0 without one. `events` sorted by time.
int startLevel(const QList<PedalEvent> &events, double visibleStart);

} // namespace pedalLaneGeometry
