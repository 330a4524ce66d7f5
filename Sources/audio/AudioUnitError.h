#pragma once

#include "model/ScoreloomError.h"
#include "platform/PlatformError.h"

// The host's own errors, domain "Scoreloom.AudioUnit".
namespace AudioUnitError {

inline constexpr char domain[] = "Scoreloom.AudioUnit";

enum Code : int {
    NoInstance = 1,
    PreviewWithoutInstrument = 2,
    EditorWithoutInstrument = 3,
    KeyboardWithoutInstrument = 4,
    Playback = 5,
};

ScoreloomError make(Code code);
// Code 5 with the given text.
ScoreloomError playback(const QString &message);
// A platform error passed on unchanged.
ScoreloomError passOn(const PlatformError &error);

inline const QString renderClockUnavailable = QStringLiteral("The Audio Unit render clock is not available.");

} // namespace AudioUnitError
