/*
 * Computes the lane's stems, knobs and hit zones from note values alone, keeping no state. Stem
 * and knob share one centre and one height calculation, so a knob sits on its stem's top at any
 * velocity. Drawing and clicking use the same functions.
 */
#include "pianoroll/VelocityLaneGeometry.h"

#include "model/NumericConversion.h"

#include <algorithm>

namespace velocityLaneGeometry {

double stemHeight(int velocity, double laneHeight)
{
    const double usable = std::max(laneHeight - 8, 1.0);
    // In a lane 100 high, 92 points are usable: velocity 127 gives 92 and velocity 1 gives 0.72,
    // raised to 2 so that the stem stays visible.
    return std::max(std::clamp(velocity, 1, 127) * usable / 127, 2.0);
}

double stemCentreX(const LaneGeometry &geometry, const MIDINotePreview &note)
{
    // A negative pitch would fan the other way; pitches are 0...127 by the model.
    return geometry.xForTime(note.start) + ((note.pitch % 5 + 5) % 5) * 0.45;
}

QRectF stemRect(const LaneGeometry &geometry, const MIDINotePreview &note)
{
    const double xs = stemCentreX(geometry, note);
    return QRectF(xs - stemWidth / 2, stemBase, stemWidth, stemHeight(note.velocity, geometry.height));
}

QRectF knobRect(const LaneGeometry &geometry, const MIDINotePreview &note)
{
    const double xs = stemCentreX(geometry, note);
    const double top = stemBase + stemHeight(note.velocity, geometry.height);
    return QRectF(xs - knobSize / 2, top - knobSize / 2, knobSize, knobSize);
}

QRectF closeBox(double laneWidth, double laneHeight)
{
    return QRectF(laneWidth - 20, laneHeight - 19, 18, 17);
}

bool isInResizeZone(QPointF point, double laneHeight)
{
    // There is no upper limit, so points above the lane count too.
    return point.y() >= laneHeight - resizeZoneHeight;
}

bool showsStem(const MIDINotePreview &note, const LaneGeometry &geometry, double trimStart, double trimEnd)
{
    // Touching is enough: a note ending exactly at the trim start is shown.
    return note.end >= geometry.visibleStart() && note.start <= geometry.visibleEnd() && note.end >= trimStart
        && note.start <= trimEnd;
}

QList<LaneHandle> knobs(const QList<MIDINotePreview> &notes, const LaneGeometry &geometry, double trimStart,
                        double trimEnd)
{
    QList<LaneHandle> result;
    for (const MIDINotePreview &note : notes) {
        if (showsStem(note, geometry, trimStart, trimEnd))
            result.append({note.id, knobRect(geometry, note)});
    }
    return result;
}

int velocityStep(double dy, double laneHeight)
{
    // In a lane 100 high, 23 points give 23 / 92 * 127 = 31.75 before rounding.
    const double step = dy / std::max(laneHeight - 8, 24.0) * 127;
    return int(numeric::roundClamped(step, -1000000, 1000000));
}

} // namespace velocityLaneGeometry
