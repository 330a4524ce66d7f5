/*
 * Maps between the paths a project stores and paths on disk. Whether the project is a package
 * decides both the base folder and which stored paths are refused, so the resolving functions all
 * rest on isPackage(). The work is done on path text: nothing here tests that a file exists.
 */
#include "documents/ProjectPaths.h"

#include "documents/ProjectErrors.h"

#include <QDir>
#include <QFileInfo>

namespace ProjectPaths {

namespace {

QString cleaned(const QString &path)
{
    return QDir::cleanPath(path);
}

bool climbs(const QString &stored)
{
    // Compares whole components, so "a..b" passes while "Media/../x" counts as climbing, wherever
    // it would end.
    const QStringList components = stored.split(QLatin1Char('/'));
    return components.contains(QStringLiteral(".."));
}

QString appended(const QString &base, const QString &relative)
{
    return cleaned(base + QLatin1Char('/') + relative);
}

} // namespace

bool isPackage(const QString &projectPath)
{
    // Cleaning drops a trailing slash; without it "Song.scrlom/" would have an empty file name and
    // so no suffix.
    return QFileInfo(cleaned(projectPath)).suffix().toLower() == QLatin1String("scrlom");
}

QString jsonFilePath(const QString &projectPath)
{
    return isPackage(projectPath) ? appended(projectPath, QLatin1String(projectFileName)) : cleaned(projectPath);
}

QString baseDirectory(const QString &projectPath)
{
    if (isPackage(projectPath))
        return cleaned(QFileInfo(projectPath).absoluteFilePath());
    return QFileInfo(cleaned(projectPath)).absolutePath();
}

Resolved resolve(const QString &key, const QString &stored, const QString &projectPath)
{
    const bool absolute = stored.startsWith(QLatin1Char('/'));
    if (isPackage(projectPath) && (absolute || climbs(stored)))
        return ProjectErrors::pathOutsidePackageError(key, stored);
    if (absolute)
        return cleaned(stored);
    return appended(baseDirectory(projectPath), stored);
}

Resolved resolveStatePath(const QString &stored, const QString &projectPath)
{
    if (isPackage(projectPath) && climbs(stored))
        return ProjectErrors::pathOutsidePackageError(QStringLiteral("audio_unit_state_path"), stored);
    // A stored "/State.plist" makes a double slash after the base folder, which the cleaning in
    // appended() reduces to one.
    return appended(baseDirectory(projectPath), stored);
}

std::optional<QString> pathInside(const QString &absolutePath, const QString &directory)
{
    const QString file = cleaned(QFileInfo(absolutePath).absoluteFilePath());
    const QString folder = cleaned(QFileInfo(directory).absoluteFilePath());
    // The added slash keeps a sibling such as "/a/Song.scrlom2/x" from counting as inside
    // "/a/Song.scrlom".
    if (!file.startsWith(folder + QLatin1Char('/')))
        return std::nullopt;
    return file.mid(folder.size() + 1);
}

QString copyName(const QString &stem, const QString &originalPath, const QString &fallbackExtension)
{
    const QString extension = QFileInfo(originalPath).suffix().toLower();
    return stem + QLatin1Char('.') + (extension.isEmpty() ? fallbackExtension : extension);
}

} // namespace ProjectPaths
