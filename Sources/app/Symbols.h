#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

// The small symbol images of the buttons, drawn with QPainter in one colour, the
// way template images are tinted. Each symbol is laid out on a 24 × 24 grid and
// scaled to fit the box it is drawn in, keeping its proportions.
namespace Symbols {

enum class Weight { medium, semibold };

// Whether `name` is one of the symbols below. An unknown name draws nothing.
bool isKnown(const QString &name);

// Draws the symbol `name` centred in `box`, as large as fits.
void draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &tint, Weight weight);

// The symbol as an icon of pointSize × pointSize pixels; a null icon for an
// unknown name.
QIcon icon(const QString &name, double pointSize, Weight weight, const QColor &tint);

} // namespace Symbols
