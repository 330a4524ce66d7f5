/*
 * Reads the developer key from the application's default settings and compares a typed entry with
 * it, case included.
 */
#include "training/DeveloperKeyLock.h"

#include <QSettings>

std::optional<QString> configuredDeveloperKey()
{
    const QString key = QSettings().value(QLatin1String(trainingDeveloperKeySetting)).toString();
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

bool developerKeyUnlocks(const std::optional<QString> &configured, const QString &typed)
{
    // `configured` must be tested before it is dereferenced; the emptiness tests keep an empty
    // stored key from matching an empty entry.
    return configured && !configured->isEmpty() && !typed.isEmpty() && typed == *configured;
}
