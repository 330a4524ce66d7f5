#pragma once

#include "app/MainMenuTable.h"

#include <QObject>
#include <QPointer>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

// Turns a menu table into a menu bar and keeps the items' enabled and check
// states up to date: each time one of its menus is about to show, and before
// a key press is matched against the shortcuts (the shortcut-override step
// that comes before every shortcut), so that a disabled item's key does nothing.
// An item is enabled when it has a command and its validator allows it.
class MenuBuilder : public QObject {
    Q_OBJECT

public:
    explicit MenuBuilder(QObject *parent = nullptr);
    ~MenuBuilder() override;

    // The menu bar for `menus`, with no parent; the caller hands it to a window.
    QMenuBar *build(const QList<MenuDefinition> &menus);
    // Enables, disables and checks every item of the built menu bar.
    void validate();

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    struct BuiltItem {
        QPointer<QAction> action;
        std::function<void(QAction &)> command;
        std::function<bool(const QAction &)> validator;
        std::function<bool()> checked;
    };

    void addItems(QMenu &menu, const QList<MenuRow> &items);
    void addItem(QMenu &menu, const MenuRow &row);
    void watch(QMenu &menu);
    static void validate(BuiltItem &item);

    std::vector<BuiltItem> items_;
    QPointer<QMenuBar> menuBar_;
};
