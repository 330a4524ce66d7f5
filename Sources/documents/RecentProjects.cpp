#include "documents/RecentProjects.h"

#include <QSettings>

namespace RecentProjects {

QStringList remembered(QStringList paths, const QString &path)
{
    paths.removeAll(path);
    paths.prepend(path);
    if (paths.size() > capacity)
        paths.resize(capacity);
    return paths;
}

QStringList read(const QSettings &settings)
{
    // A one-entry list can come back from the settings file as plain text;
    // toStringList turns that into a list of one.
    return settings.value(settingsKey).toStringList();
}

void write(QSettings &settings, const QStringList &paths)
{
    settings.setValue(settingsKey, paths);
}

void clear(QSettings &settings)
{
    settings.remove(settingsKey);
}

} // namespace RecentProjects
