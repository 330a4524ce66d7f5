#pragma once

#include <QList>
#include <QSet>
#include <algorithm>

// The undoable beat map: the beat times (ascending seconds), the trim range,
// the indices of the beats that start bars, and the meter.
struct BeatMapState {
    QList<double> beats;
    double trimStart = 0;
    double trimEnd = 0;
    QSet<int> barStarts;
    int meterNumerator = 4;   // beats per bar, at least 1
    int meterDenominator = 4; // the note value of a beat

    // Beats compared one by one: Qt 6.4's list comparison hands memcmp a null
    // pointer when only one of two empty lists holds storage.
    bool operator==(const BeatMapState &other) const
    {
        return std::equal(beats.begin(), beats.end(), other.beats.begin(), other.beats.end())
               && trimStart == other.trimStart && trimEnd == other.trimEnd && barStarts == other.barStarts
               && meterNumerator == other.meterNumerator && meterDenominator == other.meterDenominator;
    }
};
