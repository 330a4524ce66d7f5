/*
 * Turns one JSON value into a model record, testing the type of each required key before
 * converting any, so that a caller gets a complete record or nothing.
 */
#include "services/DesktopModel.h"

#include <QJsonObject>

std::optional<DesktopModel> DesktopModel::fromJSON(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue beta = object.value(QLatin1String("beta"));
    // A missing key reads as undefined and fails its type test just as a wrong type does.
    if (!id.isString() || !name.isString() || !version.isString() || !beta.isBool())
        return std::nullopt;
    return DesktopModel{id.toString(), name.toString(), version.toString(), beta.toBool()};
}
