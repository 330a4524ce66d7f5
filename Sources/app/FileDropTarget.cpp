#include "app/FileDropTarget.h"

#include "documents/OpenedFileRouting.h"

#include <QFileInfo>

namespace DroppedFiles {

std::optional<QUrl> fileToOpen(const QMimeData *data)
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
    const QString path = urls.first().toLocalFile();
    const OpenedFileKind kind = routeOpenedFile(path);
    // A project package is a folder; any other folder is no file to open.
    if (kind == OpenedFileKind::unsupported || (kind == OpenedFileKind::sourceMedia && QFileInfo(path).isDir()))
        return std::nullopt;
    return urls.first();
}

} // namespace DroppedFiles
