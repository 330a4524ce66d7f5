#pragma once

#include <QtGlobal>
#include <cmath>
#include <limits>

// Conversions from untrusted floating-point values to integers and bounded
// ranges. A plain cast of an out-of-range double to an integer is undefined,
// so every such conversion in the program goes through these.
namespace numeric {

// The integer part of `value` (toward zero), saturated to the 64-bit range.
// A value that is not a number gives 0.
inline qint64 saturatingTruncate(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double upper = 9223372036854775807.0; // rounds to 2^63
    if (value >= upper)
        return std::numeric_limits<qint64>::max();
    if (value <= -upper)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// The integer part of `value`, saturated to the range of int.
inline int saturatingTruncateInt(double value)
{
    const qint64 wide = saturatingTruncate(value);
    if (wide > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (wide < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(wide);
}

// Rounds to the nearest integer, halves away from zero, then clamps to [lo, hi].
// A value that is not a number gives lo.
inline qint64 roundClamped(double value, qint64 lo, qint64 hi)
{
    if (std::isnan(value))
        return lo;
    const qint64 rounded = saturatingTruncate(std::round(value));
    return rounded < lo ? lo : (rounded > hi ? hi : rounded);
}

// Limits `value` to at most `upper`, then to at least `lower`: where the bounds
// conflict the lower one wins, and a value that is not a number becomes `lower`.
inline double limitBetween(double value, double lower, double upper)
{
    if (std::isnan(value))
        return lower;
    if (value > upper)
        value = upper;
    if (value < lower)
        value = lower;
    return value;
}

} // namespace numeric
