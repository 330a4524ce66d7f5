#pragma once

#include "model/AnalysisSnapshot.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// One event of a transcription job, as the local engine writes it on a line
// and as the cloud client reports it: progress, the result, or an error.
struct EngineEvent {
    enum class Kind { progress, result, error };

    Kind kind = Kind::progress;
    std::optional<double> value;    // progress: the percentage 0...100, when it is a number
    std::optional<QString> message; // progress: its text; error: the error's message; when text
    QJsonValue result;              // result: the payload as it came

    bool operator==(const EngineEvent &) const = default;

    // The event an engine line holds; empty for a line of another kind, which
    // is no event.
    static std::optional<EngineEvent> fromLine(const QJsonObject &line);
    static EngineEvent progress(double value, const QString &message);

    bool isTerminal() const { return kind != Kind::progress; }
    // The analysis a result carries; empty when it is incomplete.
    std::optional<AnalysisSnapshot> analysisSnapshot() const;
    // A text field of a result's payload, such as "output_path".
    std::optional<QString> resultText(QLatin1String key) const;
};
