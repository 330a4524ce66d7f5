#pragma once

#include <QMap>
#include <QString>

namespace pitchNames {

// True for the black keys: pitch classes 1, 3, 6, 8 and 10.
bool isBlackKey(int pitch);

// The pitch's name with its octave, C4 for 60, C-1 for 0 and G9 for 127.
QString noteName(int pitch);

// Names of the drum rows by pitch (35...57 without 39, 54 and 56).
const QMap<int, QString> &drumLaneNames();

} // namespace pitchNames
