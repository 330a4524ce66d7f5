#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// The requests of the engine's four operations. Each carries the envelope:
// "protocol_version" "1.0", a new upper-case "request_id", the "operation"
// and the source's absolute plain path.
namespace EngineRequest {

QJsonObject analyze(const QString &sourcePath, bool detectBeats);
QJsonObject normalize(const QString &sourcePath, const QString &outputPath);
QJsonObject preview(const QString &sourcePath, double trimStart, double trimEnd);
QJsonObject renderAudio(const QString &sourcePath, const QString &outputPath, double trimStart,
                        std::optional<double> trimEnd);

} // namespace EngineRequest
