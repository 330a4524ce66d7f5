/*
 * Decodes, sorts and slices bend curves held as step functions. Decoding and slicing both go
 * through sortedByPosition, whose stable order matters when points share a position: the last of
 * them in the input is the one in force. A slice always carries the value at its left edge as a
 * point at 0.
 */
#include "model/PitchBendPoint.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

QList<PitchBendPoint> PitchBendPoint::sortedByPosition(QList<PitchBendPoint> points)
{
    std::stable_sort(points.begin(), points.end(),
                     [](const PitchBendPoint &l, const PitchBendPoint &r) { return l.position < r.position; });
    return points;
}

QList<PitchBendPoint> PitchBendPoint::decode(const QJsonValue &value)
{
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return {};
    }
    QList<PitchBendPoint> points;
    points.reserve(array.size());
    for (const QJsonValue &element : array) {
        const QJsonObject map = element.toObject();
        const QJsonValue position = map.value(QLatin1String("position"));
        const QJsonValue semitones = map.value(QLatin1String("semitones"));
        if (!position.isDouble() || !semitones.isDouble())
            continue;
        const PitchBendPoint point{position.toDouble(), semitones.toDouble()};
        if (!std::isfinite(point.position) || !std::isfinite(point.semitones))
            continue;
        if (point.position < 0 || point.position > 1)
            continue;
        points.append(point);
    }
    return sortedByPosition(std::move(points));
}

QList<PitchBendPoint> PitchBendPoint::slice(const QList<PitchBendPoint> &points, double a, double b)
{
    // Written as a negation so that a bound that is not a number also gives an empty curve.
    if (points.isEmpty() || !(a < b))
        return {};
    const QList<PitchBendPoint> sorted = sortedByPosition(points);
    double valueAtStart = 0;
    for (const PitchBendPoint &point : sorted) {
        if (point.position <= a)
            valueAtStart = point.semitones;
    }
    QList<PitchBendPoint> result{{0, valueAtStart}};
    for (const PitchBendPoint &point : sorted) {
        // Points at a are already covered by the first value. Cutting 0.25 to 0.75 from points at
        // 0.1 and 0.5 gives points at 0 and 0.5.
        if (point.position > a && point.position < b)
            result.append({(point.position - a) / (b - a), point.semitones});
    }
    return result;
}
