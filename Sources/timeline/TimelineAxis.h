#pragma once

#include "timeline/AxisGeometry.h"

#include <optional>

// How the editors follow the playback line: keep it near the middle, or turn
// a page when it reaches the right edge.
enum class PlaybackFollowMode { centered, page };

// The shared time axis as its readers see it: the piano roll, the lanes, the
// gutter and the playback clock read it whenever they need it and never
// change it through this interface.
class TimelineAxis {
public:
    virtual ~TimelineAxis() = default;

    virtual bool hasAnalysis() const = 0;
    virtual AxisGeometry axisGeometry() const = 0; // duration 0 without an analysis
    virtual double axisPlayhead() const = 0;       // the edit cursor
    virtual std::optional<double> axisPlaybackPosition() const = 0; // while playing
    virtual PlaybackFollowMode axisFollowMode() const = 0;
};
