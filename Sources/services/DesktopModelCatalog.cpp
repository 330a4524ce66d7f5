/*
 * Parses the catalog body in two stages, first the document and its list, then each record through
 * DesktopModel::fromJSON, and gives the whole list or one decoding error.
 */
#include "services/DesktopModelCatalog.h"

#include "services/DesktopSiteClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

std::variant<DesktopModelCatalog, ScoreloomError> DesktopModelCatalog::decode(const QByteArray &json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return DesktopSiteClient::decodingError(parseError.errorString());
    // object() is empty for a document of another kind, so this lookup may come before the
    // isObject() test.
    const QJsonValue models = document.object().value(QLatin1String("models"));
    if (!document.isObject() || !models.isArray())
        return DesktopSiteClient::decodingError(QStringLiteral("the catalog has no \"models\" array"));
    DesktopModelCatalog catalog;
    for (const QJsonValue &record : models.toArray()) {
        std::optional<DesktopModel> model = DesktopModel::fromJSON(record);
        // Returning here drops the models already appended.
        if (!model)
            return DesktopSiteClient::decodingError(QStringLiteral("a catalog model lacks a required key"));
        catalog.models.append(*model);
    }
    return catalog;
}
