#pragma once

#include "model/ScoreloomError.h"
#include "services/DesktopModel.h"

#include <QByteArray>
#include <QList>
#include <variant>

// The published model catalog "model-catalog.json": an object whose required key
// "models" lists the models in the catalog's order. One malformed record fails
// the whole document.
struct DesktopModelCatalog {
    QList<DesktopModel> models;

    static std::variant<DesktopModelCatalog, ScoreloomError> decode(const QByteArray &json);

    bool operator==(const DesktopModelCatalog &) const = default;
};
