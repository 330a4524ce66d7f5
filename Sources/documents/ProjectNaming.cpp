/*
 * Builds package names and window titles from path text alone, so the paths need not exist on
 * disk.
 */
#include "documents/ProjectNaming.h"

#include <QFileInfo>

namespace ProjectNaming {

QString withPackageExtension(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("scrlom"))
        return path;
    return path + QStringLiteral(".scrlom");
}

QString windowTitle(const QString &projectPath)
{
    return QStringLiteral("Scoreloom — ") + QFileInfo(projectPath).completeBaseName();
}

QString suggestedPackageName(const QString &sourcePath)
{
    // Drops the last extension only: "Take.1.wav" gives "Take.1.scrlom".
    return QFileInfo(sourcePath).completeBaseName() + QStringLiteral(".scrlom");
}

} // namespace ProjectNaming
