/*
 * Builds the list while checking each element and abandons it at the first non-number; an empty
 * array yields a present but empty list.
 */
#include "model/JSONReading.h"

#include <QJsonArray>

namespace json {

std::optional<QList<double>> numberArray(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    QList<double> numbers;
    numbers.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isDouble())
            return std::nullopt;
        numbers.append(element.toDouble());
    }
    return numbers;
}

} // namespace json
