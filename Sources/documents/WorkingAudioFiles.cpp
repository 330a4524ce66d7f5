/*
 * Selects the working audio and deletes derived files from disk as they are dropped; sourceURL is
 * only read.
 */
#include "documents/WorkingAudioFiles.h"

#include <QFile>

QUrl WorkingAudioFiles::effectiveSourceURL() const
{
    if (!normalizedSourceURL.isEmpty())
        return normalizedSourceURL;
    if (!editedSourceURL.isEmpty())
        return editedSourceURL;
    return sourceURL;
}

void WorkingAudioFiles::removeNormalizedSource()
{
    if (!normalizedSourceURL.isEmpty())
        QFile::remove(normalizedSourceURL.toLocalFile());
    normalizedSourceURL.clear();
}

void WorkingAudioFiles::removeEditedSource(const QUrl &keep)
{
    // Skips deletion when `keep` is the current file; an empty `keep` deletes it and clears the
    // field.
    if (!editedSourceURL.isEmpty() && editedSourceURL != keep)
        QFile::remove(editedSourceURL.toLocalFile());
    editedSourceURL = keep;
}
