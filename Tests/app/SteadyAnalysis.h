#pragma once

#include "model/AnalysisSnapshot.h"

// An analysis of `duration` seconds at 120 BPM: twenty beats half a second
// apart from 0 s, a bar every `beatsPerBar` beats, an even envelope.
inline AnalysisSnapshot steadyAnalysis(double duration, int beatsPerBar = 4)
{
    AnalysisSnapshot snapshot;
    snapshot.duration = duration;
    snapshot.sampleRate = 44100;
    snapshot.bpm = 120;
    snapshot.confidence = 0.9;
    for (int i = 0; i < 20; ++i)
        snapshot.beats.append(0.5 * i);
    for (int i = 0; i < 20; i += beatsPerBar)
        snapshot.downbeatIndices.append(i);
    snapshot.peaks = QList<double>(400, 0.5);
    return snapshot;
}
