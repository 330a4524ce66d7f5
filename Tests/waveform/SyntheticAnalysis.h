#pragma once

#include "model/AnalysisSnapshot.h"

#include <cmath>

// An analysis that looks like a recorded piece: a gently drifting tempo, a bar
// every four beats, and an envelope with a decaying attack on every beat over
// louder and quieter sections. Deterministic, so images and timings repeat.
inline AnalysisSnapshot syntheticAnalysis(double duration, double peaksPerSecond, double bpm)
{
    AnalysisSnapshot snapshot;
    snapshot.duration = duration;
    snapshot.sampleRate = 44100;
    snapshot.bpm = bpm;
    snapshot.confidence = 0.9;

    const double meanInterval = 60 / bpm;
    for (double t = 0.25; t < duration; ) {
        snapshot.beats.append(std::round(t * 1e6) / 1e6);
        t += meanInterval * (1 + 0.04 * std::sin(t / 9.0));
    }
    for (qsizetype i = 0; i < snapshot.beats.size(); i += 4)
        snapshot.downbeatIndices.append(i);

    const qsizetype count = qsizetype(duration * peaksPerSecond) + 1;
    snapshot.peaks.reserve(count);
    quint32 noise = 12345;
    qsizetype beat = 0;
    for (qsizetype k = 0; k < count; ++k) {
        const double t = double(k) / double(count - 1) * duration;
        while (beat + 1 < snapshot.beats.size() && snapshot.beats[beat + 1] <= t)
            ++beat;
        const double sinceBeat = snapshot.beats.isEmpty() ? 1 : std::max(t - snapshot.beats[beat], 0.0);
        const double accent = beat % 4 == 0 ? 1.0 : 0.7;
        const double section = 0.55 + 0.45 * std::sin(t / 23.0) * std::sin(t / 7.0 + 1);
        noise = noise * 1664525u + 1013904223u;
        const double jitter = double(noise >> 8) / double(1u << 24);
        const double level = section * (0.25 + 0.75 * accent * std::exp(-sinceBeat * 5)) * (0.85 + 0.15 * jitter);
        snapshot.peaks.append(std::min(std::max(level * 0.8, 0.0), 1.0));
    }
    return snapshot;
}
