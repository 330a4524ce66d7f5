// The right-click menus of the beat flags and of the notes, built anew for
// every click so that their enabled states and check marks are current.

#include "app/SCORELOOMAppDelegate.h"

#include "app/DropWaveformView.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QMenu>

namespace {

using App = SCORELOOMAppDelegate;
using Action = App::NoteContextAction;

constexpr double splitMargin = 0.02; // seconds a split leaves on each side

// A menu that goes away once it has closed.
QMenu *makeMenu(const QString &title = {})
{
    // The menu has no parent, so it has to delete itself. deleteLater waits for the event loop,
    // which leaves room for the chosen item's triggered signal to arrive after the menu has begun
    // to hide; deleting at once would lose the command.
    auto *menu = new QMenu(title);
    QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    return menu;
}

// The menu is the context of the connection, so the command is dropped together with the menu.
// Shortcuts in context menus may be hidden by the platform, hence the explicit request to show
// them; an empty hint shows none. A disabled item stays visible but does not trigger.
QAction *addItem(QMenu &menu, const QString &title, const QKeySequence &hint, std::function<void()> command,
                 bool enabled = true)
{
    QAction *item = menu.addAction(title);
    item->setShortcut(hint);
    item->setShortcutVisibleInContextMenu(true);
    item->setEnabled(enabled);
    QObject::connect(item, &QAction::triggered, &menu, std::move(command));
    return item;
}

// One downbeat selected with at least one beat before the next downbeat.
bool canSpreadBeats(const QSet<int> &selected, const QSet<int> &barStarts)
{
    if (selected.size() != 1)
        return false;
    const int start = *selected.begin();
    // The set has no order, so all of it is scanned for the smallest downbeat above the selected
    // one.
    std::optional<int> next;
    for (int bar : barStarts) {
        if (bar > start && (!next || bar < *next))
            next = bar;
    }
    // The indices count beats: with downbeats 0, 4 and 8, selecting 4 finds 8, and the difference
    // of 4 leaves three beats to spread. Neighbouring downbeats such as 4 and 5 have nothing
    // between them, and the last downbeat has no next one; both give false.
    return barStarts.contains(start) && next && *next - start >= 2;
}

bool canSplitAtPlayhead(const QList<MIDINotePreview> &notes, const QSet<QString> &selection, double playhead)
{
    return std::any_of(notes.begin(), notes.end(), [&](const MIDINotePreview &note) {
        return selection.contains(note.id) && playhead - note.start >= splitMargin
               && note.end - playhead >= splitMargin;
    });
}

// A menu item's command, dropped when the controller is gone.
std::function<void()> command(const QPointer<App> &controller, void (App::*method)())
{
    return [controller, method] {
        if (controller)
            (controller.data()->*method)();
    };
}

// One row of a submenu. The title points at a string literal and is read as UTF-8, which the
// arrows in the velocity titles need.
struct NoteMenuEntry {
    Action action;
    const char *title;
    QKeySequence hint;
};

} // namespace

// The cast is valid only because the actions' values run without gaps from deleteNotes to
// velocityUp. A new action has to lie between these two, or its tag is rejected here.
std::optional<App::NoteContextAction> App::noteContextAction(int tag)
{
    if (tag < int(Action::deleteNotes) || tag > int(Action::velocityUp))
        return std::nullopt;
    return Action(tag);
}

// The caller shows the menu but need not delete it. Commands hold a weak pointer to the
// controller, so a menu that outlives it does nothing when clicked.
QMenu *App::makeBeatContextMenu()
{
    QMenu *menu = makeMenu();
    const QPointer<App> weak(this);
    const auto run = [weak](void (App::*method)()) { return command(weak, method); };
    addItem(*menu, QStringLiteral("Add Beat Here"), QKeySequence(Qt::Key_B), run(&App::insertBar));
    addItem(*menu, QStringLiteral("Delete Selected Beat Bars"), QKeySequence(Qt::Key_Delete), run(&App::deleteBeats));
    addItem(*menu, QStringLiteral("Mark Downbeat Here"), QKeySequence(Qt::Key_D), run(&App::markDownbeat));
    // The selection is read now, while the menu is being built. The nudge items below stay enabled
    // without a selection, because their commands answer that case in the status line.
    addItem(*menu, QStringLiteral("Spread Beats Evenly to Next Downbeat"), QKeySequence(Qt::Key_S),
            run(&App::equalSpreadBeatBars), canSpreadBeats(waveform->selectedBeatIndices(), waveform->barStarts()));
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Nudge Beat Bars Earlier"), QKeySequence(Qt::SHIFT | Qt::Key_Left),
            run(&App::nudgeBeatBarsEarlier));
    addItem(*menu, QStringLiteral("Nudge Beat Bars Later"), QKeySequence(Qt::SHIFT | Qt::Key_Right),
            run(&App::nudgeBeatBarsLater));
    QAction *link = addItem(*menu, QStringLiteral("Link Beat Bars to Move Together"), QKeySequence(Qt::Key_L),
                            run(&App::toggleBeatLockFromMenu));
    link->setCheckable(true);
    // Setting the check mark emits toggled but not triggered, so building the menu does not run
    // the command and flip the lock.
    link->setChecked(waveform->locksBeatGrid());
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Create Steady Beat Grid from Here"), {}, run(&App::createSteadyGrid));
    // Tap mode has no command yet.
    addItem(*menu, QStringLiteral("Tap Beats from Here"), QKeySequence(Qt::Key_T), [] {}, false);
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Clear All Beat Bars"), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
            run(&App::clearAllBeats));
    return menu;
}

// Items reach their commands in two ways: those with an action value go through
// performNoteContextAction, the others call a controller method directly. Both do nothing once the
// controller is gone.
QMenu *App::makeNoteContextMenu()
{
    QMenu *menu = makeMenu();
    const QPointer<App> weak(this);
    const auto run = [weak](void (App::*method)()) { return command(weak, method); };
    const auto perform = [weak](Action action) {
        return [weak, action] {
            if (weak)
                weak->performNoteContextAction(int(action));
        };
    };
    const QSet<QString> &selection = pianoRoll->selectedAnnotationIDs;
    // Removing overlaps and unifying work between notes, so a single selected note leaves both
    // items disabled.
    const bool several = selection.size() > 1;

    addItem(*menu, QStringLiteral("Delete Selected Notes"), QKeySequence(Qt::Key_Delete),
            perform(Action::deleteNotes));
    addItem(*menu, QStringLiteral("Split at Playhead"), QKeySequence(Qt::SHIFT | Qt::Key_D),
            run(&App::splitSelectedNotesAtPlayhead),
            canSplitAtPlayhead(document().notes(), selection, waveform->playhead()));
    addItem(*menu, QStringLiteral("Set Duration…"), {}, run(&App::setSelectedNoteDuration));
    addItem(*menu, QStringLiteral("Set Velocity…"), {}, run(&App::setSelectedNoteVelocity));
    menu->addSeparator();
    addItem(*menu, QStringLiteral("Remove Overlaps"), QKeySequence(Qt::Key_O), run(&App::removeSelectedNoteOverlaps),
            several);
    addItem(*menu, QStringLiteral("Unify Notes by Pitch"), QKeySequence(Qt::Key_U), run(&App::unifySelectedNotes),
            several);
    menu->addSeparator();

    // The velocity rows have no key sequence: holding V while pressing an arrow cannot be written
    // as one, so the keys are part of the title.
    const QList<std::pair<const char *, QList<NoteMenuEntry>>> submenus = {
        {"Move and Transpose",
         {
             {Action::moveEarlier, "Move Notes Earlier", QKeySequence(Qt::CTRL | Qt::Key_Left)},
             {Action::moveLater, "Move Notes Later", QKeySequence(Qt::CTRL | Qt::Key_Right)},
             {Action::transposeDown, "Transpose Down One Semitone", QKeySequence(Qt::CTRL | Qt::Key_Down)},
             {Action::transposeUp, "Transpose Up One Semitone", QKeySequence(Qt::CTRL | Qt::Key_Up)},
             {Action::moveToPreviousBeat, "Move Notes to Previous Beat",
              QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Left)},
             {Action::moveToNextBeat, "Move Notes to Next Beat", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Right)},
         }},
        {"Adjust Note Start and End",
         {
             {Action::startEarlier, "Move Note Start Earlier", QKeySequence(Qt::SHIFT | Qt::Key_BracketLeft)},
             {Action::startLater, "Move Note Start Later", QKeySequence(Qt::SHIFT | Qt::Key_BracketRight)},
             {Action::endEarlier, "Move Note End Earlier", QKeySequence(Qt::Key_BracketLeft)},
             {Action::endLater, "Move Note End Later", QKeySequence(Qt::Key_BracketRight)},
         }},
        {"Adjust Velocity",
         {
             {Action::velocityDown, "Decrease Velocity by 5    (hold V + ↓)", {}},
             {Action::velocityUp, "Increase Velocity by 5    (hold V + ↑)", {}},
         }},
    };
    for (const auto &[title, entries] : submenus) {
        // The submenu becomes a child of the menu and is deleted with it; it must not get a
        // deletion of its own through makeMenu.
        QMenu *submenu = menu->addMenu(QString::fromUtf8(title));
        for (const NoteMenuEntry &entry : entries) {
            QAction *item = addItem(*submenu, QString::fromUtf8(entry.title), entry.hint, perform(entry.action));
            // The item carries its action as the same integer that noteContextAction turns back
            // into an action.
            item->setData(int(entry.action));
        }
    }
    return menu;
}

void App::performNoteContextAction(int tag)
{
    // Tags outside the known actions are ignored without a message. This check also keeps the
    // index into the table below within bounds.
    const std::optional<Action> action = noteContextAction(tag);
    if (!action)
        return;
    // In the order of the actions' values.
    static const std::function<void(App &)> effects[] = {
        [](App &app) { app.deleteSelectedNotes(); },
        [](App &app) { app.nudgeSelectedNotes(-0.001, 0, QStringLiteral("Nudge Notes Earlier")); },
        [](App &app) { app.nudgeSelectedNotes(0.001, 0, QStringLiteral("Nudge Notes Later")); },
        [](App &app) { app.nudgeSelectedNotes(0, -1, QStringLiteral("Nudge Notes Down")); },
        [](App &app) { app.nudgeSelectedNotes(0, 1, QStringLiteral("Nudge Notes Up")); },
        [](App &app) { app.moveSelectedNotesToAdjacentBeat(-1); },
        [](App &app) { app.moveSelectedNotesToAdjacentBeat(1); },
        [](App &app) { app.adjustSelectedNoteStarts(-0.01); },
        [](App &app) { app.adjustSelectedNoteStarts(0.01); },
        [](App &app) { app.adjustSelectedNoteEnds(-0.01); },
        [](App &app) { app.adjustSelectedNoteEnds(0.01); },
        [](App &app) { app.adjustSelectedVelocities(-5); },
        [](App &app) { app.adjustSelectedVelocities(5); },
    };
    // Catches an action added without an effect, or the reverse: the 13 entries need velocityUp to
    // be 12. It compares only the count, so two entries in the wrong order would still compile and
    // run each other's effect.
    static_assert(std::size(effects) == std::size_t(Action::velocityUp) + 1);
    // The table is built once and shared, which works because its entries take the controller as
    // an argument instead of capturing one.
    effects[int(*action)](*this);
}

