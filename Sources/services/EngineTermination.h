#pragma once

#include "model/ScoreloomError.h"

#include <QString>
#include <optional>

// How one engine process ended, gathered on the output thread once all of its
// output has been read.
struct EngineTermination {
    bool timedOut = false;      // stopped by the start-up watchdog
    bool stopRequested = false; // the client asked it to terminate (cancel or watchdog)
    bool endedBySignal = false;
    int exitCode = 0;           // the exit status, or the signal number when endedBySignal
    QString errorMessage;       // the tail of its standard error
    bool receivedTerminalEvent = false;

    bool operator==(const EngineTermination &) const = default;
};

// What the end of one attempt means for its job: a start-up retry, or the
// job's completion with an optional error.
struct EngineAttemptOutcome {
    bool retry = false;
    std::optional<ScoreloomError> error;

    bool operator==(const EngineAttemptOutcome &) const = default;
};

EngineAttemptOutcome outcomeOfAttempt(const EngineTermination &termination, int attempt);
