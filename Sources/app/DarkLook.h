#pragma once

#include <QColor>

class QApplication;

// The dark interface: calibrated greys given as white levels, one violet accent
// and a red for recording.
namespace DarkLook {

inline QColor white(double level, double alpha = 1.0)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

inline QColor windowBackground() { return white(0.075); }
inline QColor panelBackground() { return white(0.105); }
inline QColor accent() { return QColor::fromRgbF(0.55f, 0.22f, 0.98f, 1.0f); }
inline QColor recording() { return QColor::fromRgbF(0.94f, 0.12f, 0.16f, 1.0f); }
inline QColor secondaryLabel() { return white(1.0, 0.55); }
// The warning colours of texts: orange for a caution, red for a failure.
inline QColor systemOrange() { return QColor::fromRgbF(1.0f, 0.584f, 0.0f); }
inline QColor systemRed() { return QColor::fromRgbF(1.0f, 0.271f, 0.227f); }

// Tool tips show after this many milliseconds of hovering.
constexpr int toolTipDelayMilliseconds = 100;

// The dark palette on the Fusion style, with the short tool-tip delay.
void applyTo(QApplication &application);

} // namespace DarkLook
