#pragma once

#include <QColor>
#include <QPen>

// Colours and pens of the waveform view's drawing, in the view's own terms:
// components and alpha from 0 to 1, strokes with butt caps and mitred joins.
namespace waveformpaint {

inline QColor rgba(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

inline QColor white(double level, double alpha)
{
    return rgba(level, level, level, alpha);
}

inline QPen stroke(const QColor &color, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    return QPen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

} // namespace waveformpaint
