#pragma once

#include <QString>

// Orders names as a file browser does: by the user's locale, ignoring letter
// case, and comparing runs of digits by their value ("Set 2" before "Set 10").
// Negative when `a` comes first, 0 when the two rank the same.
int localizedStandardCompare(const QString &a, const QString &b);
