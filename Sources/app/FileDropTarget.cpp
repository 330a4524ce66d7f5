#include "app/FileDropTarget.h"

#include <QMimeDatabase>

namespace DroppedFiles {

namespace {

bool isRecordingType(const QMimeType &type)
{
    const QString name = type.name();
    if (name == QLatin1String("audio/midi") || type.inherits(QStringLiteral("audio/midi")))
        return false;
    return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
}

} // namespace

bool isAudioOrVideoFile(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (isRecordingType(type))
        return true;
    for (const QString &ancestor : type.allAncestors()) {
        if (isRecordingType(QMimeDatabase().mimeTypeForName(ancestor)))
            return true;
    }
    return false;
}

std::optional<QUrl> mediaFileToImport(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return std::nullopt;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return std::nullopt;
    }
    if (!isAudioOrVideoFile(urls.first().toLocalFile()))
        return std::nullopt;
    return urls.first();
}

} // namespace DroppedFiles
