#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The recent-projects list kept in the settings: project paths, newest first,
// each at most once (compared as exact text), at most `capacity` of them.
namespace RecentProjects {

inline const QString settingsKey = QStringLiteral("recentTranscriptionProjects");
constexpr qsizetype capacity = 10;

// `paths` with `path` put first, its other entries dropped, cut to capacity.
QStringList remembered(QStringList paths, const QString &path);

QStringList read(const QSettings &settings);
void write(QSettings &settings, const QStringList &paths);
void clear(QSettings &settings);

} // namespace RecentProjects
