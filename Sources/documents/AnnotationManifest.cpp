/*
 * Reads a review manifest into a list of clip objects and writes such a list back as JSON, with a
 * helper that picks the converter profile from a clip. manifestPath turns the user's choice into
 * the path that read and write take. Both report trouble as a ScoreloomError built by the local
 * error function, so one domain covers them while the code tells the cases apart.
 */
#include "documents/AnnotationManifest.h"

#include "documents/ProjectSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace AnnotationManifest {

namespace {

ScoreloomError error(int code, const QString &message)
{
    return {QString::fromLatin1(errorDomain), code, message};
}

} // namespace

QString manifestPath(const QString &chosen)
{
    if (QFileInfo(chosen).isDir())
        return QDir(chosen).filePath(QStringLiteral("manifest.json"));
    return chosen;
}

std::variant<QList<QJsonObject>, ScoreloomError> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return error(2, file.errorString());
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return error(3, parseError.errorString());

    // One error serves three cases: a root that is not an array, an empty array, and an entry that
    // is not an object. A single bad entry rejects the whole file, so [{}, 3] fails although its
    // first clip is fine.
    const ScoreloomError noClips = error(1, QStringLiteral("The review manifest contains no clips."));
    if (!document.isArray() || document.array().isEmpty())
        return noClips;
    QList<QJsonObject> clips;
    for (const QJsonValue &clip : document.array()) {
        if (!clip.isObject())
            return noClips;
        clips.append(clip.toObject());
    }
    return clips;
}

std::optional<ScoreloomError> write(const QString &path, const QList<QJsonObject> &clips)
{
    QJsonArray array;
    for (const QJsonObject &clip : clips)
        array.append(clip);
    if (const auto reason = writeFileAtomically(path, QJsonDocument(array).toJson(QJsonDocument::Indented)))
        return error(4, *reason);
    return std::nullopt;
}

SourceProfile reviewProfile(const QJsonObject &firstClip)
{
    const QJsonValue named = firstClip.value(QLatin1String("source_profile"));
    const QString rawValue = named.isString() ? named.toString() : QStringLiteral("drums");
    const std::optional<SourceProfile> profile = SourceProfile::fromRawValue(rawValue);
    if (!profile)
        return SourceProfile::Kind::drums;
    // A missing name has already become "drums" and an unknown one has returned, so only real
    // profiles arrive here. "guitar" would give piano, while a kind not listed passes through
    // unchanged.
    switch (profile->kind()) {
    case SourceProfile::Kind::automatic:
    case SourceProfile::Kind::guitar:
    case SourceProfile::Kind::bass:
    case SourceProfile::Kind::voice:
        return SourceProfile::Kind::piano;
    default:
        return *profile;
    }
}

} // namespace AnnotationManifest
