#include "app/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

MenuBuilder::MenuBuilder(QObject *parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

MenuBuilder::~MenuBuilder()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

QMenuBar *MenuBuilder::build(const QList<MenuSpec> &menus)
{
    auto *menuBar = new QMenuBar;
    for (const MenuSpec &spec : menus) {
        QMenu *menu = menuBar->addMenu(spec.title);
        watch(*menu);
        addItems(*menu, spec.items);
    }
    menuBar_ = menuBar;
    validate();
    return menuBar;
}

void MenuBuilder::addItems(QMenu &menu, const QList<MenuItemSpec> &items)
{
    for (const MenuItemSpec &spec : items)
        addItem(menu, spec);
}

void MenuBuilder::addItem(QMenu &menu, const MenuItemSpec &spec)
{
    switch (spec.kind) {
    case MenuItemSpec::Kind::separator:
        menu.addSeparator();
        return;
    case MenuItemSpec::Kind::submenu: {
        QMenu *submenu = spec.existingMenu;
        if (submenu) {
            menu.addMenu(submenu);
        } else {
            submenu = menu.addMenu(spec.title);
            addItems(*submenu, spec.children);
        }
        watch(*submenu);
        if (spec.storeMenu)
            *spec.storeMenu = submenu;
        return;
    }
    case MenuItemSpec::Kind::item:
        break;
    }

    auto *action = menu.addAction(spec.title);
    action->setObjectName(spec.action);
    action->setShortcut(spec.shortcut);
    // The menu bar's items keep their places on every platform.
    action->setMenuRole(QAction::NoRole);
    if (spec.tag)
        action->setData(*spec.tag);
    if (spec.checkable || spec.checked) {
        action->setCheckable(true);
        action->setChecked(spec.initiallyChecked);
    }
    if (spec.storeItem)
        *spec.storeItem = action;
    if (spec.storeInList)
        spec.storeInList->append(action);

    items_.push_back({action, spec.command, spec.validator, spec.checked});
    if (spec.command) {
        const std::function<void(QAction &)> command = spec.command;
        connect(action, &QAction::triggered, this, [action, command] { command(*action); });
    }
}

void MenuBuilder::watch(QMenu &menu)
{
    connect(&menu, &QMenu::aboutToShow, this, qOverload<>(&MenuBuilder::validate));
}

void MenuBuilder::validate()
{
    for (BuiltItem &item : items_)
        validate(item);
}

void MenuBuilder::validate(BuiltItem &item)
{
    QAction *action = item.action;
    if (!action)
        return;
    action->setEnabled(item.command && (!item.validator || item.validator(*action)));
    if (item.checked)
        action->setChecked(item.checked());
}

bool MenuBuilder::eventFilter(QObject *receiver, QEvent *event)
{
    // The override request reaches the focus widget and then each parent in
    // turn; the first delivery is the one before the shortcut match.
    if (event->type() == QEvent::ShortcutOverride && menuBar_ && receiver == QApplication::focusObject())
        validate();
    return QObject::eventFilter(receiver, event);
}
