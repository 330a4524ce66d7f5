#pragma once

#include <cmath>

namespace numeric {

// A strict weak order on doubles for sorting values that may hold NaN: numbers
// in ascending order, every NaN after them and equal to each other. A plain `<`
// is not a strict weak order once a NaN is present, which makes std::sort and
// std::stable_sort undefined.
inline bool lessWithNaNLast(double lhs, double rhs)
{
    if (std::isnan(lhs))
        return false;
    if (std::isnan(rhs))
        return true;
    return lhs < rhs;
}

// max(floor, value), except that a NaN value stays NaN, so that an invalid time
// is still refused later instead of turning silently into `floor`.
inline double atLeastKeepingNaN(double value, double floor)
{
    if (std::isnan(value))
        return value;
    return value < floor ? floor : value;
}

} // namespace numeric
