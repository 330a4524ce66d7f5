#pragma once

#include "documents/ProjectModel.h"
#include "model/ScoreloomError.h"

#include <QByteArrayView>
#include <variant>

namespace ProjectJSONReader {

using Outcome = std::variant<TranscriptionProject, ScoreloomError>;

// Reads a project object. Text that is not JSON gives error 4, anything but an
// object whose "format" is "Scoreloom Project" or "Scoreloom Transcription"
// error 1. Every other key follows its default when it is missing or of the
// wrong type; entries without their required numbers are skipped. Values are
// checked as they are read: the beats are sorted and made distinct (bar starts
// follow their beats, and those that index no beat are dropped); a meter
// numerator below 1 or a denominator that is not a power of two becomes 4; a
// tempo entry without a positive tempo, or a meter entry with such a meter,
// is skipped. Integers keep the integer part of the number, saturated.
Outcome read(QByteArrayView text);

} // namespace ProjectJSONReader
