#include "app/SCORELOOMAppDelegate.h"

#include <QFile>

QUrl SCORELOOMAppDelegate::effectiveSourceURL() const
{
    if (!normalizedSourceURL.isEmpty())
        return normalizedSourceURL;
    if (!editedSourceURL.isEmpty())
        return editedSourceURL;
    return sourceURL;
}

// A temporary file that cannot be deleted is left behind; nothing depends on it.
void SCORELOOMAppDelegate::removeNormalizedSource()
{
    if (!normalizedSourceURL.isEmpty())
        QFile::remove(normalizedSourceURL.toLocalFile());
    normalizedSourceURL.clear();
}

void SCORELOOMAppDelegate::removeEditedSource(const QUrl &except)
{
    if (!editedSourceURL.isEmpty() && editedSourceURL != except)
        QFile::remove(editedSourceURL.toLocalFile());
    editedSourceURL = except;
    // Without a trimmed file the working audio starts where the source does.
    if (except.isEmpty())
        effectiveSourceOffset = 0;
}
