#pragma once

#include "model/AnalysisSnapshot.h"

// An analysis of ten seconds at 120 BPM: beats every 0.5 s, bars of
// `beatsPerBar` beats.
inline AnalysisSnapshot tenSecondsAt120(int beatsPerBar = 4)
{
    AnalysisSnapshot snapshot;
    snapshot.duration = 10;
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
