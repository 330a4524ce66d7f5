#pragma once

#include <QList>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The horizontal geometry of the shared time axis: D the analysed duration,
// the zoom, the time at the left edge and the width W of the waveform view.
// Every timeline editor maps time and x through these functions only.
struct AxisGeometry {
    double duration = 0;
    double zoom = 1;
    double viewStart = 0;
    double width = 0;

    // The visible span D / zoom; a zoom below 1 counts as 1.
    double span() const { return duration / (zoom < 1 ? 1 : zoom); }

    // False when the span is not a positive finite number; the mappings then
    // give 0 rather than an infinity or a NaN.
    bool isUsable() const
    {
        const double s = span();
        return s > 0 && std::isfinite(s);
    }

    double xForTime(double t) const
    {
        if (!isUsable())
            return 0;
        return (t - viewStart) / span() * width;
    }

    // Seconds per point of width, the axis's pixel step.
    double secondsPerPoint() const { return span() / (width < 1 ? 1 : width); }

    double timeForX(double x) const
    {
        if (!isUsable())
            return viewStart;
        return viewStart + span() * x / (width < 1 ? 1 : width);
    }

    double visibleEnd() const { return viewStart + span(); }
    bool isVisible(double t) const { return t >= viewStart && t <= visibleEnd(); }
};

// A half-open range [lower, upper) of indices into an ascending beat list.
struct BeatIndexRange {
    qsizetype lower = 0;
    qsizetype upper = 0;
    bool isEmpty() const { return upper <= lower; }
    bool operator==(const BeatIndexRange &) const = default;
};

// The beats with a <= beat <= b, found by bisection over ascending `beats`.
inline BeatIndexRange beatIndexRange(const QList<double> &beats, double a, double b)
{
    const double above = b == std::numeric_limits<double>::infinity()
                             ? b
                             : std::nextafter(b, std::numeric_limits<double>::infinity());
    const auto lower = std::lower_bound(beats.begin(), beats.end(), a);
    const auto upper = std::lower_bound(beats.begin(), beats.end(), above);
    const qsizetype first = lower - beats.begin();
    return {first, std::max(first, qsizetype(upper - beats.begin()))};
}
