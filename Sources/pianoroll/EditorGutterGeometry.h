#pragma once

#include "pianoroll/PianoRollGeometry.h"

#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

// The editor gutter's layout and its edge gesture, in y-up points: a
// keyboard whose keys line up with the roll's pitch rows, five ticks beside
// the waveform, and a right edge that is dragged to resize or clicked to
// collapse and expand.
namespace editorGutterGeometry {

constexpr double collapsedWidth = 14;
constexpr double collapsedDrawingLimit = 20; // this wide or narrower draws as collapsed
constexpr double edgeGrabZone = 7;
constexpr double edgeCursorZone = 5;
constexpr double dragThreshold = 2;

bool isCollapsed(double gutterWidth);
bool isInEdgeGrabZone(double x, double gutterWidth);
bool isInEdgeCursorZone(double x, double gutterWidth);

// The width a drag of the edge asks for: collapsed below 42 points, else
// 54...190 points.
double requestedWidth(double originalWidth, double dx);

// One key beside the roll.
struct Key {
    int pitch = 0;
    bool black = false;
    QRectF rect;         // y-up, in the gutter
    QString label;       // empty: none
    QPointF labelOrigin; // bottom-left of the label's line box
    bool operator==(const Key &) const = default;
};

// The keys of the rows `roll` shows, lowest first, laid in `keyboard` (y-up,
// the roll's extent in the gutter). With `drumNames` the drum rows are
// named; otherwise, and on other rows, only the C keys are.
QList<Key> keyboardKeys(const QRectF &keyboard, const PianoRollGeometry &roll, bool drumNames);

// True when the roll edits a drum kit with names shown: annotation mode with
// at most 29 rows (not the 88 piano keys) and the drum-name option on.
bool usesDrumNames(bool annotationMode, qsizetype annotationPitchCount, bool showsDrumNames);

// One tick of the scale beside the waveform.
struct Tick {
    double y = 0;
    double fromX = 0;
    double toX = 0;
    double grey = 0;
    double alpha = 0;
    double lineWidth = 0;
    bool operator==(const Tick &) const = default;
};
// No ticks for a scale 50 points high or lower.
QList<Tick> scaleTicks(const QRectF &scale, double gutterWidth);

} // namespace editorGutterGeometry
