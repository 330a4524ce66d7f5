/*
 * Sorts an opened path into one of four kinds and words the refusal for the one kind that is
 * turned away. The extension decides first; whether the path is a folder, and then its media type,
 * matter just when the extension settles nothing. openedFileRefusal takes the resulting kind
 * together with the URL.
 */
#include "documents/OpenedFileRouting.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace {

bool isMediaType(const QMimeType &type)
{
    // MIDI is ruled out first because its own type name starts with "audio/" and would pass the
    // test below.
    if (type.name() == QLatin1String("audio/midi") || type.inherits(QStringLiteral("audio/midi")))
        return false;
    const auto isMediaName = [](const QString &name) {
        return name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/"));
    };
    if (isMediaName(type.name()))
        return true;
    for (const QString &ancestor : type.allAncestors()) {
        if (isMediaName(ancestor))
            return true;
    }
    return false;
}

} // namespace

OpenedFileKind routeOpenedFile(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("scrlom") || extension == QLatin1String("scoreloom"))
        return OpenedFileKind::project;
    if (extension == QLatin1String("mid") || extension == QLatin1String("midi"))
        return OpenedFileKind::midiFile;
    // A folder named x.scrlom has already left as a project, so this takes folders with other
    // extensions or none.
    if (QFileInfo(path).isDir())
        return OpenedFileKind::sourceMedia; // the import preparation explains a folder
    return isMediaType(QMimeDatabase().mimeTypeForFile(path)) ? OpenedFileKind::sourceMedia
                                                              : OpenedFileKind::unsupported;
}

std::optional<QString> openedFileRefusal(OpenedFileKind kind, const QUrl &url)
{
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    switch (kind) {
    case OpenedFileKind::unsupported:
        return name + QStringLiteral(" is not an audio or video file");
    case OpenedFileKind::project:
    case OpenedFileKind::midiFile:
    case OpenedFileKind::sourceMedia:
        break;
    }
    return std::nullopt;
}
