#include "services/EngineTermination.h"

#include "services/EngineClientError.h"

EngineAttemptOutcome outcomeOfAttempt(const EngineTermination &termination, int attempt)
{
    if (termination.timedOut && attempt == 0)
        return {true, std::nullopt};
    if (termination.timedOut)
        return {false, EngineClientError::startupTimeout().toError()};
    if (termination.endedBySignal && termination.stopRequested)
        return {};
    if (termination.endedBySignal) {
        // A crash or a kill from outside: no exit status exists, so the code is
        // the negated signal number, which no exit status can equal.
        return {false, ScoreloomError{engineErrorDomain, -termination.exitCode,
                                      QStringLiteral("The transcription engine stopped unexpectedly (signal %1).")
                                          .arg(termination.exitCode)}};
    }
    if (termination.exitCode != 0) {
        const QString message = termination.errorMessage.isEmpty() ? QStringLiteral("Analysis failed.")
                                                                   : termination.errorMessage;
        return {false, ScoreloomError{engineErrorDomain, termination.exitCode, message}};
    }
    if (termination.receivedTerminalEvent)
        return {};
    return {false, EngineClientError::invalidEvent().toError()};
}
