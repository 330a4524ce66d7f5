#pragma once

#include <QJsonValue>
#include <QList>
#include <optional>

// Typed reads from loosely typed JSON values. A number is any JSON number;
// text that looks like a number and Booleans are not numbers.
namespace json {

inline bool isNumber(const QJsonValue &value) { return value.isDouble(); }

inline std::optional<double> number(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// The elements of an array whose every element is a number; absent when the
// value is not an array or any element is of another type.
std::optional<QList<double>> numberArray(const QJsonValue &value);

} // namespace json
