/*
 * Climbs from each start directory in turn and returns the first folder that holds both the
 * interpreter and the required entry, or nothing.
 */
#include "services/CheckoutSearch.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int directoriesPerStart = 10;

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<QString> findCheckoutRoot(const QStringList &startDirectories, const QString &requiredEntry)
{
    for (const QString &start : startDirectories) {
        // QDir would take an empty path as the current directory.
        if (start.isEmpty())
            continue;
        // An absolute path without ".." parts lets cdUp climb through the real parents.
        QDir directory(QDir::cleanPath(QDir(start).absolutePath()));
        // The start directory itself uses up the first of the ten tries.
        for (int tried = 0; tried < directoriesPerStart; ++tried) {
            const QString path = directory.path();
            if (isExecutableFile(directory.filePath(checkoutInterpreter))
                && QFileInfo::exists(directory.filePath(requiredEntry)))
                return path;
            if (directory.isRoot() || !directory.cdUp())
                break;
        }
    }
    return std::nullopt;
}
