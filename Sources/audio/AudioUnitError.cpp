/*
 * Builds ScoreloomError values from three sources: a fixed text chosen by code, a caller's own
 * playback text, or the fields of a platform error.
 */
#include "audio/AudioUnitError.h"

namespace AudioUnitError {

ScoreloomError make(Code code)
{
    switch (code) {
    case NoInstance:
        return {domain, code, QStringLiteral("The Audio Unit did not provide an instrument instance.")};
    case PreviewWithoutInstrument:
    case EditorWithoutInstrument:
        return {domain, code, QStringLiteral("Choose an Audio Unit instrument first.")};
    case KeyboardWithoutInstrument:
        return {domain, code, QStringLiteral("Choose an Audio Unit instrument before playing a MIDI keyboard.")};
    case Playback:
        break;
    }
    // Playback has no fixed text, so make(Playback) gives code 5 with an empty message.
    return {domain, Playback, QString()};
}

ScoreloomError playback(const QString &message)
{
    return {domain, Playback, message};
}

ScoreloomError passOn(const PlatformError &error)
{
    return {error.domain, error.code, error.message};
}

} // namespace AudioUnitError
