// The editor's layers: waveform, tempo curve, beats, trim, cursors, seconds
// ruler and scrollbar, in the order they are painted.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"
#include "waveform/UpwardCanvas.h"
#include "waveform/WaveformPainting.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace waveformpaint;

namespace {

// Bands of the editor, measured up from the bottom edge.
constexpr double scrollbarHeight = 14;
constexpr double rulerHeight = 22;
constexpr double flagBottom = 23;
constexpr double flagHeight = 7;
constexpr double trimShadeBottom = 30;
constexpr double tempoBottom = 42;
constexpr double tempoHeight = 66;
constexpr double waveformRaise = 9;

double waveformAmplitude(double height)
{
    return std::max(0.39 * height, 20.0);
}

int columnCount(double width)
{
    return std::max(1, numeric::saturatingTruncateInt(std::ceil(width)));
}

// The tempo of the beat interval starting at beat i, in beats per minute.
double intervalTempo(const QList<double> &beats, qsizetype i)
{
    const double d = beats[i + 1] - beats[i];
    const double bpm = d >= 0.05 ? std::max(60 / d, 20.0) : 1200;
    return std::min(bpm, 400.0);
}

} // namespace

UpwardCanvas WaveformView::canvas() const
{
    return UpwardCanvas{double(height())};
}

void WaveformView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    if (liveRecordingPeaks_)
        drawLiveRecording(painter, *liveRecordingPeaks_);
    else if (isAnalyzing_)
        drawAnalysisOverlay(painter);
    else if (snapshot_ && !snapshot_->peaks.isEmpty() && snapshot_->duration > 0)
        drawEditor(painter, *snapshot_);
    else
        drawEmptyPrompt(painter);
    drawBorder(painter);
}

WaveformView::StaticLayerInputs WaveformView::staticLayerInputs() const
{
    StaticLayerInputs inputs;
    inputs.snapshotGeneration = snapshotGeneration_;
    inputs.size = size();
    inputs.beats = beats_;
    inputs.barStarts = barStarts_;
    inputs.selectedBeatIndices = selectedBeatIndices_;
    inputs.trimStart = trimStart_;
    inputs.trimEnd = trimEnd_;
    inputs.zoom = zoom_;
    inputs.viewStart = viewStart_;
    inputs.gain = verticalGain_ * (normalizesWaveform_ ? waveformNormalizationGain_ : 1);
    inputs.showsBeats = showsBeats_;
    inputs.showsTempo = showsTempo_;
    return inputs;
}

// Only the cursors move from frame to frame; the layers under and around them
// are kept as one image. The cursors lie above the ruler band, so painting them
// after the ruler and scrollbar gives the same pixels as painting them before.
void WaveformView::drawEditor(QPainter &painter, const AnalysisSnapshot &snapshot)
{
    StaticLayerInputs inputs = staticLayerInputs();
    inputs.devicePixelRatio = painter.device()->devicePixelRatioF();
    if (!staticLayersDrawnFrom_ || *staticLayersDrawnFrom_ != inputs) {
        const qreal ratio = inputs.devicePixelRatio;
        staticLayers_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        staticLayers_.setDevicePixelRatio(ratio);
        staticLayers_.fill(Qt::black);
        QPainter layers(&staticLayers_);
        layers.setRenderHint(QPainter::Antialiasing);
        drawStaticLayers(layers, snapshot);
        staticLayersDrawnFrom_ = std::move(inputs);
    }
    painter.drawImage(QPointF(0, 0), staticLayers_);
    drawCursors(painter, snapshot);
}

void WaveformView::drawStaticLayers(QPainter &painter, const AnalysisSnapshot &snapshot) const
{
    drawWaveform(painter, snapshot);
    if (showsTempo_)
        drawTempoCurve(painter, snapshot);
    if (showsBeats_)
        drawBeats(painter, snapshot);
    drawTrim(painter, snapshot);
    drawTimeline(painter, snapshot);
    drawScrollbar(painter, snapshot);
}

void WaveformView::drawWaveform(QPainter &painter, const AnalysisSnapshot &snapshot) const
{
    const UpwardCanvas up = canvas();
    const AxisGeometry axis = axisGeometry();
    const int columns = columnCount(axis.width);
    const double gain = verticalGain_ * (normalizesWaveform_ ? waveformNormalizationGain_ : 1);
    const double baseline = height() / 2.0 + waveformRaise;
    const double amplitude = waveformAmplitude(height());
    const double span = axis.span();

    const PeakPyramid::LevelChoice levels = peakLevels_.chooseLevels(span, snapshot.duration, columns);
    std::vector<double> reach(size_t(columns) + 1);
    for (int c = 0; c <= columns; ++c) {
        const double t = double(c) / columns * span + viewStart_;
        reach[size_t(c)] = std::min(peakLevels_.valueAt(levels, t, snapshot.duration) * gain * amplitude, amplitude);
    }

    QPolygonF outline;
    outline.reserve(2 * columns + 3);
    outline << up.point(0, baseline);
    for (int c = 0; c <= columns; ++c)
        outline << up.point(c, baseline + reach[size_t(c)]);
    for (int c = columns; c >= 0; --c)
        outline << up.point(c, baseline - reach[size_t(c)]);
    painter.setPen(stroke(rgba(0.46, 0.2, 0.78, 0.96), 0.8));
    painter.setBrush(rgba(0.13, 0.055, 0.29, 0.94));
    painter.drawPolygon(outline);
}

void WaveformView::drawTempoCurve(QPainter &painter, const AnalysisSnapshot &) const
{
    const qsizetype count = beats_.size();
    if (count < 3)
        return;
    const AxisGeometry axis = axisGeometry();
    const BeatIndexRange visible = beatIndexRange(viewStart_, axis.visibleEnd());
    if (visible.isEmpty())
        return;
    const qsizetype first = std::max<qsizetype>(visible.lower, 1);
    const qsizetype last = std::min<qsizetype>(visible.upper, count - 1);
    if (first > last)
        return;

    // Intervals first - 1 ... last - 1: the one reaching in from the left edge too.
    const qsizetype intervals = last - first + 1;
    double lowest = intervalTempo(beats_, first - 1);
    double highest = lowest;
    for (qsizetype i = first; i < last; ++i) {
        const double bpm = intervalTempo(beats_, i);
        lowest = std::min(lowest, bpm);
        highest = std::max(highest, bpm);
    }
    const double range = std::max(highest - lowest, 1.0);

    const qsizetype half = qsizetype(0.5 * axis.width);
    const qsizetype step = half < 1 ? std::max<qsizetype>(intervals, 1) : (intervals >= half ? intervals / half : 1);

    const UpwardCanvas up = canvas();
    QPainterPath curve;
    bool started = false;
    QPointF previous;
    for (qsizetype k = 0; k < intervals; k += step) {
        const qsizetype i = first - 1 + k;
        const double x = axis.xForTime(beats_[i]);
        const double y = (intervalTempo(beats_, i) - lowest) / range * tempoHeight + tempoBottom;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPointF point = up.point(x, y);
        if (!started) {
            curve.moveTo(point);
            started = true;
        } else {
            const double middle = (previous.x() + point.x()) / 2;
            curve.cubicTo(QPointF(middle, previous.y()), QPointF(middle, point.y()), point);
        }
        previous = point;
    }
    painter.setPen(stroke(rgba(0.85, 0.29, 0.78, 0.42), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
}

void WaveformView::drawBeats(QPainter &painter, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    const double top = height();
    const BeatIndexRange visible = beatIndexRange(viewStart_, axis.visibleEnd());

    const QPen barLine = stroke(rgba(1, 0.73, 0.18, 0.78), 1.25);
    const QPen beatLine = stroke(white(0.75, 0.24), 0.75);
    const QColor selectedFlag = rgba(0.68, 0.4, 1, 1);
    const QColor barFlag = rgba(1, 0.76, 0.25, 0.95);
    const QColor beatFlag = white(0.74, 0.72);
    for (qsizetype i = visible.lower; i < visible.upper; ++i) {
        const double x = axis.xForTime(beats_[i]);
        const bool isBarStart = barStarts_.contains(int(i));
        painter.setPen(isBarStart ? barLine : beatLine);
        painter.drawLine(up.point(x, rulerHeight), up.point(x, top));
        painter.setPen(Qt::NoPen);
        painter.setBrush(selectedBeatIndices_.contains(int(i)) ? selectedFlag : isBarStart ? barFlag : beatFlag);
        painter.drawRoundedRect(up.rect(x - 4, flagBottom, 8, flagHeight), 1.5, 1.5);
    }
}

void WaveformView::drawTrim(QPainter &painter, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    const double w = width();
    const double h = height();
    const double xs = axis.xForTime(trimStart_);
    const double xe = axis.xForTime(trimEnd_);

    const QColor shade = white(0.02, 1);
    painter.fillRect(up.rect(0, trimShadeBottom, std::max(xs, 0.0), h - trimShadeBottom), shade);
    painter.fillRect(up.rect(xe, trimShadeBottom, std::max(w - xe, 0.0), h - trimShadeBottom), shade);

    painter.setPen(stroke(white(1, 0.82), 2));
    painter.drawLine(up.point(xs, trimShadeBottom), up.point(xs, h));
    painter.drawLine(up.point(xe, trimShadeBottom), up.point(xe, h));

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF{up.point(xs, h - 1), up.point(xs + 12, h - 1), up.point(xs, h - 13)});
    painter.drawPolygon(QPolygonF{up.point(xe, h - 1), up.point(xe - 12, h - 1), up.point(xe, h - 13)});
}

void WaveformView::drawCursors(QPainter &painter, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    const double top = height();
    const double x = axis.xForTime(playhead_);
    painter.setPen(stroke(white(0.68, 0.34), 1));
    painter.drawLine(up.point(x, rulerHeight), up.point(x, top));
    painter.setPen(stroke(rgba(1, 0.23, 0.16, editCursorPulseOpacity()), 1));
    painter.drawLine(up.point(x, rulerHeight), up.point(x, top));
    if (playbackPosition_) {
        const double playing = axis.xForTime(*playbackPosition_);
        painter.setPen(stroke(Qt::white, 1.5));
        painter.drawLine(up.point(playing, rulerHeight), up.point(playing, top));
    }
}

void WaveformView::drawTimeline(QPainter &painter, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    painter.fillRect(up.rect(0, 0, width(), rulerHeight), white(0.09, 1));

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(9);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(white(1, 0.55)); // secondary label colour on the dark strip
    const double step = std::max(1.0, std::ceil(axis.span() / 10));
    const double first = std::floor(viewStart_);
    const double last = std::ceil(axis.visibleEnd());
    // Counted rather than accumulated, so that huge times cannot stall the loop.
    const qint64 labels = std::min<qint64>(numeric::saturatingTruncate((last - first) / step) + 1, 64);
    for (qint64 k = 0; k < labels; ++k) {
        const double s = first + double(k) * step;
        up.drawText(painter, axis.xForTime(s) + 3, 5, QString::number(numeric::saturatingTruncate(s)));
    }
}

void WaveformView::drawScrollbar(QPainter &painter, const AnalysisSnapshot &snapshot) const
{
    const UpwardCanvas up = canvas();
    const double w = width();
    const double track = std::max(w - 2 * zoomButtonWidth, 0.0);
    painter.fillRect(up.rect(0, 0, track, scrollbarHeight), white(0.16, 0.72));

    const double duration = snapshot.duration;
    const double thumbWidth = std::max(track / zoom_, 26.0);
    const double thumbX = std::max(track - thumbWidth, 0.0) * viewStart_ / std::max(duration - duration / zoom_, 0.0001);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(0.48, 0.25, 0.78, 0.78));
    painter.drawRoundedRect(up.rect(thumbX, 2, thumbWidth, 10), 3, 3);
    painter.setPen(stroke(white(1, 0.75), 1));
    painter.drawLine(up.point(thumbX + 3, 3), up.point(thumbX + 3, 11));
    painter.drawLine(up.point(thumbX + thumbWidth - 3, 3), up.point(thumbX + thumbWidth - 3, 11));

    painter.setFont(systemFontOfPixelSize(11, QFont::DemiBold));
    const struct {
        double x;
        QString label;
    } buttons[] = {{w - 2 * zoomButtonWidth, QStringLiteral("\u2212")}, {w - zoomButtonWidth, QStringLiteral("+")}};
    for (const auto &button : buttons) {
        const QRectF area = up.rect(button.x, 0, zoomButtonWidth, scrollbarHeight);
        painter.fillRect(area, white(0.13, 0.98));
        painter.setPen(stroke(white(0.35, 0.9), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
        const QSizeF text = textSize(painter.font(), button.label);
        painter.setPen(white(0.82, 1));
        up.drawText(painter, button.x + zoomButtonWidth / 2 - text.width() / 2, scrollbarHeight / 2 - text.height() / 2,
                    button.label);
    }
}

void WaveformView::drawBorder(QPainter &painter) const
{
    painter.setPen(stroke(white(0.25, 1), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
