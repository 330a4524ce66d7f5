#pragma once

#include <QString>
#include <optional>

// Strict readings of the values typed into the note dialogs. The whole text
// must match: no spaces, no exponent, no "inf" or "nan".

// A decimal number greater than 0: an optional sign, then digits with an
// optional fraction ("0.250", "2", ".5", "+1.5"). Absent for anything else,
// including a value too large to be finite.
std::optional<double> parsePositiveDecimal(const QString &text);

// A whole decimal number, an optional + or - sign and digits only, within
// lower...upper. Absent for anything else.
std::optional<int> parseWholeNumber(const QString &text, int lower, int upper);
