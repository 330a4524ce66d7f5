/*
 * Holds the view's state and ties it to an EditDocument, which keeps the beat map, and a TimeAxis,
 * which keeps zoom, view start and playhead. Setters for beats, bars and trim copy the whole map,
 * change it and hand it back; the document's signal then brings the redraw. Loading an analysis
 * replaces map, axis range, selection and peak levels in one pass. A timer repaints what animates,
 * reading time from a replaceable clock. The axis calls back into this view for its width and zoom
 * focus, so those hooks must be removed before the view or the pairing ends.
 */
#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

// Does not jump when the system time is changed. Its zero point is arbitrary, so only differences
// between two readings carry meaning.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

QString WaveformView::rawValue(PlaybackFollowMode mode)
{
    return mode == PlaybackFollowMode::page ? QStringLiteral("page") : QStringLiteral("centered");
}

// The inverse of rawValue(). The match is exact and case-sensitive; other text gives nullopt,
// leaving the fallback to the caller.
std::optional<WaveformView::PlaybackFollowMode> WaveformView::playbackFollowModeFromRawValue(const QString &rawValue)
{
    if (rawValue == QLatin1String("centered"))
        return PlaybackFollowMode::centered;
    if (rawValue == QLatin1String("page"))
        return PlaybackFollowMode::page;
    return std::nullopt;
}

WaveformView::WaveformView(QWidget *parent)
    : QWidget(parent)
    , clock_(steadySeconds)
{
    // now() calls clock_, which is why the clock is set in the initialiser list.
    analysisMessageRevealStart_ = now();
    cursorPulseStart_ = now();
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);

    cursorTimer_ = new QTimer(this);
    cursorTimer_->setTimerType(Qt::PreciseTimer);
    // 1000 / 24 is rounded to 42 ms.
    cursorTimer_->setInterval(std::chrono::milliseconds(qRound(redrawInterval * 1000)));
    connect(cursorTimer_, &QTimer::timeout, this, [this] { animationTick(); });
    cursorTimer_->start();

    // Gives the view a document and an axis of its own from the start, since accessors such as
    // beatMap() and zoom() dereference them without a check.
    setDocument(new EditDocument(this));
    setTimeAxis(new TimeAxis(this));
}

WaveformView::~WaveformView()
{
    cursorTimer_->stop();
    // The axis may outlive this view, and both hooks capture this. The pointer is null if the axis
    // was destroyed first.
    if (axis_) {
        axis_->zoomFocus = nullptr;
        axis_->widthSource = nullptr;
    }
}

void WaveformView::setDocument(EditDocument *document)
{
    // Null is ignored, so a document once set is never replaced by nothing.
    if (!document || document == document_)
        return;
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    connect(document_, &EditDocument::beatMapChanged, this,
            [this](EditDocument::Change change) { beatMapDidChange(change); });
    update();
}

void WaveformView::setTimeAxis(TimeAxis *axis)
{
    if (!axis || axis == axis_)
        return;
    // The old axis may go on living with other views, so it must lose both the connections and the
    // hooks that lead here.
    if (axis_) {
        disconnect(axis_, nullptr, this, nullptr);
        axis_->zoomFocus = nullptr;
        axis_->widthSource = nullptr;
    }
    axis_ = axis;
    axis_->widthSource = [this] { return double(width()); };
    // Looks up selectedZoomFocusTime at each call, so the owner can assign or replace it after the
    // axis is set.
    axis_->zoomFocus = [this]() -> std::optional<double> {
        return selectedZoomFocusTime ? selectedZoomFocusTime() : std::nullopt;
    };
    connect(axis_, &TimeAxis::viewportChanged, this, [this] {
        update();
        if (onViewport)
            onViewport();
    });
    connect(axis_, &TimeAxis::playheadChanged, this, [this] { playheadDidChange(); });
    connect(axis_, &TimeAxis::playbackPositionChanged, this, [this] { update(); });
    update();
}

void WaveformView::playheadDidChange()
{
    cursorPulseStart_ = now();
    update();
    if (onPosition)
        onPosition(playhead());
}

// A beat map put back by undo or a load: indices of the old selection mean
// nothing in it, and the cursor stays inside the trim range.
void WaveformView::beatMapDidChange(EditDocument::Change change)
{
    // Only a restored map is handled here. setSnapshot clears the selection and sets the playhead
    // itself, and ordinary edits keep both.
    if (change == EditDocument::Change::restored) {
        selectedBeatIndices_.clear();
        setPlayhead(numeric::limitBetween(playhead(), trimStart(), trimEnd()));
    }
    update();
}

void WaveformView::setClock(std::function<double()> clock)
{
    clock_ = clock ? std::move(clock) : std::function<double()>(steadySeconds);
    // The stored start times came from the previous clock and cannot be compared with the new one,
    // so both animations begin again.
    analysisMessageRevealStart_ = now();
    cursorPulseStart_ = now();
    update();
}

// Redraws what animates: the edit-cursor pulse while stopped, the spinner and
// the message reveal while analysing. During playback the position updates
// redraw.
void WaveformView::animationTick()
{
    if (!(snapshot_ || isAnalyzing_) || (playbackPosition() && !isAnalyzing_))
        return;
    if (isAnalyzing_ || liveRecordingPeaks_) {
        update();
        return;
    }
    // Nothing to paint while the cursor looks as it did at the last tick.
    const QRect cursor = editCursorUpdateRect();
    // Compares the pulse in 8-bit steps: an opacity of 0.5 gives 128. As the pulse fades out,
    // several ticks can share a level and skip the repaint.
    const int pulse = qRound(std::clamp(editCursorPulseOpacity(), 0.0, 1.0) * 255);
    if (cursor == tickedCursorRect_ && pulse == tickedPulseLevel_)
        return;
    tickedCursorRect_ = cursor;
    tickedPulseLevel_ = pulse;
    update(cursor);
}

QRect WaveformView::editCursorUpdateRect() const
{
    const double x = axisGeometry().xForTime(playhead());
    // A non-finite x is refused before the conversion to int below, which would be undefined for
    // it. An empty rectangle stands for a cursor out of view.
    if (!std::isfinite(x) || x < -4 || x > width() + 4)
        return {};
    // For x = 100.6 the strip covers columns 98 to 102, so a tick repaints five columns instead of
    // the whole view.
    return QRect(int(std::floor(x)) - 2, 0, 5, height());
}

void WaveformView::setSnapshot(std::optional<AnalysisSnapshot> snapshot)
{
    snapshot_ = std::move(snapshot);
    // Part of WaveformLayerInputs, so the cached layer is seen as outdated without comparing the
    // peaks.
    ++snapshotGeneration_;
    BeatMapState map = beatMap();
    map.beats = snapshot_ ? snapshot_->beats : QList<double>{};
    if (!snapshot_) {
        map.barStarts.clear();
    } else if (!snapshot_->downbeatIndices.isEmpty()) {
        // Listed downbeats take precedence over the single downbeat index, which is used only when
        // the list is empty.
        map.barStarts.clear();
        for (qint64 index : snapshot_->downbeatIndices)
            map.barStarts.insert(int(std::clamp<qint64>(index, std::numeric_limits<int>::min(),
                                                        std::numeric_limits<int>::max())));
    } else {
        const qint64 last = qint64(map.beats.size()) - 1;
        // Keeps the first downbeat on an existing beat: index 12 with 10 beats becomes 9. With no
        // beats, last is -1 and the result is 0. From index 2 in 4/4, 10 beats get bar starts at 2
        // and 6.
        const qint64 first = std::max<qint64>(0, std::min(snapshot_->downbeatIndex, last));
        map.barStarts = beatmap::everyNthIndex(first, map.meterNumerator, map.beats.size());
    }
    // Indices of the previous beat map mean nothing in the new one.
    selectedBeatIndices_.clear();
    map.trimStart = 0;
    map.trimEnd = snapshot_ ? snapshot_->duration : 0;
    // Sent as one change, after the selection was emptied, so listeners never see new beats with
    // old indices.
    document_->setBeatMap(std::move(map), EditDocument::Change::loaded);
    axis_->reset(snapshot_ ? std::optional<double>(snapshot_->duration) : std::nullopt);
    setPlayhead(0);
    double largest = 0;
    if (snapshot_ && !snapshot_->peaks.isEmpty()) {
        largest = *std::max_element(snapshot_->peaks.begin(), snapshot_->peaks.end());
        // Scales the loudest peak to 1: a largest peak of 0.25 gives a gain of 4. The floor avoids
        // a division by zero for silence.
        waveformNormalizationGain_ = 1 / std::max(largest, 0.000001);
    } else {
        waveformNormalizationGain_ = 1;
    }
    rebuildPeakLevels();
    update();
}

void WaveformView::rebuildPeakLevels()
{
    peakLevels_ = snapshot_ ? PeakPyramid(snapshot_->peaks) : PeakPyramid();
}

// Replaces the beat times alone; bar starts and selection keep their indices, so a caller that
// changes the number of beats must adjust those itself. Does not call onEdit.
void WaveformView::setBeats(QList<double> beats)
{
    BeatMapState map = beatMap();
    map.beats = std::move(beats);
    document_->setBeatMap(std::move(map));
}

void WaveformView::setBarStarts(QSet<int> barStarts)
{
    BeatMapState map = beatMap();
    map.barStarts = std::move(barStarts);
    document_->setBeatMap(std::move(map));
}

void WaveformView::setSelectedBeatIndices(QSet<int> indices)
{
    storeAndRedraw(selectedBeatIndices_, std::move(indices));
}

bool WaveformView::clearSelection()
{
    if (selectedBeatIndices_.isEmpty())
        return false;
    selectedBeatIndices_.clear();
    update();
    return true;
}

QSet<int> WaveformView::activelyDraggedBeatIndices() const
{
    return dragTarget_.kind == DragTarget::Kind::beat ? selectedBeatIndices_ : QSet<int>{};
}

// Stores the time as given. Keeping it between 0 and the trim end is up to the caller, as
// dragTrimStart does.
void WaveformView::setTrimStart(double seconds)
{
    BeatMapState map = beatMap();
    map.trimStart = seconds;
    document_->setBeatMap(std::move(map));
}

void WaveformView::setTrimEnd(double seconds)
{
    BeatMapState map = beatMap();
    map.trimEnd = seconds;
    document_->setBeatMap(std::move(map));
}

void WaveformView::setVerticalGain(double gain)
{
    verticalGain_ = numeric::limitBetween(gain, 0.5, 8);
    update();
}

void WaveformView::setMeterNumerator(int numerator)
{
    BeatMapState map = beatMap();
    map.meterNumerator = numerator < 2 ? 1 : numerator;
    // Discards bar starts placed by hand: with 3 beats to the bar and 7 beats, the new ones are 0,
    // 3 and 6.
    map.barStarts = beatmap::everyNthIndex(0, map.meterNumerator, map.beats.size());
    document_->setBeatMap(std::move(map));
}

void WaveformView::setShowsBeats(bool shows)
{
    storeAndRedraw(showsBeats_, shows);
}

void WaveformView::setShowsTempo(bool shows)
{
    storeAndRedraw(showsTempo_, shows);
}

// Needs no redraw, because the flag only affects how presses and beat drags behave.
void WaveformView::setLocksBeatGrid(bool locks)
{
    locksBeatGrid_ = locks;
}

void WaveformView::setNormalizesWaveform(bool normalizes)
{
    storeAndRedraw(normalizesWaveform_, normalizes);
}

void WaveformView::setAnalyzing(bool analyzing)
{
    storeAndRedraw(isAnalyzing_, analyzing);
}

void WaveformView::setAnalysisProgress(double percent)
{
    storeAndRedraw(analysisProgress_, percent);
}

void WaveformView::setAnalysisMessage(const QString &message)
{
    // Compared before the assignment, so setting the same message again does not restart its
    // reveal.
    if (message != analysisMessage_)
        analysisMessageRevealStart_ = now();
    analysisMessage_ = message;
    update();
}

void WaveformView::setEmptyPrompt(const QString &prompt)
{
    storeAndRedraw(emptyPrompt_, prompt);
}

void WaveformView::setPlaceholderAlignmentView(QWidget *view)
{
    placeholderAlignmentView_ = view;
    update();
}

double WaveformView::placeholderCenterX() const
{
    if (QWidget *view = placeholderAlignmentView_) {
        const QPointF middle(view->width() / 2.0, 0);
        // Goes through global coordinates, so the other widget need not be a parent or child of
        // this one. If it has been destroyed, the pointer is null and the view's own centre is
        // used.
        return mapFromGlobal(view->mapToGlobal(middle)).x();
    }
    return width() / 2.0;
}

double WaveformView::editCursorPulseOpacity() const
{
    constexpr double cycle = 1.55;
    // Runs from 0 to 1 and then starts over, so the cursor fades out and jumps back to full.
    // Halfway, at 0.775 s, the opacity is 0.5^1.35, about 0.39.
    const double phase = std::fmod(now() - cursorPulseStart_, cycle) / cycle;
    return std::pow(numeric::limitBetween(1 - phase, 0, 1), 1.35);
}

double WaveformView::axisAlpha() const
{
    if (const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(graphicsEffect()))
        return effect->isEnabled() ? effect->opacity() : 1.0;
    return 1.0;
}

void WaveformView::beginLiveRecording()
{
    // An empty list, unlike an empty optional, means that a recording has begun;
    // appendLiveRecordingPeak drops levels until then.
    liveRecordingPeaks_ = QList<double>{};
    update();
}

void WaveformView::appendLiveRecordingPeak(double level)
{
    if (!liveRecordingPeaks_)
        return;
    liveRecordingPeaks_->append(numeric::limitBetween(level, 0, 1));
    update();
}

void WaveformView::endLiveRecording()
{
    liveRecordingPeaks_.reset();
    update();
}

void WaveformView::apply(const EditState &state)
{
    EditState restored = state;
    restored.meterNumerator = std::max(restored.meterNumerator, 1);
    // Marking the change as restored makes beatMapDidChange clear the selection and bring the
    // cursor back into the trim range.
    document_->setBeatMap(std::move(restored), EditDocument::Change::restored);
}

void WaveformView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->oldSize() != event->size()) {
        update();
        if (onViewport)
            onViewport();
    }
}
