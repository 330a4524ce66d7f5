#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

// One converter model of the published catalog. Its identifier is the raw value
// of the source profile that the model stands for.
struct DesktopModel {
    QString id;
    QString name;
    QString version; // may be empty
    bool beta = false;

    // Every one of "id", "name", "version" (strings) and "beta" (a Boolean) is
    // required; other keys are ignored.
    static std::optional<DesktopModel> fromJSON(const QJsonValue &value);

    bool operator==(const DesktopModel &) const = default;
};
