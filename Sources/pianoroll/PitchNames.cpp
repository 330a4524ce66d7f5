/*
 * Splits a pitch number into a class from 0 to 11 and an octave, and builds key colours and note
 * names from the two. Both parts round downward, so they still agree for pitches below 0. The name
 * tables are function statics, built on first use and then kept, which lets the drum names be
 * handed out by reference.
 */
#include "pianoroll/PitchNames.h"

#include <array>

namespace pitchNames {

namespace {

int pitchClass(int pitch)
{
    // In C++ the remainder of a negative number is negative: -1 % 12 is -1, which the added 12
    // turns into 11. The second % brings 12 to 23 back into range.
    return ((pitch % 12) + 12) % 12;
}

// Integer division toward minus infinity, so that names stay right below 0.
int octave(int pitch)
{
    // For -1 the quotient is -12 / 12 = -1, so the octave is -2; plain division would give 0 and
    // octave -1.
    return (pitch >= 0 ? pitch / 12 : (pitch - 11) / 12) - 1;
}

} // namespace

bool isBlackKey(int pitch)
{
    switch (pitchClass(pitch)) {
    case 1: case 3: case 6: case 8: case 10:
        return true;
    default:
        return false;
    }
}

QString noteName(int pitch)
{
    static const std::array<QString, 12> classNames = {
        QStringLiteral("C"), QStringLiteral("C\u266F"), QStringLiteral("D"), QStringLiteral("D\u266F"),
        QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F\u266F"), QStringLiteral("G"),
        QStringLiteral("G\u266F"), QStringLiteral("A"), QStringLiteral("A\u266F"), QStringLiteral("B"),
    };
    return classNames[size_t(pitchClass(pitch))] + QString::number(octave(pitch));
}

const QMap<int, QString> &drumLaneNames()
{
    static const QMap<int, QString> names = {
        {35, QStringLiteral("Deep kick")},
        {36, QStringLiteral("Kick")},
        {37, QStringLiteral("Rim click")},
        {38, QStringLiteral("Snare")},
        {40, QStringLiteral("Rim-shot snare")},
        {41, QStringLiteral("Low floor tom")},
        {42, QStringLiteral("Closed hi-hat")},
        {43, QStringLiteral("High floor tom")},
        {44, QStringLiteral("Pedal / mid hi-hat")},
        {45, QStringLiteral("Low tom")},
        {46, QStringLiteral("Open hi-hat")},
        {47, QStringLiteral("Low-mid tom")},
        {48, QStringLiteral("High-mid tom")},
        {49, QStringLiteral("Crash 1")},
        {50, QStringLiteral("High tom")},
        {51, QStringLiteral("Ride")},
        {52, QStringLiteral("China")},
        {53, QStringLiteral("Ride bell")},
        {55, QStringLiteral("Splash")},
        {57, QStringLiteral("Crash 2")},
    };
    return names;
}

} // namespace pitchNames
