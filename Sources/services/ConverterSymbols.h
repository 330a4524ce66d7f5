#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The converter tiles' icons, drawn in code in one tint as template images are:
// "pianokeys", "guitars", "drum-kit", "music.mic", "person.2.wave.2",
// "waveform", "music.note" and "checkmark.circle.fill".
namespace ConverterSymbols {

bool isKnown(const QString &name);

// The size the symbol is designed at: 50 × 38 for "drum-kit", else 38 × 38.
QSizeF designSize(const QString &name);

// Draws the symbol centred in `box`, scaled to fit and keeping its proportions;
// an unknown name draws nothing.
void draw(QPainter &painter, const QString &name, const QRectF &box, const QColor &tint);

} // namespace ConverterSymbols
