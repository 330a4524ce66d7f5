#pragma once

#include "timeline/AxisGeometry.h"
#include "timeline/UpwardCanvas.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class TimelineAxis;

// The mapping of a controller lane under the roll: time from the shared axis,
// measured across the lane's own width, and y-up points (y = 0 is the bottom
// edge). `toScreen` is the one place they meet Qt's y-down.
struct LaneGeometry {
    AxisGeometry axis; // its width is the lane's width
    double height = 0;

    LaneGeometry() = default;
    LaneGeometry(AxisGeometry sharedAxis, double laneWidth, double laneHeight)
        : axis(sharedAxis), height(laneHeight)
    {
        axis.width = laneWidth;
    }

    // The lane's mapping on the shared axis; it maps no time without an
    // axis that holds an analysis.
    static LaneGeometry onAxis(const TimelineAxis *timeAxis, double laneWidth, double laneHeight);

    double width() const { return axis.width; }
    double visibleStart() const { return axis.viewStart; }
    double visibleEnd() const { return axis.visibleEnd(); }
    bool canMapTime() const { return axis.isUsable(); }
    double xForTime(double t) const { return axis.xForTime(t); }
    double timeAtX(double x) const { return axis.timeForX(x); }

    double screenY(double y) const { return UpwardCanvas{height}.y(y); }
    QPointF toScreen(QPointF p) const { return UpwardCanvas{height}.point(p.x(), p.y()); }
    QRectF toScreen(const QRectF &r) const { return UpwardCanvas{height}.rect(r.x(), r.y(), r.width(), r.height()); }

    bool operator==(const LaneGeometry &other) const
    {
        return axis.duration == other.axis.duration && axis.zoom == other.axis.zoom
            && axis.viewStart == other.axis.viewStart && axis.width == other.axis.width
            && height == other.height;
    }
};

// A grab handle drawn in a lane: the item's id and its square, y-up.
struct LaneHandle {
    QString id;
    QRectF rect;
    bool operator==(const LaneHandle &) const = default;
};

// The index of the handle whose centre lies nearest to the point, when the
// point lies within that handle grown by `reach` on every side. Only the
// nearest handle is tested; of equally near ones the first wins.
std::optional<qsizetype> nearestHandleHit(const QList<LaneHandle> &handles, QPointF point, double reach);
