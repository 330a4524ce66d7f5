#pragma once

#include <QJsonValue>
#include <QList>

// One point of a note's bend curve. The curve is a step function: a point's
// bend holds from its position until the next point, and is 0 before the first.
struct PitchBendPoint {
    double position = 0;  // 0 at the note's start, 1 at its end
    double semitones = 0; // signed; positive bends up

    bool operator==(const PitchBendPoint &) const = default;

    // Reads the dictionary form of a curve (an array of {"position", "semitones"}
    // maps). Anything but an array of maps gives an empty curve; a point with a
    // missing or non-finite field, or a position outside 0...1, is skipped.
    // The result is stably sorted by position.
    static QList<PitchBendPoint> decode(const QJsonValue &value);

    // The part of `points` between positions a and b, rescaled to 0...1. It
    // starts with the value in force at a, and is empty unless a < b.
    static QList<PitchBendPoint> slice(const QList<PitchBendPoint> &points, double a, double b);

    // A stably sorted copy of `points`, ordered by position.
    static QList<PitchBendPoint> sortedByPosition(QList<PitchBendPoint> points);
};
