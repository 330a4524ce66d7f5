/*
 * Builds the JSON objects that ask the engine for work. Each builder starts from envelope(), which
 * fills the shared fields, and adds the keys of its own operation. Paths and trim values go in as
 * given, without any check.
 */
#include "services/EngineRequest.h"

#include "model/UUIDText.h"

namespace {

// The id is made on each call, so building the same request twice gives two different ids.
QJsonObject envelope(const QString &operation, const QString &sourcePath)
{
    return {
        {QStringLiteral("protocol_version"), QStringLiteral("1.0")},
        {QStringLiteral("request_id"), newUUIDString()},
        {QStringLiteral("operation"), operation},
        {QStringLiteral("source_path"), sourcePath},
    };
}

} // namespace

namespace EngineRequest {

QJsonObject analyze(const QString &sourcePath, bool detectBeats)
{
    QJsonObject request = envelope(QStringLiteral("analyze"), sourcePath);
    request.insert(QStringLiteral("source_profile"), QStringLiteral("piano"));
    request.insert(QStringLiteral("detect_beats"), detectBeats);
    return request;
}

QJsonObject normalize(const QString &sourcePath, const QString &outputPath)
{
    QJsonObject request = envelope(QStringLiteral("normalize"), sourcePath);
    request.insert(QStringLiteral("output_path"), outputPath);
    return request;
}

QJsonObject preview(const QString &sourcePath, double trimStart, double trimEnd)
{
    QJsonObject request = envelope(QStringLiteral("preview"), sourcePath);
    request.insert(QStringLiteral("source_profile"), QStringLiteral("piano"));
    // The trim bounds sit inside "options" here, while renderAudio() puts them at the top level,
    // so a change to one layout does not carry over to the other.
    request.insert(QStringLiteral("options"), QJsonObject{
                                                  {QStringLiteral("trim_start"), trimStart},
                                                  {QStringLiteral("trim_end"), trimEnd},
                                              });
    return request;
}

QJsonObject renderAudio(const QString &sourcePath, const QString &outputPath, double trimStart,
                        std::optional<double> trimEnd)
{
    QJsonObject request = envelope(QStringLiteral("render_audio"), sourcePath);
    request.insert(QStringLiteral("output_path"), outputPath);
    request.insert(QStringLiteral("trim_start"), trimStart);
    // Without an end the key is left out rather than sent as null. The test is for presence, so an
    // end of 0 is still sent.
    if (trimEnd)
        request.insert(QStringLiteral("trim_end"), *trimEnd);
    return request;
}

} // namespace EngineRequest
