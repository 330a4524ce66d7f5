/*
 * Paints the sustain pedal lane: a background, a title, a round handle with its value for each
 * visible event, and the step curve through them. drawScene sets the order, with the curve last so
 * that it lies over handles and labels. The curve is first built as plain rectangles in curveRects
 * and then merged by drawCurve, which keeps its geometry separate from painting. The value texts
 * come from a cache that lives as long as the program and has no lock.
 */
#include "pianoroll/PedalLaneDrawing.h"

#include "pianoroll/DrawingSupport.h"
#include "pianoroll/LaneDrawing.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PedalLaneGeometry.h"
#include "pianoroll/RectUnionMask.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

using notePalette::rgb;
using notePalette::white;

namespace pedalLaneDrawing {

namespace {

constexpr double curveWidth = 2;

// The value labels, 0...127: thousands of small texts cost the painter
// milliseconds, so each is rendered once per pixel ratio and reused.
class ValueLabels {
public:
    struct Label {
        QImage image;
        double ascent = 0;
        double descent = 0;
    };

    // The reference points into the hash, so it is good only until the next call that may insert.
    // drawHandles uses it up before asking for another label.
    const Label &label(int value, const QPaintDevice *device)
    {
        const double ratio = device ? device->devicePixelRatioF() : 1;
        const int dpi = device ? device->logicalDpiY() : 72;
        const Key key{value, int(std::lround(ratio * 100)), dpi};
        auto found = labels_.constFind(key);
        if (found != labels_.cend())
            return *found;
        return *labels_.insert(key, render(value, ratio, device));
    }

private:
    struct Key {
        int value;
        int ratioTimes100;
        int dpi;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed)
    {
        return qHashMulti(seed, key.value, key.ratioTimes100, key.dpi);
    }

    static Label render(int value, double ratio, const QPaintDevice *device)
    {
        const QFont font = drawingSupport::viewFont(7, QFont::Medium, false, device);
        const QFontMetricsF metrics(font, device);
        const QString text = QString::number(value);
        Label label;
        label.ascent = metrics.ascent();
        label.descent = metrics.descent();
        // The two extra points of width leave room for glyph edges that reach past the advance.
        const QSize pixels(int(std::ceil((metrics.horizontalAdvance(text) + 2) * ratio)),
                           int(std::ceil((label.ascent + label.descent) * ratio)));
        label.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        label.image.setDevicePixelRatio(ratio);
        label.image.fill(Qt::transparent);
        QPainter painter(&label.image);
        painter.setFont(font);
        painter.setPen(white(0.75, 0.85));
        painter.drawText(QPointF(0, label.ascent), text);
        return label;
    }

    // Nothing removes entries. Because drawHandles clamps the value first, there are at most 128
    // for each pair of pixel ratio and dpi.
    QHash<Key, Label> labels_;
};

ValueLabels &valueLabels()
{
    static ValueLabels labels; // main thread only, like all painting
    return labels;
}

} // namespace

void drawScene(QPainter &painter, const PedalLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    // Filled before the check below, so a lane with nothing to show still gets its background.
    painter.fillRect(QRectF(0, 0, geometry.width(), geometry.height), white(0.03));
    if (!scene.drawsContent || !geometry.canMapTime())
        return;
    laneDrawing::drawTitle(painter, geometry, QStringLiteral("PEDAL  CC64"));
    drawHandles(painter, scene);
    drawCurve(painter, scene);
}

void drawHandles(QPainter &painter, const PedalLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    const QColor plain = rgb(0.3, 0.72, 1);
    const QColor ring = rgb(0.2, 0.65, 1);
    laneDrawing::RoundShapes shapes(painter);
    for (const PedalEvent &event : scene.events) {
        if (!geometry.axis.isVisible(event.time))
            continue;
        const bool selected = scene.selectedIDs.contains(event.id);
        const QRectF square = pedalLaneGeometry::handleRect(event, geometry);
        shapes.drawDisc(geometry, square, selected ? QColor(Qt::white) : plain);
        // The selection ring is a second, unfilled disc 2 points larger on each side, leaving the
        // white handle beneath it visible.
        if (selected)
            shapes.drawDisc(geometry, square.adjusted(-2, -2, 2, 2), Qt::transparent, ring, 1.5);
        const ValueLabels::Label &label = valueLabels().label(std::clamp(event.value, 0, 127), painter.device());
        const QPointF origin(square.center().x() + 5, square.center().y() - 5);
        // screenY gives the bottom of the text box. Taking off descent and ascent, which together
        // are the image's height, gives the top edge that drawImage needs.
        const double top = geometry.screenY(origin.y()) - label.descent - label.ascent;
        painter.drawImage(QPointF(origin.x(), top), label.image);
    }
}

// Walks the visible events while holding the current level and where its run began; each change of
// value closes the run and adds a riser. In a lane 100 wide that starts at level 0, an event of
// value 64 at x = 40 gives a run from 0 to 41, a riser from 39 to 41 and a run from 39 to 100.
QList<QRectF> curveRects(const PedalLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    const double half = curveWidth / 2;
    QList<QRectF> outline;
    // Each segment is a rectangle; where two meet at a right angle, the
    // square of the mitred corner is covered by extending both by half the
    // width. The curve's own two ends are cut flat.
    auto horizontal = [&](double x0, double x1, double level, bool joinedLeft, bool joinedRight) {
        const double left = x0 - (joinedLeft ? half : 0);
        const double right = x1 + (joinedRight ? half : 0);
        const double y = geometry.screenY(pedalLaneGeometry::yForValue(level, geometry.height));
        if (right > left)
            outline.append(QRectF(left, y - half, right - left, curveWidth));
    };
    // Steps go either way, so the top is the smaller y. Between y = 30 and y = 10 the riser covers
    // 9 to 31, which fills both corners.
    auto vertical = [&](double x, double fromLevel, double toLevel) {
        const double y0 = geometry.screenY(pedalLaneGeometry::yForValue(fromLevel, geometry.height));
        const double y1 = geometry.screenY(pedalLaneGeometry::yForValue(toLevel, geometry.height));
        outline.append(QRectF(x - half, std::min(y0, y1) - half, curveWidth, std::abs(y1 - y0) + curveWidth));
    };

    // The level at the left edge comes from startLevel, since the loop skips events outside the
    // view.
    int level = pedalLaneGeometry::startLevel(scene.events, geometry.visibleStart());
    double runStart = 0;
    bool runJoinedLeft = false;
    for (const PedalEvent &event : scene.events) {
        if (!geometry.axis.isVisible(event.time))
            continue;
        // Clamped before the comparison, so 127 followed by 130 makes no step.
        const int value = std::clamp(event.value, 0, 127);
        if (value == level)
            continue; // the run goes straight on
        const double x = geometry.xForTime(event.time);
        horizontal(runStart, x, level, runJoinedLeft, true);
        vertical(x, level, value);
        level = value;
        runStart = x;
        runJoinedLeft = true;
    }
    // The last run has no riser to close it and ends flat at the right edge. Without any step it
    // is the whole curve.
    horizontal(runStart, geometry.width(), level, runJoinedLeft, false);
    return outline;
}

// The rectangles overlap at the corners and the colour is slightly translucent, so filling them
// one by one would blend the corners twice. They are gathered in the mask and painted once.
void drawCurve(QPainter &painter, const PedalLaneScene &scene)
{
    const LaneGeometry &geometry = scene.geometry;
    RectUnionMask curve(geometry.width(), geometry.height, drawingSupport::devicePixelRatio(painter));
    for (const QRectF &rect : curveRects(scene))
        curve.add(rect);
    curve.paint(painter, rgb(0.3, 0.72, 1, 0.95));
}

} // namespace pedalLaneDrawing
