#pragma once

#include "model/ScoreloomError.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The corrected beats file of an approved clip: the clip's rhythm object
// reduced to the five keys the review writes ("beat_times",
// "downbeat_indices", "downbeat_times", "meter_numerator",
// "meter_denominator").
namespace AnnotationBeatsFile {

QJsonObject contents(const QJsonObject &rhythmAnnotation);

// contents(...) indented with sorted keys, replacing the file whole or not
// at all; the reason of a failure.
std::optional<ScoreloomError> write(const QString &path, const QJsonObject &rhythmAnnotation);

} // namespace AnnotationBeatsFile
