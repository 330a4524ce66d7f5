// The displays that replace the editor: a recording in progress, the analysis
// spinner with its message, and the prompt shown when nothing is loaded.

#include "waveform/WaveformView.h"

#include "model/NumericConversion.h"
#include "timeline/UpwardCanvas.h"
#include "waveform/WaveformPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

using namespace waveformpaint;

namespace {

// Time in seconds that a new analysis message takes to be fully uncovered.
constexpr double revealSeconds = 0.42;

} // namespace

// Gives each peak one point of width. The shape grows from the left until the view is full and
// then scrolls: at 300 points wide with 500 peaks, drawing starts at peak 200.
void WaveformView::drawLiveRecording(QPainter &painter, const QList<double> &peaks) const
{
    const UpwardCanvas up = canvas();
    painter.fillRect(rect(), Qt::black);
    const double baseline = height() / 2.0 + 9;
    const double amplitude = std::max(0.39 * height(), 20.0);
    const qsizetype columns = std::max(1, numeric::saturatingTruncateInt(std::ceil(double(width()))));
    const qsizetype shown = std::min(columns, peaks.size());
    const qsizetype first = std::max<qsizetype>(peaks.size() - shown, 0);

    QPolygonF outline;
    // One starting point on the baseline plus an upper and a lower point for each peak.
    outline.reserve(2 * shown + 1);
    outline << up.point(0, baseline);
    for (qsizetype i = 0; i < shown; ++i)
        outline << up.point(double(i), baseline + peaks[first + i] * amplitude);
    // The lower edge runs back from right to left, so the polygon closes without crossing itself.
    for (qsizetype i = shown - 1; i >= 0; --i)
        outline << up.point(double(i), baseline - peaks[first + i] * amplitude);
    painter.setPen(stroke(rgba(0.98, 0.18, 0.24, 1), 1));
    painter.setBrush(rgba(0.34, 0.06, 0.12, 0.96));
    painter.drawPolygon(outline);

    painter.setFont(systemFontOfPixelSize(12, QFont::DemiBold));
    painter.setPen(rgba(1, 0.25, 0.3, 1));
    up.drawText(painter, 14, height() - 30, QStringLiteral("\u25CF RECORDING"));
}

void WaveformView::drawAnalysisOverlay(QPainter &painter) const
{
    const UpwardCanvas up = canvas();
    painter.fillRect(rect(), Qt::black);
    const double centerX = width() / 2.0;
    const double centerY = height() / 2.0 + 16;
    const double t = now();
    // The fraction of the current second sets the angle, so the arc turns once a second: at t =
    // 12.25 it starts at 90°.
    const double angle = (t - std::trunc(t)) * 360;

    const double radius = 19;
    const QRectF ring = up.rect(centerX - radius, centerY - radius, 2 * radius, 2 * radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(stroke(white(0.25, 0.55), 3));
    painter.drawEllipse(ring);
    // Angles count counter-clockwise from three o'clock in both coordinate
    // systems, so they need no conversion.
    QPainterPath arc;
    // Without this move, arcTo would first draw a line from the path's origin to the start of the
    // arc.
    arc.arcMoveTo(ring, angle);
    arc.arcTo(ring, angle, 102);
    painter.setPen(stroke(rgba(0.65, 0.35, 1, 1), 3.5, Qt::RoundCap));
    painter.drawPath(arc);

    // Values from 100 up are settled before rounding, so roundClamped only sees progress below
    // 100.
    const qint64 percent = analysisProgress_ >= 100 ? 100 : numeric::roundClamped(analysisProgress_, 0, 100);
    const QString text = analysisMessage_ + QStringLiteral("  ") + QString::number(percent) + QStringLiteral("%");
    painter.setFont(systemFontOfPixelSize(13, QFont::Medium));
    const QSizeF size = textSize(painter.font(), text);
    const double x = centerX - size.width() / 2;
    const double y = centerY - 55;

    // Share of the reveal that has passed; it goes beyond 1 once the message is fully shown.
    const double e = (t - analysisMessageRevealStart_) / revealSeconds;
    // Eases out with a cube: halfway through, 1 - 0.5^3 = 0.875 of the width is uncovered. A
    // negative share, from a clock behind the start time, counts as 0.
    const double shown = e < 1 ? 1 - std::pow(1 - std::max(e, 0.0), 3) : 1;
    painter.save();
    // The text stays in place while the clip widens from its left edge, with 2 points to spare
    // above and below. The surrounding save and restore keep the clip from later drawing.
    painter.setClipRect(up.rect(x, y - 2, shown * size.width(), size.height() + 4));
    painter.setPen(white(0.82, 1));
    up.drawText(painter, x, y, text);
    painter.restore();
}

// Centred vertically in this view, but horizontally on placeholderCenterX(), which may follow
// another widget.
void WaveformView::drawEmptyPrompt(QPainter &painter) const
{
    const UpwardCanvas up = canvas();
    painter.setFont(systemFontOfPixelSize(17, QFont::DemiBold));
    const QSizeF size = textSize(painter.font(), emptyPrompt_);
    painter.setPen(rgba(0.64, 0.36, 1, 0.88));
    up.drawText(painter, placeholderCenterX() - size.width() / 2, height() / 2.0 - size.height() / 2, emptyPrompt_);
}
