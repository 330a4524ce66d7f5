#pragma once

#include <QColor>
#include <QString>

namespace notePalette {

// A grey level w with alpha a, the form in which the editors give their greys.
inline QColor white(double w, double a = 1)
{
    return QColor::fromRgbF(float(w), float(w), float(w), float(a));
}

inline QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// The fill of a note by its annotation status; unknown statuses, "prediction"
// included, are purple. Opaque; the drawing sets the alpha from the velocity.
QColor statusColor(const QString &annotationStatus);

// 0.42 at velocity 0 rising to 0.97 at 127.
double velocityAlpha(int velocity);

inline QColor editCursorRed(double alpha)
{
    return rgb(1, 0.23, 0.16, alpha);
}

} // namespace notePalette
