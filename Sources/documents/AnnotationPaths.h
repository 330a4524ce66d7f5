#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Where a review clip's files are. Paths in a manifest are kept as they are
// written; a relative one means a place inside the manifest's folder.
namespace AnnotationPaths {

// `path` as a file-system path: relative paths are taken from `manifestFolder`.
QString resolved(const QString &path, const QString &manifestFolder);

// The clip's "audio" path as the manifest writes it; none when the clip has
// no non-empty "audio" string.
std::optional<QString> audio(const QJsonObject &clip);

// The approved outputs of a clip whose audio is `audioPath`: its last
// extension replaced by "corrected.mid" and "corrected.beats.json" (appended
// when it has none), in the same form (relative or absolute) as `audioPath`.
struct Outputs {
    QString midi;
    QString beats;
    bool operator==(const Outputs &) const = default;
};
Outputs outputs(const QString &audioPath);

} // namespace AnnotationPaths
