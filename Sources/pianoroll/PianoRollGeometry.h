#pragma once

#include "timeline/AxisGeometry.h"
#include "timeline/UpwardCanvas.h"

#include <QPointF>
#include <QRectF>

// The roll's mapping between its points and time or pitch. Time comes from the
// shared axis, measured across the roll's own width; pitch rows are `rowHeight`
// high around `pitchCenter`. Coordinates are y-up: y = 0 is the bottom edge and
// higher pitches lie higher. `toScreen` is the one place they meet Qt's y-down.
struct PianoRollGeometry {
    AxisGeometry axis;      // its width is the roll's width
    double height = 0;
    double pitchCenter = 60;
    double rowHeight = 9;

    static constexpr int highestMIDIPitch = 127;

    PianoRollGeometry() = default;
    PianoRollGeometry(AxisGeometry waveformAxis, double rollWidth, double rollHeight,
                      double pitchCenter, double rowHeight);

    double width() const { return axis.width; }
    double visibleStart() const { return axis.viewStart; }
    double visibleDuration() const { return axis.span(); }
    double visibleEnd() const { return axis.visibleEnd(); }
    bool canMapTime() const { return axis.isUsable(); }

    double timeAtX(double x) const { return axis.timeForX(x); }
    double xForTime(double t) const { return axis.xForTime(t); }
    // A pointer tolerance of `points` expressed in seconds.
    double secondsForPoints(double points) const;

    double visibleRowCount() const;
    // Fractional. Capped so that the top row, 127, can still be shown whole.
    double lowestVisiblePitch() const;
    double highestVisiblePitch() const;
    // The pitch row under y, not clamped (it may lie outside 0...127).
    int pitchRowAtY(double y) const;
    int clampedPitchRowAtY(double y) const;
    // Bottom edge of pitch row p.
    double yForPitch(double p) const;

    // The first and last whole rows to paint.
    int firstPaintedRow() const;
    int lastPaintedRow() const;

    // Y-up view coordinates to Qt's y-down widget coordinates and back.
    double screenY(double y) const { return UpwardCanvas{height}.y(y); }
    QPointF toScreen(QPointF p) const { return UpwardCanvas{height}.point(p.x(), p.y()); }
    QRectF toScreen(const QRectF &r) const { return UpwardCanvas{height}.rect(r.x(), r.y(), r.width(), r.height()); }
    QPointF fromScreen(QPointF p) const { return UpwardCanvas{height}.point(p.x(), p.y()); }

    bool operator==(const PianoRollGeometry &other) const
    {
        return axis.duration == other.axis.duration && axis.zoom == other.axis.zoom
            && axis.viewStart == other.axis.viewStart && axis.width == other.axis.width
            && height == other.height && pitchCenter == other.pitchCenter
            && rowHeight == other.rowHeight;
    }
};
