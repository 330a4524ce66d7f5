#pragma once

#include <QList>
#include <QSet>

// The undoable beat map: the beat times (ascending seconds), the trim range,
// the indices of the beats that start bars, and the meter.
struct BeatMapState {
    QList<double> beats;
    double trimStart = 0;
    double trimEnd = 0;
    QSet<int> barStarts;
    int meterNumerator = 4;   // beats per bar, at least 1
    int meterDenominator = 4; // the note value of a beat
    bool operator==(const BeatMapState &) const = default;
};
