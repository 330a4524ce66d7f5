// Pointer, wheel and keyboard input: zoom buttons, scrollbar, the edit cursor,
// panning, trim flags, beat selection and beat drags. Each drag of a beat or a
// trim flag ends as one edit handed to onEdit.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"
#include "timeline/UpwardCanvas.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Hit zones, in upward coordinates.
constexpr double trimFlagSize = 18;
// Beat flags are caught between 18 and 35 above the bottom edge, both ends included. The band
// starts above the 14-high scrollbar strip, so the two never compete for a press.
constexpr double beatFlagHitBottom = 18;
constexpr double beatFlagHitTop = 35;
constexpr double beatFlagHitDistance = 6;
// The trim flags never come closer than this.
constexpr double smallestTrim = 0.05;
// Beats pushed this little past the trim end by a ripple drag are kept.
constexpr double trimEndSlack = 0.000001;
constexpr double zoomStep = 1.5;
// Raised to the power of the scrolling delta: one wheel step zooms by 8 %, and a delta of 10 by
// about 2.16 times.
constexpr double wheelZoomBase = 1.08;
// A delta of 420 pans by one whole visible span.
constexpr double wheelPanDivisor = 420;

// Rectangles hold their left and lower edges but not their right and upper ones.
bool holds(double x, double y, double width, double height, QPointF p)
{
    // Because of the open right edge, a point on the border between the two zoom buttons belongs
    // to the right one alone, and a rectangle of zero width holds nothing.
    return p.x() >= x && p.x() < x + width && p.y() >= y && p.y() < y + height;
}

// Toggling a beat in or out of the selection: Shift, or Ctrl where the original
// used Command.
bool togglesSelection(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
}

// Moving a beat with all later ones: Alt, or Meta for desktops whose window
// manager takes Alt-drags.
bool dragsRipple(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::MetaModifier);
}

bool zoomsWithWheel(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::AltModifier | Qt::ControlModifier);
}

// Scrolling deltas in points where the device gives them, else wheel steps of
// 15° counted as one line each.
QPointF scrollingDelta(const QWheelEvent *event)
{
    // Wheels that report no pixels leave pixelDelta null. Their angle delta is 120 for one 15°
    // step, so two steps give 2.0.
    return event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 : QPointF(event->pixelDelta());
}

} // namespace

QPointF WaveformView::upwardPoint(QPointF widgetPosition) const
{
    return UpwardCanvas{double(height())}.point(widgetPosition.x(), widgetPosition.y());
}

// The order of the tests decides overlaps: trim start, then trim end, then beats. When the trim
// flags stand less than 28 points apart their zones overlap, and the start flag wins.
std::optional<WaveformView::DragTarget> WaveformView::hitEditFlag(QPointF p) const
{
    if (!snapshot_)
        return std::nullopt;
    const AxisGeometry geometry = axisGeometry();
    const double xs = geometry.xForTime(trimStart());
    const double xe = geometry.xForTime(trimEnd());
    const double maxY = height();
    // The start zone runs from 4 left of its line to 14 right of it, and the end zone mirrors
    // that, so each flag reaches into the trim range.
    if (holds(xs - 4, maxY - 16, trimFlagSize, trimFlagSize, p))
        return DragTarget{DragTarget::Kind::trimStart};
    if (holds(xe - 14, maxY - 16, trimFlagSize, trimFlagSize, p))
        return DragTarget{DragTarget::Kind::trimEnd};
    if (showsBeats_ && p.y() >= beatFlagHitBottom && p.y() <= beatFlagHitTop) {
        const IndexRange visible = beatIndexRange(viewStart(), geometry.visibleEnd());
        // Walks from the last visible beat backwards, so of several beats within 6 points of the
        // pointer the latest is taken, even if an earlier one is nearer.
        for (qsizetype i = visible.upper - 1; i >= visible.lower; --i) {
            if (std::abs(geometry.xForTime(beats()[i]) - p.x()) <= beatFlagHitDistance)
                return DragTarget{DragTarget::Kind::beat, int(i)};
        }
    }
    return std::nullopt;
}

// Centres the thumb on x and turns its left edge into a view start. With a width of 434, zoom 4
// and 100 s of audio, the track is 400, the thumb 100 and the free way 300; x = 200 puts the left
// edge at 150, which gives 0.5 * 75 = 37.5 s.
void WaveformView::moveScrollbar(double x)
{
    if (!snapshot_ || !(zoom() > 1))
        return;
    const double duration = snapshot_->duration;
    const double track = std::max(width() - 2 * zoomButtonWidth, 0.0);
    const double thumb = std::max(track / zoom(), 26.0);
    const double free = track - thumb;
    const double left = numeric::limitBetween(x - thumb / 2, 0, free);
    // The thumb has a minimum width, so its position is measured against the free way and not the
    // track. The floor of 1 keeps the divisor positive when the track has no room to spare.
    setViewStart(left / std::max(free, 1.0) * (duration - duration / zoom()));
}

// Zones are tested from the bottom strip upwards: zoom buttons, scrollbar, flags, then the open
// waveform. The branch taken sets dragTarget_, which mouseMoveEvent follows until finishDrag
// resets it.
void WaveformView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!snapshot_ || width() <= 0)
        return;
    const QPointF p = upwardPoint(event->position());
    const double w = width();
    setFocus(Qt::MouseFocusReason);
    // Pan and beat drags measure from this point, and the pan also from this view start, so both
    // must be stored before a branch starts a drag.
    dragOrigin_ = p;
    dragViewStart_ = viewStart();

    if (holds(w - 2 * zoomButtonWidth, 0, zoomButtonWidth, scrollbarHeight, p)) {
        setZoom(zoom() / zoomStep);
        return;
    }
    if (holds(w - zoomButtonWidth, 0, zoomButtonWidth, scrollbarHeight, p)) {
        setZoom(zoom() * zoomStep);
        return;
    }
    if (holds(0, 0, std::max(w - 2 * zoomButtonWidth, 0.0), scrollbarHeight, p)) {
        dragTarget_ = {DragTarget::Kind::scrollbar};
        moveScrollbar(p.x());
        return;
    }

    const std::optional<DragTarget> hit = hitEditFlag(p);
    if (hit && hit->kind == DragTarget::Kind::beat) {
        const int i = hit->beatIndex;
        // The cursor jumps to the beat before the modifiers are looked at, so a click that only
        // toggles the selection moves it too.
        setPlayhead(beats()[i]);
        if (!locksBeatGrid_ && togglesSelection(event->modifiers())) {
            // remove() returns false when the beat was not selected, and only then is it inserted.
            // Toggling returns without setting a drag target, so moving the mouse afterwards drags
            // nothing.
            if (!selectedBeatIndices_.remove(i))
                selectedBeatIndices_.insert(i);
            update();
            return;
        }
        // A locked grid moves as a whole, so all beats are selected whichever one was pressed.
        if (locksBeatGrid_)
            selectedBeatIndices_ = beatmap::everyNthIndex(0, 1, beats().size());
        // Pressing a beat that is already selected keeps the selection, which lets several beats
        // be dragged together.
        if (!selectedBeatIndices_.contains(i))
            selectedBeatIndices_ = {i};
        if (dragsRipple(event->modifiers())) {
            // A ripple drag replaces the selection with the pressed beat and all later ones, even
            // when the grid is locked.
            selectedBeatIndices_ = beatmap::everyNthIndex(i, 1, beats().size());
            isRippleDrag_ = true;
        }
        beatsBeforeDrag_ = beats();
        dragTarget_ = *hit;
        // A stored state marks this drag as one that may end in an edit; finishDrag compares it
        // with the state at release. Scrollbar and pan drags leave it empty.
        editBeforeDrag_ = editState();
        update();
        return;
    }
    if (hit) {
        dragTarget_ = *hit;
        editBeforeDrag_ = editState();
        return;
    }
    selectedBeatIndices_.clear();
    // At zoom 1 or below there is nothing to pan, so the press only places the cursor. When zoomed
    // in it does both.
    dragTarget_ = {zoom() > 1 ? DragTarget::Kind::pan : DragTarget::Kind::none};
    const double t = numeric::limitBetween(timeAtX(p.x()), 0, snapshot_->duration);
    setPlayhead(numeric::limitBetween(t, trimStart(), trimEnd()));
}

void WaveformView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (!snapshot_)
        return;
    const QPointF p = upwardPoint(event->position());
    switch (dragTarget_.kind) {
    case DragTarget::Kind::none:
        break;
    case DragTarget::Kind::scrollbar:
        moveScrollbar(p.x());
        break;
    case DragTarget::Kind::pan: {
        const AxisGeometry geometry = axisGeometry();
        // Counted from mouse-down, not from the last move. The minus sign makes the waveform
        // follow the pointer: 100 points to the right in a 400-point view spanning 20 s starts the
        // view 5 s earlier.
        setViewStart(dragViewStart_ - (p.x() - dragOrigin_.x()) * geometry.span() / std::max(geometry.width, 1.0));
        break;
    }
    case DragTarget::Kind::trimStart:
        dragTrimStart(p);
        break;
    case DragTarget::Kind::trimEnd:
        dragTrimEnd(p);
        break;
    case DragTarget::Kind::beat:
        dragBeat(dragTarget_.beatIndex, p);
        break;
    }
}

// With the trim end at 10 s the start stops at 9.95 s. A cursor left of the new start is carried
// along with it.
void WaveformView::dragTrimStart(QPointF p)
{
    const double duration = snapshot_->duration;
    const double t = numeric::limitBetween(numeric::limitBetween(timeAtX(p.x()), 0, duration), 0,
                                           trimEnd() - smallestTrim);
    setTrimStart(t);
    setPlayhead(std::max(playhead(), t));
}

void WaveformView::dragTrimEnd(QPointF p)
{
    const double duration = snapshot_->duration;
    const double t = numeric::limitBetween(timeAtX(p.x()), 0, duration);
    // The cap at the duration comes last and wins over the smallest distance: with the start at
    // 9.98 s in a 10 s file, 10.03 becomes 10.
    setTrimEnd(std::min(std::max(trimStart() + smallestTrim, t), duration));
    setPlayhead(std::min(playhead(), trimEnd()));
}

// Each step starts again from the beats at mouse-down, so the moved beats
// never gather rounding error.
void WaveformView::dragBeat(int index, QPointF p)
{
    if (index < 0 || index >= beatsBeforeDrag_.size() || selectedBeatIndices_.isEmpty())
        return;
    const double duration = snapshot_->duration;
    const double origin = numeric::limitBetween(timeAtX(dragOrigin_.x()), 0, duration);
    double current = timeAtX(p.x());
    // With a locked grid the pointer time is not limited, so the grid can be shifted by times
    // beyond the ends of the audio.
    if (!locksBeatGrid_)
        current = numeric::limitBetween(current, 0, duration);
    const double requested = current - origin;

    std::vector<bool> moving(size_t(beatsBeforeDrag_.size()), false);
    for (int k : std::as_const(selectedBeatIndices_)) {
        if (k >= 0 && k < beatsBeforeDrag_.size())
            moving[size_t(k)] = true;
    }
    // One delta serves all moving beats, which keeps the spacing between them. Only an unlocked
    // grid has it limited, by the still beats and trim range passed to shiftLimits.
    const double delta = locksBeatGrid_ ? requested
                                        : beatmap::shiftLimits(beatsBeforeDrag_, moving, trimStart(), trimEnd(),
                                                               isRippleDrag_)
                                              .limited(requested);
    QList<double> moved = beatsBeforeDrag_;
    for (qsizetype k = 0; k < moved.size(); ++k) {
        if (moving[size_t(k)])
            moved[k] += delta;
    }
    // The document changes at each step so that its viewers follow the drag; onEdit hears of it
    // only from finishDrag.
    setBeats(std::move(moved));
    if (onPosition)
        onPosition(playhead());
}

void WaveformView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    finishDrag();
}

void WaveformView::finishDrag()
{
    // The ripple clean-up must come before the edit is built, or the edit's after state would
    // still hold the beats removed here.
    if (isRippleDrag_) {
        BeatMapState map = beatMap();
        // The search relies on ascending beat times. With the trim end at 10 s, a beat at
        // 10.0000005 stays and one at 10.5 goes.
        const auto kept = std::upper_bound(map.beats.begin(), map.beats.end(), map.trimEnd + trimEndSlack);
        map.beats.erase(kept, map.beats.end());
        // The count is taken after the erase. Bar starts and selected indices at or above it would
        // point past the last beat.
        const auto outside = [count = map.beats.size()](int index) { return index >= count; };
        map.barStarts.removeIf(outside);
        selectedBeatIndices_.removeIf(outside);
        document_->setBeatMap(std::move(map));
    }
    if (editBeforeDrag_) {
        const bool movedBeats = dragTarget_.kind == DragTarget::Kind::beat;
        const BeatMapEdit edit{movedBeats ? QStringLiteral("Move Beat") : QStringLiteral("Adjust Trim"),
                               *editBeforeDrag_, editState()};
        // A press and release that changed nothing is not reported.
        if (edit.changes() && onEdit)
            onEdit(edit);
    }
    editBeforeDrag_.reset();
    beatsBeforeDrag_.clear();
    isRippleDrag_ = false;
    dragTarget_ = {};
    update();
    if (onPosition)
        onPosition(playhead());
}

void WaveformView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (QMenu *menu = beatContextMenu(event->pos().x()))
        menu->popup(event->globalPos());
}

void WaveformView::keyPressEvent(QKeyEvent *event)
{
    // The key is accepted even with no selection, so it does not travel on to the parent widget.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        event->accept();
        if (!selectedBeatIndices_.isEmpty())
            deleteSelectedBeats();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WaveformView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    scrollAxisWithWheel(event);
}

// Also reached through WaveformRollHooks, so wheel events passed on by other views zoom and pan by
// the same rules.
void WaveformView::scrollAxisWithWheel(QWheelEvent *event)
{
    if (!snapshot_)
        return;
    const QPointF delta = scrollingDelta(event);
    if (zoomsWithWheel(event->modifiers())) {
        // Some desktops turn Alt+wheel into a horizontal scroll: take the larger delta.
        const double d = std::abs(delta.y()) >= std::abs(delta.x()) ? delta.y() : delta.x();
        setZoom(zoom() * std::pow(wheelZoomBase, d));
        return;
    }
    // Horizontal movement takes precedence; a vertical wheel pans only when there is none. Scaling
    // by the span moves the picture equally far on screen at each zoom.
    const double d = delta.x() != 0 ? delta.x() : delta.y();
    setViewStart(viewStart() + d * axisGeometry().span() / wheelPanDivisor);
}
