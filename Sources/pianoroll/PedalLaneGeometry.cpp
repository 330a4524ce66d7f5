/*
 * Converts pedal depth to lane height and back, and builds the handle squares from the result.
 * Both directions share one span, so the height computed for a depth from 0 to 127 reads back as
 * that depth.
 */
#include "pianoroll/PedalLaneGeometry.h"

#include "model/NumericConversion.h"

#include <algorithm>

namespace pedalLaneGeometry {

namespace {

double valueSpan(double laneHeight)
{
    // The floor of 1 keeps valueAtY from dividing by zero or a negative span in a lane of 14
    // points or less.
    return std::max(laneHeight - 2 * valueInset, 1.0);
}

} // namespace

double yForValue(double value, double laneHeight)
{
    return valueInset + value / 127 * valueSpan(laneHeight);
}

int valueAtY(double y, double laneHeight)
{
    const double r = (y - valueInset) / valueSpan(laneHeight);
    if (r >= 1)
        return 127;
    return int(numeric::roundClamped(std::max(r, 0.0) * 127, 0, 127));
}

QRectF handleRect(const PedalEvent &event, const LaneGeometry &geometry)
{
    const double x = geometry.xForTime(event.time);
    const double y = yForValue(std::clamp(event.value, 0, 127), geometry.height);
    return QRectF(x - handleSize / 2, y - handleSize / 2, handleSize, handleSize);
}

QList<LaneHandle> handles(const QList<PedalEvent> &events, const LaneGeometry &geometry)
{
    QList<LaneHandle> result;
    for (const PedalEvent &event : events) {
        if (!geometry.axis.isVisible(event.time))
            continue;
        result.append({event.id, handleRect(event, geometry)});
    }
    return result;
}

int startLevel(const QList<PedalEvent> &events, double visibleStart)
{
    // Steps back from the first event after the edge: with times 1, 2, 2, 5 and an edge at 2, the
    // second event at 2 gives the level.
    const auto after = std::upper_bound(events.begin(), events.end(), visibleStart,
                                        [](double t, const PedalEvent &event) { return t < event.time; });
    if (after == events.begin())
        return 0;
    return std::clamp(std::prev(after)->value, 0, 127);
}

} // namespace pedalLaneGeometry
