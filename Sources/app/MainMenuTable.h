#pragma once

#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;

// One row of a menu table: an item, a separator or a submenu. The builder
// (MenuBuilder) turns the rows into actions in table order.
struct MenuRow {
    enum class Kind { item, separator, submenu };

    Kind kind = Kind::item;
    QString title;
    QKeySequence shortcut;
    // The command's name; it becomes the action's object name.
    QString action;
    // Runs the command with the chosen item. Empty while the command is not
    // available: the item is then shown disabled.
    std::function<void(QAction &item)> command;
    // Whether the item may be chosen now; empty means always.
    std::function<bool(const QAction &item)> validator;
    // A checkable item's check, read from the state it mirrors; empty for an
    // item that is not checkable or keeps its own check.
    std::function<bool()> checked;
    bool checkable = false;
    bool initiallyChecked = false;
    // The item's tag, kept as the action's data; absent for untagged items.
    std::optional<int> tag;
    // Where the built action or submenu is stored for the code that keeps it
    // in step.
    QPointer<QAction> *storeItem = nullptr;
    QList<QPointer<QAction>> *storeInList = nullptr;
    QPointer<QMenu> *storeMenu = nullptr;
    // A submenu's rows, or an existing menu to place instead (a dynamic submenu
    // that its own code fills).
    QList<MenuRow> children;
    QMenu *existingMenu = nullptr;
};

struct MenuDefinition {
    QString title;
    QList<MenuRow> items;
};

// The fixed lists behind the tagged items: the title of each entry and its tag.
struct TaggedTitle {
    QString title;
    int tag = 0;
};

namespace MainMenuTables {

QList<TaggedTitle> quantization();
QList<TaggedTitle> quantizationStrength();
QList<TaggedTitle> gridSubdivision();
QList<TaggedTitle> controllerLane();
QList<TaggedTitle> previewSource();

} // namespace MainMenuTables
