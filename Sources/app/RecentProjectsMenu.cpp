#include "app/RecentProjectsMenu.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

void fillRecentProjectsMenu(QMenu &menu, const QStringList &paths, const std::function<void(const QVariant &representedObject)> &open,
                            const std::function<void()> &clear)
{
    // The items' actions run on a later turn: each rebuilds the menu, which
    // deletes the item that was triggered; they keep the item's data.
    menu.clear();
    for (const QString &path : paths) {
        QAction *item = menu.addAction(QFileInfo(path).fileName());
        item->setData(path);
        QObject::connect(item, &QAction::triggered, &menu, [open, data = item->data()] { open(data); },
                         Qt::QueuedConnection);
    }
    if (paths.isEmpty()) {
        menu.addAction(QStringLiteral("No Recent Transcriptions"))->setEnabled(false);
        return;
    }
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("Clear Menu")), &QAction::triggered, &menu, [clear] { clear(); },
                     Qt::QueuedConnection);
}
