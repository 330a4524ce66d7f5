/*
 * Moves the visible window of the time axis. Zooming, panning, centring and playback following
 * each work out a wanted left edge and pass it to setViewStart(), which limits it, drops tiny
 * changes and signals the rest. The limits and the span depend on the current zoom, so a new zoom
 * has to be stored before either is computed.
 */
#include "timeline/TimeAxis.h"

#include "model/NumericConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// A view start closer than this to the current one is no move.
constexpr double viewStartTolerance = 0.0000001;

} // namespace

using numeric::limitBetween;

void TimeAxis::reset(std::optional<double> duration)
{
    duration_ = duration;
    zoom_ = 1;
    viewStart_ = 0;
}

void TimeAxis::restoreViewport(double zoom, double viewStart)
{
    zoom_ = zoom;
    viewStart_ = viewStart;
}

void TimeAxis::setViewStart(double seconds)
{
    if (!duration_)
        return;
    const double duration = *duration_;
    // The upper limit is the last start that still fills the view: 100 seconds at zoom 4 show 25,
    // so the limit is 75. At zoom 1 it is 0.
    const double t = limitBetween(seconds, 0, duration - duration / zoom_);
    if (std::abs(t - viewStart_) <= viewStartTolerance)
        return;
    viewStart_ = t;
    emit viewportChanged();
}

void TimeAxis::setZoom(double zoom)
{
    if (!duration_)
        return;
    const double duration = *duration_;
    std::optional<double> focus;
    if (zoomFocus)
        focus = zoomFocus();
    const double focusTime = limitBetween(focus.value_or(playhead_), 0, duration);
    // Above 16 seconds of duration the limit is 4 * duration, at which a quarter of a second fills
    // the view; shorter durations stop at 64.
    zoom_ = limitBetween(zoom, 1, std::max(64.0, 4 * duration));
    // Read after zoom_ has changed, so that span() is the new one. For 100 seconds at zoom 4 and a
    // focus at 50, the wanted start is 50 - 12.5 = 37.5.
    const AxisGeometry geometry = axisGeometry();
    const double middle = geometry.width / 2.0;
    setViewStart(focusTime - middle / std::max(geometry.width, 1.0) * geometry.span());
    // Emitted even if the left edge stayed where it was, because the span may have changed; a zoom
    // that also moves the edge signals twice.
    emit viewportChanged();
}

void TimeAxis::panHorizontally(double startViewStart, double dx)
{
    if (!duration_ || !(zoom_ > 1))
        return;
    const AxisGeometry geometry = axisGeometry();
    // A positive dx shows earlier times: 80 points of an 800-point width take a tenth of the span
    // off the start.
    setViewStart(startViewStart - dx * geometry.span() / std::max(geometry.width, 1.0));
}

void TimeAxis::centerEditCursor()
{
    if (!duration_ || !(zoom_ > 1))
        return;
    setViewStart(playhead_ - axisGeometry().span() / 2);
}

void TimeAxis::centerEditCursorIfOffscreen()
{
    if (!duration_ || !(zoom_ > 1))
        return;
    const AxisGeometry geometry = axisGeometry();
    if (!geometry.isVisible(playhead_))
        setViewStart(playhead_ - geometry.span() / 2);
}

void TimeAxis::followPlaybackIfNeeded()
{
    if (!duration_ || !playbackPosition_ || !(zoom_ > 1))
        return;
    const double position = *playbackPosition_;
    const AxisGeometry geometry = axisGeometry();
    const double span = geometry.span();
    switch (followMode_) {
    case PlaybackFollowMode::page:
        // The page turns 0.5 percent of the span before the right edge: a view of 25 seconds from
        // 50 turns at 74.875.
        if (position < viewStart_ || position >= viewStart_ + span - 0.005 * span)
            setViewStart(position);
        break;
    case PlaybackFollowMode::centered:
        if (position < viewStart_ || position >= viewStart_ + 0.5 * span) {
            // Whole-pixel steps, so the waveform does not shimmer as it scrolls.
            const double pixel = geometry.secondsPerPoint();
            setViewStart(std::round((position - 0.5 * span) / pixel) * pixel);
        }
        break;
    }
}

void TimeAxis::setPlayhead(double seconds)
{
    playhead_ = seconds;
    emit playheadChanged();
}

void TimeAxis::setPlaybackPosition(std::optional<double> seconds)
{
    playbackPosition_ = seconds;
    // Following comes first, so that receivers of playbackPositionChanged() already see the moved
    // view.
    followPlaybackIfNeeded();
    emit playbackPositionChanged();
}
