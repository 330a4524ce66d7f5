/*
 * Translates a stored profile value into the converter profile to open with, and names the model
 * that goes with a profile. A stored "voice", for example, opens as piano, whose model is
 * "generic-midi-translator".
 */
#include "documents/ProjectProfiles.h"

namespace ProjectProfiles {

SourceProfile openedProfile(const QString &storedRawValue)
{
    using Kind = SourceProfile::Kind;
    const std::optional<SourceProfile> profile = SourceProfile::fromRawValue(storedRawValue);
    // An unknown value still yields a profile, so it does not stop the project from opening.
    if (!profile)
        return Kind::pianoAI;
    switch (profile->kind()) {
    case Kind::automatic:
    case Kind::guitar:
    case Kind::bass:
    case Kind::voice:
        return Kind::piano;
    default:
        return *profile;
    }
}

std::optional<QString> instrumentModelIdentifier(const SourceProfile &profile)
{
    using Kind = SourceProfile::Kind;
    switch (profile.kind()) {
    case Kind::pianoAI:
        return QStringLiteral("scoreloom-piano-v1.3.3");
    case Kind::pianoAI132:
        return QStringLiteral("scoreloom-piano-v1.3.2");
    case Kind::drums:
        return QStringLiteral("scoreloom-drums-v1.1");
    case Kind::guitarPicked:
        return QStringLiteral("scoreloom-guitar-v0.1.0-picked");
    case Kind::guitarStrummed:
        return QStringLiteral("scoreloom-guitar-v0.1.0-strummed");
    case Kind::piano:
        return QStringLiteral("generic-midi-translator");
    // Automatic, guitar, bass and voice end here; a profile that came through openedProfile() is
    // none of these four.
    default:
        return std::nullopt;
    }
}

} // namespace ProjectProfiles
