/*
 * Builds a lane's time mapping from the shared axis and finds the grab handle under a point.
 */
#include "pianoroll/LaneGeometry.h"

#include "timeline/TimelineAxis.h"

LaneGeometry LaneGeometry::onAxis(const TimelineAxis *timeAxis, double laneWidth, double laneHeight)
{
    AxisGeometry axis;
    if (timeAxis && timeAxis->hasAnalysis())
        axis = timeAxis->axisGeometry();
    else
        axis.duration = 0;
    return LaneGeometry(axis, laneWidth, laneHeight);
}

std::optional<qsizetype> nearestHandleHit(const QList<LaneHandle> &handles, QPointF point, double reach)
{
    std::optional<qsizetype> nearest;
    double nearestDistance = 0;
    for (qsizetype i = 0; i < handles.size(); ++i) {
        const QPointF d = handles[i].rect.center() - point;
        // Squared distances order the same way as real ones, so no root is needed.
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return std::nullopt;
    // A handle 6 wide centred on x 20 with a reach of 4 accepts 13 to 27. The nearest centre is
    // chosen before this test, so handle size plays no part in the choice.
    const QRectF grown = handles[*nearest].rect.adjusted(-reach, -reach, reach, reach);
    // Closed on every side, as a point on the grown edge still hits.
    if (point.x() < grown.left() || point.x() > grown.right() || point.y() < grown.top()
        || point.y() > grown.bottom())
        return std::nullopt;
    return nearest;
}
