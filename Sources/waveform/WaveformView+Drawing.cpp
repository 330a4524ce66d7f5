// The editor's layers: waveform, tempo curve, beats, trim, cursors, seconds
// ruler and scrollbar, in the order they are painted.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"
#include "timeline/UpwardCanvas.h"
#include "waveform/ColumnRaster.h"
#include "waveform/CursorColumns.h"
#include "waveform/WaveformPainting.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace waveformpaint;

namespace {

// Bands of the editor, measured up from the bottom edge.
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

// A curve from a to b that leaves and arrives horizontally (control points
// halfway across at the heights of its ends), stroked in pieces about one pixel
// wide.
void strokeEasedCurve(ColumnRaster &raster, QPointF a, QPointF b, double width, const ColumnRaster::Paint &paint)
{
    const double middle = (a.x() + b.x()) / 2;
    const QPointF c1(middle, a.y()), c2(middle, b.y());
    const int pieces = std::clamp(int(std::ceil(std::abs(b.x() - a.x()) + std::abs(b.y() - a.y()) / 4)), 2, 256);
    QPointF from = a;
    for (int k = 1; k <= pieces; ++k) {
        const double t = double(k) / pieces, s = 1 - t;
        const QPointF to = s * s * s * a + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * b;
        raster.strokeSegment(from.x(), from.y(), to.x(), to.y(), width, paint);
        from = to;
    }
}

} // namespace

UpwardCanvas WaveformView::canvas() const
{
    return UpwardCanvas{double(height())};
}

void WaveformView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool showsEditor =
        !liveRecordingPeaks_ && !isAnalyzing_ && snapshot_ && !snapshot_->peaks.isEmpty() && snapshot_->duration > 0;
    // The editor's image is opaque: nothing needs filling under it.
    if (!showsEditor)
        painter.fillRect(rect(), Qt::black);
    if (liveRecordingPeaks_)
        drawLiveRecording(painter, *liveRecordingPeaks_);
    else if (isAnalyzing_)
        drawAnalysisOverlay(painter);
    else if (showsEditor)
        drawEditor(painter, *snapshot_);
    else
        drawEmptyPrompt(painter);
    drawBorder(painter);
}

WaveformView::StaticLayerInputs WaveformView::staticLayerInputs(qreal devicePixelRatio) const
{
    StaticLayerInputs inputs;
    inputs.waveform.snapshotGeneration = snapshotGeneration_;
    inputs.waveform.size = size();
    inputs.waveform.devicePixelRatio = devicePixelRatio;
    inputs.waveform.zoom = zoom();
    inputs.waveform.viewStart = viewStart();
    inputs.waveform.gain = verticalGain_ * (normalizesWaveform_ ? waveformNormalizationGain_ : 1);
    inputs.beats = beats();
    inputs.barStarts = barStarts();
    inputs.selectedBeatIndices = selectedBeatIndices_;
    inputs.trimStart = trimStart();
    inputs.trimEnd = trimEnd();
    inputs.showsBeats = showsBeats_;
    inputs.showsTempo = showsTempo_;
    return inputs;
}

namespace {

// An image of `size` device pixels at `ratio` to draw into, kept when it
// already fits.
void prepareImage(QImage &image, QSize size, qreal ratio)
{
    if (image.size() != size || !image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied))
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
}

} // namespace

// Only the cursors move from frame to frame. Everything under and around them
// is kept as one image, itself drawn over a kept image of the waveform alone,
// so that a beat or trim edit redraws only the layers above the waveform. The
// cursors lie above the ruler band, so painting them after the ruler and
// scrollbar gives the same pixels as painting them before.
void WaveformView::drawEditor(QPainter &painter, const AnalysisSnapshot &snapshot)
{
    StaticLayerInputs inputs = staticLayerInputs(painter.device()->devicePixelRatioF());
    if (!staticLayersDrawnFrom_ || *staticLayersDrawnFrom_ != inputs) {
        const qreal ratio = inputs.waveform.devicePixelRatio;
        const QSize pixels = size() * ratio;
        if (!waveformLayerDrawnFrom_ || *waveformLayerDrawnFrom_ != inputs.waveform) {
            prepareImage(waveformLayer_, pixels, ratio);
            waveformLayer_.fill(QColor(Qt::black));
            ColumnRaster raster(waveformLayer_);
            drawWaveform(raster, snapshot);
            waveformLayerDrawnFrom_ = inputs.waveform;
        }
        prepareImage(staticLayers_, pixels, ratio);
        std::copy_n(waveformLayer_.constBits(), waveformLayer_.sizeInBytes(), staticLayers_.bits());
        drawLayersAboveWaveform(staticLayers_, snapshot);
        // Every pixel is opaque; as such the image is copied rather than blended.
        staticLayers_.reinterpretAsFormat(QImage::Format_RGB32);
        staticLayersDrawnFrom_ = std::move(inputs);
    }
    painter.drawImage(QPointF(0, 0), staticLayers_);
    drawCursors(painter, snapshot);
}

void WaveformView::drawLayersAboveWaveform(QImage &image, const AnalysisSnapshot &snapshot) const
{
    {
        ColumnRaster raster(image);
        if (showsTempo_)
            drawTempoCurve(raster, snapshot);
        if (showsBeats_)
            drawBeats(raster, snapshot);
        drawTrim(raster, snapshot);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawTimeline(painter, snapshot);
    drawScrollbar(painter, snapshot);
}

void WaveformView::drawWaveform(ColumnRaster &raster, const AnalysisSnapshot &snapshot) const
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
        const double t = double(c) / columns * span + viewStart();
        reach[size_t(c)] = std::min(peakLevels_.valueAt(levels, t, snapshot.duration) * gain * amplitude, amplitude);
    }

    // The mirrored envelope, one column at a time, then its outline on top.
    std::vector<double> tops(reach.size()), bottoms(reach.size());
    for (size_t c = 0; c < reach.size(); ++c) {
        tops[c] = up.y(baseline + reach[c]);
        bottoms[c] = up.y(baseline - reach[c]);
    }
    raster.fillBetweenPolylines(0, 1, tops, bottoms, rgba(0.13, 0.055, 0.29, 0.94));
    const ColumnRaster::Paint outline = rgba(0.46, 0.2, 0.78, 0.96);
    constexpr double outlineWidth = 0.8;
    raster.strokePolylines(0, 1, {&tops, &bottoms}, outlineWidth, outline);
    for (int c : {0, columns})
        raster.strokeSegment(c, tops[size_t(c)], c, bottoms[size_t(c)], outlineWidth, outline);
}

void WaveformView::drawTempoCurve(ColumnRaster &raster, const AnalysisSnapshot &) const
{
    const qsizetype count = beats().size();
    if (count < 3)
        return;
    const AxisGeometry axis = axisGeometry();
    const BeatIndexRange visible = beatIndexRange(viewStart(), axis.visibleEnd());
    if (visible.isEmpty())
        return;
    const qsizetype first = std::max<qsizetype>(visible.lower, 1);
    const qsizetype last = std::min<qsizetype>(visible.upper, count - 1);
    if (first > last)
        return;

    // Intervals first - 1 ... last - 1: the one reaching in from the left edge too.
    const qsizetype intervals = last - first + 1;
    double lowest = intervalTempo(beats(), first - 1);
    double highest = lowest;
    for (qsizetype i = first; i < last; ++i) {
        const double bpm = intervalTempo(beats(), i);
        lowest = std::min(lowest, bpm);
        highest = std::max(highest, bpm);
    }
    const double range = std::max(highest - lowest, 1.0);

    const qsizetype half = qsizetype(0.5 * axis.width);
    const qsizetype step = half < 1 ? std::max<qsizetype>(intervals, 1) : (intervals >= half ? intervals / half : 1);

    const UpwardCanvas up = canvas();
    const ColumnRaster::Paint paint = rgba(0.85, 0.29, 0.78, 0.42);
    constexpr double lineWidth = 1.5;
    std::optional<QPointF> previous;
    for (qsizetype k = 0; k < intervals; k += step) {
        const qsizetype i = first - 1 + k;
        const double x = axis.xForTime(beats()[i]);
        const double y = (intervalTempo(beats(), i) - lowest) / range * tempoHeight + tempoBottom;
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        const QPointF point = up.point(x, y);
        if (previous)
            strokeEasedCurve(raster, *previous, point, lineWidth, paint);
        previous = point;
    }
}

void WaveformView::drawBeats(ColumnRaster &raster, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    const BeatIndexRange visible = beatIndexRange(viewStart(), axis.visibleEnd());

    const ColumnRaster::Paint barLine = rgba(1, 0.73, 0.18, 0.78);
    const ColumnRaster::Paint beatLine = white(0.75, 0.24);
    constexpr double barLineWidth = 1.25;
    constexpr double beatLineWidth = 0.75;
    const ColumnRaster::Paint selectedFlag = rgba(0.68, 0.4, 1, 1);
    const ColumnRaster::Paint barFlag = rgba(1, 0.76, 0.25, 0.95);
    const ColumnRaster::Paint beatFlag = white(0.74, 0.72);

    struct VisibleBeat {
        double x;
        bool isBarStart;
        bool isSelected;
    };
    std::vector<VisibleBeat> shown;
    shown.reserve(size_t(std::max<qsizetype>(visible.upper - visible.lower, 0)));
    for (qsizetype i = visible.lower; i < visible.upper; ++i)
        shown.push_back({axis.xForTime(beats()[i]), barStarts().contains(int(i)), selectedBeatIndices_.contains(int(i))});

    // Above and below the flags every line is the same from row to row; in the
    // flag band each line and its flag are painted in beat order.
    ColumnRaster::VerticalStrips lines;
    for (const VisibleBeat &beat : shown) {
        const double half = (beat.isBarStart ? barLineWidth : beatLineWidth) / 2;
        lines.add(beat.x - half, beat.x + half, beat.isBarStart ? barLine : beatLine);
    }
    raster.fillStrips(lines, up.y(height()), up.y(flagBottom + flagHeight));
    raster.fillStrips(lines, up.y(flagBottom), up.y(rulerHeight));

    // The flags' rounded corners: how far a row's run is pulled in at each end.
    constexpr double flagRadius = 1.5;
    auto cornerInset = [&](double fromEdge) {
        if (fromEdge >= flagRadius)
            return 0.0;
        const double d = flagRadius - std::max(fromEdge, 0.0);
        return flagRadius - std::sqrt(std::max(flagRadius * flagRadius - d * d, 0.0));
    };
    const double bandTop = up.y(flagBottom + flagHeight);
    ColumnRaster::RowBand band(raster, bandTop, bandTop + flagHeight);
    std::vector<double> insets(size_t(band.rowCount()));
    for (int k = 0; k < band.rowCount(); ++k) {
        const double y = band.rowMiddle(k) - bandTop;
        insets[size_t(k)] = cornerInset(std::min(y, flagHeight - y));
    }
    for (int k = 0; k < band.rowCount(); ++k) {
        const double inset = insets[size_t(k)];
        // Rows with the same inset come out the same: the first is built, the others copied.
        const int same = int(std::find(insets.begin(), insets.end(), inset) - insets.begin());
        if (same < k) {
            band.copyRow(same, k);
            continue;
        }
        for (const VisibleBeat &beat : shown) {
            const double half = (beat.isBarStart ? barLineWidth : beatLineWidth) / 2;
            const ColumnRaster::Paint &flag = beat.isSelected ? selectedFlag : beat.isBarStart ? barFlag : beatFlag;
            band.add(k, beat.x - half, beat.x + half, beat.isBarStart ? barLine : beatLine);
            band.add(k, beat.x - 4 + inset, beat.x + 4 - inset, flag);
        }
    }
    band.finish();
}

void WaveformView::drawTrim(ColumnRaster &raster, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    const UpwardCanvas up = canvas();
    const double w = width();
    const double h = height();
    const double xs = axis.xForTime(trimStart());
    const double xe = axis.xForTime(trimEnd());
    const double shadeTop = up.y(h);
    const double shadeBottom = up.y(trimShadeBottom);

    const QColor shade = white(0.02, 1);
    raster.fillRect(0, std::max(xs, 0.0), shadeTop, shadeBottom, shade);
    raster.fillRect(xe, xe + std::max(w - xe, 0.0), shadeTop, shadeBottom, shade);

    const QColor line = white(1, 0.82);
    raster.fillRect(xs - 1, xs + 1, shadeTop, shadeBottom, line);
    raster.fillRect(xe - 1, xe + 1, shadeTop, shadeBottom, line);

    // The flags: right triangles hanging from one point below the top edge.
    const double flagTop = up.y(h - 1);
    const double flagTip = up.y(h - 13);
    raster.fillBetween(xs, xs + 12, flagTop, flagTop, flagTip, flagTop, Qt::white);
    raster.fillBetween(xe - 12, xe, flagTop, flagTop, flagTop, flagTip, Qt::white);
}

void WaveformView::drawCursors(QPainter &painter, const AnalysisSnapshot &) const
{
    const AxisGeometry axis = axisGeometry();
    // Both run from the top edge down to the ruler.
    const double bottom = height() - rulerHeight;
    CursorColumns edit(axis.xForTime(playhead()), bottom);
    edit.addLine(1, white(0.68, 0.34));
    edit.addLine(1, rgba(1, 0.23, 0.16, editCursorPulseOpacity()));
    edit.paint(painter);
    if (playbackPosition()) {
        CursorColumns playing(axis.xForTime(*playbackPosition()), bottom);
        playing.addLine(1.5, Qt::white);
        playing.paint(painter);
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
    const double first = std::floor(viewStart());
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
    const double thumbWidth = std::max(track / zoom(), 26.0);
    const double thumbX = std::max(track - thumbWidth, 0.0) * viewStart() / std::max(duration - duration / zoom(), 0.0001);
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
    // The one-point edge as four bands, which the painter fills far faster
    // than it strokes a rectangle.
    const QColor edge = white(0.25, 1);
    const double w = width(), h = height();
    painter.fillRect(QRectF(0, 0, w, 1), edge);
    painter.fillRect(QRectF(0, h - 1, w, 1), edge);
    painter.fillRect(QRectF(0, 1, 1, h - 2), edge);
    painter.fillRect(QRectF(w - 1, 1, 1, h - 2), edge);
}
