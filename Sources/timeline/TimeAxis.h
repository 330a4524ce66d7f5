#pragma once

#include "timeline/TimelineAxis.h"

#include <QObject>
#include <functional>
#include <optional>

// The one time axis of every editor: the analysed duration, the zoom, the time
// at the left edge, the width it is laid across (the waveform view's), the
// edit cursor, the playback position and the follow mode. Its moves are the
// only places where zoom and the left edge change; each does nothing without
// an analysis.
class TimeAxis final : public QObject, public TimelineAxis {
    Q_OBJECT

public:
    explicit TimeAxis(QObject *parent = nullptr) : QObject(parent) {}

    bool hasAnalysis() const override { return duration_.has_value(); }
    AxisGeometry axisGeometry() const override { return {duration_.value_or(0), zoom_, viewStart_, width()}; }
    double axisPlayhead() const override { return playhead_; }
    std::optional<double> axisPlaybackPosition() const override { return playbackPosition_; }
    PlaybackFollowMode axisFollowMode() const override { return followMode_; }

    double zoom() const { return zoom_; }
    double viewStart() const { return viewStart_; }

    // These two report no viewport change: their callers redraw.
    // A new analysis (or none): zoom 1 from the start.
    void reset(std::optional<double> duration);
    // Puts a kept zoom and left edge back as they were, unchecked.
    void restoreViewport(double zoom, double viewStart);

    void setViewStart(double seconds);
    // Zooms about the focus time (the edit cursor unless zoomFocus gives one),
    // keeping it at the middle of the width.
    void setZoom(double zoom);
    void panHorizontally(double startViewStart, double dx);
    void centerEditCursor();
    void centerEditCursorIfOffscreen();
    void followPlaybackIfNeeded();

    void setPlayhead(double seconds);
    // Setting it follows the playback line in the chosen mode.
    void setPlaybackPosition(std::optional<double> seconds);
    void setFollowMode(PlaybackFollowMode mode) { followMode_ = mode; }

    // The width the axis is laid across, in points: the waveform view's,
    // read whenever the geometry is; 0 until one is set.
    std::function<double()> widthSource;
    double width() const { return widthSource ? widthSource() : 0.0; }

    // The time to zoom about, when something other than the edit cursor is
    // chosen; set by the waveform view's owner.
    std::function<std::optional<double>()> zoomFocus;

signals:
    void viewportChanged();
    void playheadChanged();
    void playbackPositionChanged();

private:
    std::optional<double> duration_;
    double zoom_ = 1;
    double viewStart_ = 0;
    double playhead_ = 0;
    std::optional<double> playbackPosition_;
    PlaybackFollowMode followMode_ = PlaybackFollowMode::centered;
};
