/*
 * Turns one parsed engine line into a typed event and reads typed values back out of a result. A
 * text field that is absent or of another type leaves its optional empty; only an unrecognised
 * "event" value rejects the line.
 */
#include "services/EngineEvent.h"

#include "model/JSONReading.h"

namespace {

std::optional<QString> text(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<EngineEvent> EngineEvent::fromLine(const QJsonObject &line)
{
    const QJsonValue kind = line.value(QLatin1String("event"));
    EngineEvent event;
    if (kind == QLatin1String("progress")) {
        event.kind = Kind::progress;
        event.value = json::number(line.value(QLatin1String("value")));
        event.message = text(line.value(QLatin1String("message")));
    } else if (kind == QLatin1String("result")) {
        event.kind = Kind::result;
        event.result = line.value(QLatin1String("result"));
    } else if (kind == QLatin1String("error")) {
        event.kind = Kind::error;
        // toObject() gives an empty object when "error" is absent or not an object, so the event
        // stays terminal but has no message.
        event.message = text(line.value(QLatin1String("error")).toObject().value(QLatin1String("message")));
    } else {
        return std::nullopt;
    }
    return event;
}

EngineEvent EngineEvent::progress(double value, const QString &message)
{
    return {Kind::progress, value, message, {}};
}

std::optional<AnalysisSnapshot> EngineEvent::analysisSnapshot() const
{
    if (kind != Kind::result || !result.isObject())
        return std::nullopt;
    return AnalysisSnapshot::fromEventResult(result.toObject());
}

std::optional<QString> EngineEvent::resultText(QLatin1String key) const
{
    if (kind != Kind::result)
        return std::nullopt;
    // A payload that is not an object reads as an empty one, so the key counts as absent.
    return text(result.toObject().value(key));
}
