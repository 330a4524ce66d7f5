/*
 * Derives the visible pitch window from the roll's height, row height and centre pitch. The
 * conversions between y and pitch both start from its lower edge, so painted rows and rows under
 * the pointer agree.
 */
#include "pianoroll/PianoRollGeometry.h"

#include "model/NumericConversion.h"

#include <algorithm>
#include <cmath>

PianoRollGeometry::PianoRollGeometry(AxisGeometry waveformAxis, double rollWidth, double rollHeight,
                                     double pitchCenter_, double rowHeight_)
    : axis(waveformAxis), height(rollHeight), pitchCenter(pitchCenter_), rowHeight(rowHeight_)
{
    axis.width = rollWidth;
}

double PianoRollGeometry::secondsForPoints(double points) const
{
    if (!canMapTime())
        return 0;
    return points * visibleDuration() / std::max(width(), 1.0);
}

double PianoRollGeometry::visibleRowCount() const
{
    return std::max(height / rowHeight, 1.0);
}

double PianoRollGeometry::lowestVisiblePitch() const
{
    // With 40 rows visible, centre 60 starts at 40, centre 120 is held at 88, and centre 10 is
    // raised to 0. The 0 is applied last, so it also wins when more than 128 rows fit.
    const double rows = visibleRowCount();
    // 128 rows exist (0...127); the top edge of row 127 lies at pitch 128.
    return std::max(std::min(pitchCenter - rows / 2, highestMIDIPitch + 1 - rows), 0.0);
}

double PianoRollGeometry::highestVisiblePitch() const
{
    return std::min(lowestVisiblePitch() + visibleRowCount(), double(highestMIDIPitch));
}

int PianoRollGeometry::pitchRowAtY(double y) const
{
    // Floor before truncating, so a point just below row 0 gives -1, not 0.
    return numeric::saturatingTruncateInt(std::floor(y / rowHeight + lowestVisiblePitch()));
}

int PianoRollGeometry::clampedPitchRowAtY(double y) const
{
    return std::clamp(pitchRowAtY(y), 0, highestMIDIPitch);
}

double PianoRollGeometry::yForPitch(double p) const
{
    return (p - lowestVisiblePitch()) * rowHeight;
}

int PianoRollGeometry::firstPaintedRow() const
{
    return std::max(numeric::saturatingTruncateInt(std::floor(lowestVisiblePitch())), 0);
}

int PianoRollGeometry::lastPaintedRow() const
{
    // Rounding up may include one row just past the top edge.
    return std::min(numeric::saturatingTruncateInt(std::ceil(highestVisiblePitch())), highestMIDIPitch);
}
