#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// Pure arithmetic over a beat map: ascending beat times in seconds and a set of
// bar-start indices into them. Shared by the waveform view's edits, the
// transport counters and the MIDI export.
namespace beatmap {

// Beat times written by edits are kept to whole microseconds (halves away from zero).
double roundedToMicroseconds(double seconds);

// Every `step`-th index from `first` below `count`.
QSet<int> everyNthIndex(qsizetype first, int step, qsizetype count);

// The differences between each beat and the one before it, in order.
QList<double> beatIntervals(const QList<double> &beats);

// The interval at index count / 2 of the sorted intervals longer than
// `lowerBound` (the upper of the two middle ones for an even count); empty when
// no interval is that long.
std::optional<double> medianBeatInterval(const QList<double> &beats, double lowerBound);

// The beat nearest `seconds`; of two equally near the earlier. -1 without beats.
qsizetype nearestBeatIndex(const QList<double> &beats, double seconds);

// The last beat at or before `seconds`, or 0 when `seconds` precedes every beat.
qsizetype lastBeatAtOrBefore(const QList<double> &beats, double seconds);

// A place in the beat map, bar and beat both counted from 1.
struct MusicalPosition {
    int bar = 1;
    int beat = 1;
    bool operator==(const MusicalPosition &) const = default;
};

// Where `seconds` lies: the bar is the number of bar starts at or before its
// beat, the beat counts from that bar's first beat. The beat may exceed the
// meter where a bar is longer. Empty without beats.
std::optional<MusicalPosition> musicalPosition(const QList<double> &beats, const QSet<int> &barStarts,
                                               double seconds);

// The time of the beat-th beat of the bar-th bar; empty unless both are at
// least 1, the beat is within the meter and that beat exists.
std::optional<double> timeFor(const QList<double> &beats, const QSet<int> &barStarts, int meterNumerator,
                              int bar, int beat);

// The tempo in quarter notes per minute of the beat interval in which `seconds`
// lies, for beats of note value `denominator`; intervals under 0.05 s count as
// 0.05 s. Empty on or after the last beat.
std::optional<double> localTempo(const QList<double> &beats, double seconds, int denominator);

// The seconds one beat of note value `denominator` lasts at `bpm` quarter notes
// per minute.
double beatStep(double bpm, int denominator);

// How far a set of beats may move together: each moving beat stays at least
// 0.01 s from a neighbour that stays, and within the trim range where its
// neighbour moves too or it has none. With `openEnd` the highest moving beat
// has no upper limit (a ripple drag). `moving` is a mask over `beats`.
struct ShiftLimits {
    double lower;
    double upper;
    // The requested shift capped at the upper limit, then raised to the lower.
    double limited(double shift) const;
};
ShiftLimits shiftLimits(const QList<double> &beats, const std::vector<bool> &moving, double trimStart,
                        double trimEnd, bool openEnd);

// Text entry of the counters: spaces and tabs trimmed at both ends, then the
// whole rest must be the number. Integers take an optional sign and decimal
// digits and must fit an int; decimals may have a fraction and an exponent
// and must be finite.
QString trimmedOfSpacesAndTabs(const QString &text);
std::optional<int> parseInteger(const QString &text);
std::optional<double> parseDecimal(const QString &text);

// Minutes, seconds and hundredths as "%02d:%02d:%02d", minutes unwrapped.
QString clockText(double seconds);

} // namespace beatmap
