#pragma once

#include "services/SourceProfile.h"

#include <QString>
#include <optional>

namespace ProjectProfiles {

// The converter profile a stored "source_profile" opens with: "automatic",
// "guitar", "bass" and "voice" open as "piano"; a value that names no profile
// opens as "piano_ai".
SourceProfile openedProfile(const QString &storedRawValue);

// The "instrument_model" written for a profile; none for the profiles
// without a fixed model.
std::optional<QString> instrumentModelIdentifier(const SourceProfile &profile);

} // namespace ProjectProfiles
