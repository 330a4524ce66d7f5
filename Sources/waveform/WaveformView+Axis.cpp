// The shared time axis: the only places where zoom and the left edge move.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"

#include <algorithm>
#include <cmath>

namespace {

// A view start closer than this to the current one is no move.
constexpr double viewStartTolerance = 0.0000001;

} // namespace

AxisGeometry WaveformView::axisGeometry() const
{
    return {snapshot_ ? snapshot_->duration : 0.0, zoom_, viewStart_, double(width())};
}

void WaveformView::setViewStart(double seconds)
{
    if (!snapshot_)
        return;
    const double duration = snapshot_->duration;
    // The latest start leaves one full view before the end: 100 s at zoom 4 shows 25 s, so the
    // start stops at 75.
    const double t = numeric::limitBetween(seconds, 0, duration - duration / zoom_);
    if (std::abs(t - viewStart_) <= viewStartTolerance)
        return;
    viewStart_ = t;
    update();
    if (onViewport)
        onViewport();
}

void WaveformView::setZoom(double zoom)
{
    if (!snapshot_)
        return;
    const double duration = snapshot_->duration;
    std::optional<double> focus;
    if (selectedZoomFocusTime)
        focus = selectedZoomFocusTime();
    const double focusTime = numeric::limitBetween(focus.value_or(playhead_), 0, duration);
    const double middle = width() / 2.0;
    // The upper limit grows with long audio: 10 s allows 64, 100 s allows 400. It must be stored
    // before the geometry is read, since the new span decides where the focus time lands in the
    // middle.
    zoom_ = numeric::limitBetween(zoom, 1, std::max(64.0, 4 * duration));
    const AxisGeometry geometry = axisGeometry();
    setViewStart(focusTime - middle / std::max(geometry.width, 1.0) * geometry.span());
    // Called even when the start did not move, so a change of zoom alone is reported; when the
    // start moved, setViewStart has already reported once.
    if (onViewport)
        onViewport();
}

void WaveformView::panHorizontally(double startViewStart, double dx)
{
    if (!snapshot_ || !(zoom_ > 1))
        return;
    const AxisGeometry geometry = axisGeometry();
    // The offset counts from the given start, not from the current one, so repeated calls with a
    // growing dx do not add up. A positive dx shows earlier audio.
    setViewStart(startViewStart - dx * geometry.span() / std::max(geometry.width, 1.0));
}

void WaveformView::centerEditCursor()
{
    if (!snapshot_ || !(zoom_ > 1))
        return;
    setViewStart(playhead_ - axisGeometry().span() / 2);
}

void WaveformView::centerEditCursorIfOffscreen()
{
    if (!snapshot_ || !(zoom_ > 1))
        return;
    const AxisGeometry geometry = axisGeometry();
    if (!geometry.isVisible(playhead_))
        setViewStart(playhead_ - geometry.span() / 2);
}

void WaveformView::followPlaybackIfNeeded()
{
    if (!snapshot_ || !playbackPosition_ || !(zoom_ > 1))
        return;
    const double position = *playbackPosition_;
    const AxisGeometry geometry = axisGeometry();
    const double span = geometry.span();
    switch (playbackFollowMode_) {
    case PlaybackFollowMode::page:
        // Turns the page 0.5 % of the span before the right edge: a 10 s view from 20 turns at
        // 29.95, and the position becomes the new left edge.
        if (position < viewStart_ || position >= viewStart_ + span - 0.005 * span)
            setViewStart(position);
        break;
    case PlaybackFollowMode::centered:
        // In the left half the cursor travels over a still view; from the middle on, the view
        // scrolls to hold it there.
        if (position < viewStart_ || position >= viewStart_ + 0.5 * span) {
            // Whole-pixel steps, so the waveform does not shimmer as it scrolls.
            const double pixel = geometry.secondsPerPoint();
            setViewStart(std::round((position - 0.5 * span) / pixel) * pixel);
        }
        break;
    }
}
