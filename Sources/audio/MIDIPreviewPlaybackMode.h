/*
 * Declares the preview modes with their texts and the questions a player asks of them.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the sample-synchronised transport makes audible.
enum class MIDIPreviewPlaybackMode { original, instrument, both };

namespace MIDIPreviewPlaybackModes {

// In menu order (tags 0, 1, 2).
const QList<MIDIPreviewPlaybackMode> &allCases();
QString rawValue(MIDIPreviewPlaybackMode mode);
QString menuTitle(MIDIPreviewPlaybackMode mode);
// Empty unless the text is exactly one of the rawValue() strings.
std::optional<MIDIPreviewPlaybackMode> fromRawValue(const QString &raw);
bool playsSourceAudio(MIDIPreviewPlaybackMode mode);
bool playsInstrument(MIDIPreviewPlaybackMode mode);

} // namespace MIDIPreviewPlaybackModes

// Declared beside the enumeration, outside the helper namespace, so that QHash finds it by
// argument-dependent lookup.
size_t qHash(MIDIPreviewPlaybackMode mode, size_t seed = 0);
