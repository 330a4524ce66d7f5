#pragma once

#include <QString>

// An error that crosses an interface: a domain such as "Scoreloom.Project",
// a code within it, and the sentence shown to the user.
struct ScoreloomError {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const ScoreloomError &) const = default;
};
