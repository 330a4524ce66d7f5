/*
 * Turns the paths a manifest holds into usable ones and derives the names of the approved files
 * from the audio's name.
 */
#include "documents/AnnotationPaths.h"

#include <QDir>
#include <QFileInfo>

namespace AnnotationPaths {

QString resolved(const QString &path, const QString &manifestFolder)
{
    return QDir::cleanPath(QDir(manifestFolder).absoluteFilePath(path));
}

std::optional<QString> audio(const QJsonObject &clip)
{
    const QJsonValue value = clip.value(QLatin1String("audio"));
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

Outputs outputs(const QString &audioPath)
{
    const QString extension = QFileInfo(audioPath).suffix();
    // The extra 1 drops the dot: "a/take.v2.wav" loses four characters and gives
    // "a/take.v2.corrected.mid".
    const QString base = extension.isEmpty() ? audioPath : audioPath.chopped(extension.size() + 1);
    return {base + QStringLiteral(".corrected.mid"), base + QStringLiteral(".corrected.beats.json")};
}

} // namespace AnnotationPaths
