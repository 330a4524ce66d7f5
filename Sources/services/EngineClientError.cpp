/*
 * Gives each kind of failure its message and packs both into the ScoreloomError callers receive;
 * only the cloud kind brings its own text.
 */
#include "services/EngineClientError.h"

QString EngineClientError::localizedDescription() const
{
    switch (kind) {
    case Kind::cloud:
        return cloudText;
    case Kind::projectNotFound:
        return QStringLiteral("Could not locate the Scoreloom transcription engine.");
    case Kind::invalidEvent:
        return QStringLiteral("The transcription engine returned an invalid response.");
    case Kind::startupTimeout:
        return QStringLiteral("The transcription engine could not start. Please try the analysis again.");
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

ScoreloomError EngineClientError::toError() const
{
    return {QStringLiteral("Scoreloom.EngineClient"), static_cast<int>(kind), localizedDescription()};
}
