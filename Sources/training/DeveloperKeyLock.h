#pragma once

#include <QString>
#include <optional>

// The settings key that holds the developer key of the training tools. The
// installation supplies it (for example in the system-wide settings file);
// the program never writes it.
inline constexpr char trainingDeveloperKeySetting[] = "trainingDeveloperKey";

// The configured developer key; none when the setting is absent or empty.
std::optional<QString> configuredDeveloperKey();

// Whether `typed` opens the lock: only an exact match of a configured,
// non-empty key. Nothing is trimmed or folded, so without a key nothing
// unlocks, and an empty entry never does.
bool developerKeyUnlocks(const std::optional<QString> &configured, const QString &typed);
