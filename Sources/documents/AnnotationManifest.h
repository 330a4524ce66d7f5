#pragma once

#include "model/ScoreloomError.h"
#include "services/SourceProfile.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// The review manifest: a JSON array of clip objects, read whole and written
// back whole. Keys the application does not use stay as they were.
namespace AnnotationManifest {

// The domain of every review error. Codes: 1 no clips, 2 unreadable file,
// 3 not JSON, 4 manifest not written, 5 corrected beats not written.
inline constexpr char errorDomain[] = "Scoreloom.Annotation";

// The manifest file for what the user chose: a folder stands for its
// "manifest.json".
QString manifestPath(const QString &chosen);

// The clips of the manifest at `path`: at least one, every one an object. A
// file that cannot be read or parsed gives the reason as the error's message.
std::variant<QList<QJsonObject>, ScoreloomError> read(const QString &path);

// The clips as an indented JSON array with sorted keys, replacing the file
// whole or not at all; the reason of a failure.
std::optional<ScoreloomError> write(const QString &path, const QList<QJsonObject> &clips);

// The converter model the first clip names in "source_profile" (default
// "drums"). The local melodic profiles review as "piano", and a name that is
// no profile as "drums".
SourceProfile reviewProfile(const QJsonObject &firstClip);

} // namespace AnnotationManifest
