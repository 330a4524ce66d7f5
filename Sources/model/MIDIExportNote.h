#pragma once

#include "model/PitchBendPoint.h"

#include <QList>

// A note as handed to the MIDI file writer: times from time 0 of the file.
struct MIDIExportNote {
    double start = 0; // seconds
    double end = 0;   // seconds
    int pitch = 60;
    int velocity = 100;
    QList<PitchBendPoint> pitchBends;

    bool operator==(const MIDIExportNote &) const = default;
};
