#pragma once

#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/AnalysisSnapshot.h"

#include <memory>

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

// A launched controller, its window open, holding a steady analysis of
// `duration` seconds.
inline std::unique_ptr<SCORELOOMAppDelegate> launchedWithSteadyAnalysis(double duration = 10)
{
    auto controller = std::make_unique<SCORELOOMAppDelegate>();
    controller->applicationDidFinishLaunching();
    controller->waveform->setSnapshot(steadyAnalysis(duration));
    return controller;
}
