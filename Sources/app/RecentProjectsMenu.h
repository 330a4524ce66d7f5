#pragma once

#include <QStringList>
#include <functional>

#include <QVariant>

class QMenu;

// Refills the "Open Recent" submenu: one item per path (titled with its file
// name, the path as its data) that calls `open` with that data, then a separator
// and "Clear Menu"; with no path only a disabled "No Recent Transcriptions".
void fillRecentProjectsMenu(QMenu &menu, const QStringList &paths, const std::function<void(const QVariant &representedObject)> &open,
                            const std::function<void()> &clear);
