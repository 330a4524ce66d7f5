/*
 * Turns the version texts fixed at build time into optionals, so an empty text reads as no value.
 */
#include "app/ApplicationVersion.h"

namespace {

std::optional<QString> nonEmpty(const char *text)
{
    const QString value = QString::fromUtf8(text);
    return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

} // namespace

ApplicationVersion configuredApplicationVersion()
{
    return {nonEmpty(SCORELOOM_VERSION), nonEmpty(SCORELOOM_BUILD_NUMBER)};
}
