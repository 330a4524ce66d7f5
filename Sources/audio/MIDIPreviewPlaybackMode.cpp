/*
 * Maps each preview mode to its raw text, its menu title and the two sounds it switches on. The
 * raw text also serves for parsing and hashing, so the three raw strings must stay distinct.
 */
#include "audio/MIDIPreviewPlaybackMode.h"

#include <QHash>

namespace MIDIPreviewPlaybackModes {

const QList<MIDIPreviewPlaybackMode> &allCases()
{
    // fromRawValue() searches this list, so a mode missing here could not be read back from its
    // text.
    static const QList<MIDIPreviewPlaybackMode> cases{MIDIPreviewPlaybackMode::original,
                                                      MIDIPreviewPlaybackMode::instrument,
                                                      MIDIPreviewPlaybackMode::both};
    return cases;
}

QString rawValue(MIDIPreviewPlaybackMode mode)
{
    switch (mode) {
    case MIDIPreviewPlaybackMode::original: return QStringLiteral("original");
    case MIDIPreviewPlaybackMode::instrument: return QStringLiteral("instrument");
    case MIDIPreviewPlaybackMode::both: return QStringLiteral("both");
    }
    // Reached only by a value outside the enumeration; the switch has no default, which lets
    // compilers warn about an unhandled new mode.
    return {};
}

QString menuTitle(MIDIPreviewPlaybackMode mode)
{
    switch (mode) {
    case MIDIPreviewPlaybackMode::original: return QStringLiteral("Original Audio");
    case MIDIPreviewPlaybackMode::instrument: return QStringLiteral("Audio Unit Instrument");
    case MIDIPreviewPlaybackMode::both: return QStringLiteral("Original Audio + Instrument");
    }
    return {};
}

std::optional<MIDIPreviewPlaybackMode> fromRawValue(const QString &raw)
{
    for (MIDIPreviewPlaybackMode mode : allCases()) {
        // The comparison is exact, so "Original" with a capital gives no mode.
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

bool playsSourceAudio(MIDIPreviewPlaybackMode mode)
{
    // Each of the two tests excludes the one mode that lacks its sound, so both passes both tests.
    return mode != MIDIPreviewPlaybackMode::instrument;
}

bool playsInstrument(MIDIPreviewPlaybackMode mode)
{
    return mode != MIDIPreviewPlaybackMode::original;
}

} // namespace MIDIPreviewPlaybackModes

size_t qHash(MIDIPreviewPlaybackMode mode, size_t seed)
{
    return qHash(MIDIPreviewPlaybackModes::rawValue(mode), seed);
}
