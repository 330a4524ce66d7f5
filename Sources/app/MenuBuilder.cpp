/*
 * Turns menu tables into a menu bar and remembers each built item with its callbacks, so that its
 * state can be worked out again later. build() walks the rows, going down into submenus, and
 * addItem() makes the actions and records them in items_. validate() asks the recorded callbacks
 * at the end of build(), when a watched menu is about to show, and before a shortcut is matched.
 */
#include "app/MenuBuilder.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

// The filter sits on the application because the focus object, which gets the shortcut override
// first, can be any object in the program.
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

QMenuBar *MenuBuilder::build(const QList<MenuDefinition> &menus)
{
    auto *menuBar = new QMenuBar;
    for (const MenuDefinition &row : menus) {
        QMenu *menu = menuBar->addMenu(row.title);
        watch(*menu);
        addItems(*menu, row.items);
    }
    menuBar_ = menuBar;
    validate();
    return menuBar;
}

void MenuBuilder::addItems(QMenu &menu, const QList<MenuRow> &items)
{
    for (const MenuRow &row : items)
        addItem(menu, row);
}

void MenuBuilder::addItem(QMenu &menu, const MenuRow &row)
{
    switch (row.kind) {
    case MenuRow::Kind::separator:
        menu.addSeparator();
        return;
    case MenuRow::Kind::submenu: {
        QMenu *submenu = row.existingMenu;
        if (submenu) {
            // An existing menu's own actions are not recorded in items_, so validate() leaves them
            // alone.
            menu.addMenu(submenu);
        } else {
            submenu = menu.addMenu(row.title);
            addItems(*submenu, row.children);
        }
        watch(*submenu);
        if (row.storeMenu)
            *row.storeMenu = submenu;
        return;
    }
    case MenuRow::Kind::item:
        break;
    }

    auto *action = menu.addAction(row.title);
    action->setObjectName(row.action);
    action->setShortcut(row.shortcut);
    // The menu bar's items keep their places on every platform.
    action->setMenuRole(QAction::NoRole);
    if (row.tag)
        action->setData(*row.tag);
    if (row.checkable || row.checked) {
        action->setCheckable(true);
        // This check lasts only until the validate() at the end of build() when the row also has a
        // checked callback.
        action->setChecked(row.initiallyChecked);
    }
    if (row.storeItem)
        *row.storeItem = action;
    if (row.storeInList)
        row.storeInList->append(action);

    items_.push_back({action, row.command, row.validator, row.checked});
    if (row.command) {
        // The command is copied because the row belongs to the caller's table, which may be gone
        // when the action is triggered.
        const std::function<void(QAction &)> command = row.command;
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
    // The pointer turns null when its action is deleted, for instance with the menu bar, and the
    // entry is then skipped.
    if (!action)
        return;
    // The validator is asked only when there is a command.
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
