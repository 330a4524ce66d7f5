/*
 * Takes one snapshot of a path's state.
 */
#include "documents/SourceFileProbe.h"

#include <QFileInfo>

SourceFileState probeSourceFile(const QString &path)
{
    const QFileInfo info(path);
    // The defaults make isReady() false for a missing path.
    if (!info.exists())
        return {};
    return {true, info.isDir(), info.isReadable(), info.isDir() ? 0 : info.size()};
}
