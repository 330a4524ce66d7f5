#pragma once

#include <QString>
#include <optional>

// The version the build was configured with: the project version and, when
// the build was given one, its build number.
struct ApplicationVersion {
    std::optional<QString> shortVersion;
    std::optional<QString> build;
};

ApplicationVersion configuredApplicationVersion();
