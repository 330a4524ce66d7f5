/*
 * Maps a note's annotation status to an opaque fill colour and its velocity to the alpha that the
 * drawing puts on that fill.
 */
#include "pianoroll/NotePalette.h"

#include <algorithm>

namespace notePalette {

QColor statusColor(const QString &status)
{
    if (status == QLatin1String("consensus"))
        return rgb(0.2, 0.78, 0.44);
    if (status == QLatin1String("left_only"))
        return rgb(1.0, 0.56, 0.16);
    if (status == QLatin1String("right_only"))
        return rgb(0.58, 0.3, 0.98);
    if (status == QLatin1String("conflict"))
        return rgb(0.96, 0.2, 0.24);
    if (status == QLatin1String("edited"))
        return rgb(0.18, 0.66, 1.0);
    return rgb(0.55, 0.25, 0.96);
}

// Linear in velocity: 64 gives 0.42 + 0.55 * 64 / 127, about 0.70, so even silent notes stay
// visible.
double velocityAlpha(int velocity)
{
    // Velocities outside 0...127 would give an alpha outside 0...1.
    return 0.42 + 0.55 * std::clamp(velocity, 0, 127) / 127.0;
}

} // namespace notePalette
