/*
 * Turns the gutter's width and the roll's geometry into edge zones, drag widths, key rectangles
 * with labels, and scale ticks. The functions keep no state and need no order of calls. The gutter
 * view asks the zone tests and requestedWidth during mouse events, and passes the answer of
 * usesDrumNames on to keyboardKeys when it builds a scene.
 */
#include "pianoroll/EditorGutterGeometry.h"

#include "model/NumericConversion.h"
#include "pianoroll/PitchNames.h"

#include <algorithm>
#include <cmath>

namespace editorGutterGeometry {

bool isCollapsed(double gutterWidth)
{
    return gutterWidth <= collapsedDrawingLimit;
}

bool isInEdgeGrabZone(double x, double gutterWidth)
{
    return x >= gutterWidth - edgeGrabZone;
}

bool isInEdgeCursorZone(double x, double gutterWidth)
{
    return x >= gutterWidth - edgeCursorZone;
}

double requestedWidth(double originalWidth, double dx)
{
    // Requests from 42 up to 54 are held at 54, so an edge dragged inward rests there before it
    // drops to collapsed. From 96, a dx of -50 asks for 46 and gives 54, while -60 asks for 36 and
    // gives 14.
    const double requested = originalWidth + dx;
    if (requested < 42)
        return collapsedWidth;
    return std::max(std::min(requested, 190.0), 54.0);
}

bool usesDrumNames(bool annotationMode, qsizetype annotationPitchCount, bool showsDrumNames)
{
    return annotationMode && annotationPitchCount <= 29 && showsDrumNames;
}

QList<Key> keyboardKeys(const QRectF &keyboard, const PianoRollGeometry &roll, bool drumNames)
{
    QList<Key> keys;
    if (keyboard.height() <= 1)
        return keys;
    const double h = roll.rowHeight;
    // The roll's own lowest pitch, so that every key lies beside its row.
    const double lowest = roll.lowestVisiblePitch();
    // Rounding down keeps a bottom row that is only partly visible: a lowest pitch of 47.5 starts
    // at key 47, whose row begins half a row below keyboard.top(), the bottom edge in y-up.
    const int first = std::max(numeric::saturatingTruncateInt(std::floor(lowest)), 0);
    const int last = std::min(
        numeric::saturatingTruncateInt(std::ceil(std::min(keyboard.height() / h + lowest, 127.0))), 127);
    const QMap<int, QString> &drums = pitchNames::drumLaneNames();
    const double w = keyboard.width();
    for (int p = first; p <= last; ++p) {
        Key key;
        key.pitch = p;
        key.black = pitchNames::isBlackKey(p);
        const double y = keyboard.top() + (p - lowest) * h;
        key.rect = key.black ? QRectF(0, y + 0.18 * h, 0.6 * w, std::max(0.64 * h, 1.0))
                             : QRectF(0, y + 0.2, w, std::max(h - 0.4, 1.0));
        if (drumNames && drums.contains(p))
            key.label = pitchNames::noteName(p) + QStringLiteral("  ") + drums.value(p);
        else if (p % 12 == 0)
            key.label = pitchNames::noteName(p);
        key.labelOrigin = QPointF(w * 0.63, y + std::max((h - 8) * 0.5, 0.0));
        keys.append(key);
    }
    return keys;
}

QList<Tick> scaleTicks(const QRectF &scale, double gutterWidth)
{
    if (scale.height() <= 50)
        return {};
    QList<Tick> ticks;
    for (const double f : {0.125, 0.25, 0.5, 0.75, 0.875}) {
        const double y = scale.top() + scale.height() * f;
        if (f == 0.5)
            ticks.append({y, 4, gutterWidth, 0.58, 0.82, 1});
        else
            ticks.append({y, gutterWidth - 13, gutterWidth, 0.38, 0.58, 0.6});
    }
    return ticks;
}

} // namespace editorGutterGeometry
