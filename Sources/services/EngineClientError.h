#pragma once

#include "model/ScoreloomError.h"

#include <QString>

// The engine client's own failures, each with a fixed message. `cloud` carries
// its message, worded by the cloud client or the account client.
struct EngineClientError {
    enum class Kind { cloud, projectNotFound, invalidEvent, startupTimeout };

    Kind kind = Kind::invalidEvent;
    QString cloudText;

    static EngineClientError cloud(const QString &text) { return {Kind::cloud, text}; }
    static EngineClientError projectNotFound() { return {Kind::projectNotFound, {}}; }
    static EngineClientError invalidEvent() { return {Kind::invalidEvent, {}}; }
    static EngineClientError startupTimeout() { return {Kind::startupTimeout, {}}; }

    bool operator==(const EngineClientError &) const = default;

    QString localizedDescription() const;

    // The error as it crosses the client's interface: domain "Scoreloom.EngineClient",
    // code = the case's position (0 for cloud ... 3 for startupTimeout).
    ScoreloomError toError() const;
};

// The domain of failed engine runs; the code is the engine's exit status.
inline const QString engineErrorDomain = QStringLiteral("SCORELOOM.Engine");
