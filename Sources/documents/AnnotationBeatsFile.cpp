/*
 * Picks the beat and meter keys out of a clip's rhythm annotation and writes them to a JSON file
 * of their own.
 */
#include "documents/AnnotationBeatsFile.h"

#include "documents/AnnotationManifest.h"
#include "documents/ProjectSaveFile.h"

#include <QJsonDocument>

namespace AnnotationBeatsFile {

QJsonObject contents(const QJsonObject &rhythmAnnotation)
{
    QJsonObject kept;
    for (const char *key : {"beat_times", "downbeat_indices", "downbeat_times", "meter_numerator", "meter_denominator"}) {
        const QString name = QString::fromLatin1(key);
        // A key that is missing stays missing, while one that holds null is copied as null.
        if (rhythmAnnotation.contains(name))
            kept.insert(name, rhythmAnnotation.value(name));
    }
    return kept;
}

std::optional<ScoreloomError> write(const QString &path, const QJsonObject &rhythmAnnotation)
{
    const QByteArray bytes = QJsonDocument(contents(rhythmAnnotation)).toJson(QJsonDocument::Indented);
    // A value here is the reason of a failure; success gives none.
    if (const auto reason = writeFileAtomically(path, bytes))
        return ScoreloomError{QString::fromLatin1(AnnotationManifest::errorDomain), 5, *reason};
    return std::nullopt;
}

} // namespace AnnotationBeatsFile
