#pragma once

#include "platform/PCMBuffer.h"

#include <memory>

// The metronome's synthesised click: a decaying sine with a faster-decaying
// overtone, mono at 44.1 kHz, 793 frames (about 18 ms).
namespace MetronomeClick {

inline constexpr double sampleRate = 44100;
inline constexpr int frames = 793;
inline constexpr double beatFrequency = 720;
inline constexpr double downbeatFrequency = 920;

// `accent` does not change the sound.
std::shared_ptr<const PCMBuffer> makeMetronomeBuffer(double frequency, bool accent);

} // namespace MetronomeClick
