// The main menu as a table: every menu, item, key and command in menu order.
// An item whose command is `notYet` is shown but stays disabled; supplying its
// command is all it takes to enable it.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/MenuBuilder.h"
#include "pianoroll/PianoRollView.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <cmath>

namespace {

using Command = std::function<void(QAction &)>;

const Command notYet;

// Adapts a controller method without arguments to a menu command and drops the action. Methods
// that need the clicked item, for its tag or check, are wrapped in a lambda in the table instead.
// The controller is held as a plain pointer and must outlive the menu.
template <class Method>
Command run(SCORELOOMAppDelegate *controller, Method method)
{
    return [controller, method](QAction &) { (controller->*method)(); };
}

// For single-key shortcuts such as B for a beat bar or G for the grid. They carry no modifier, so
// they are the same keys a user types into a text field.
QKeySequence bare(Qt::Key key)
{
    return QKeySequence(key);
}

QKeySequence shift(Qt::Key key)
{
    return QKeySequence(Qt::SHIFT | key);
}

// Qt maps this modifier to Command on macOS, so one table serves each platform.
QKeySequence ctrl(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

QKeySequence ctrlShift(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | key);
}

MenuRow separator()
{
    MenuRow row;
    row.kind = MenuRow::Kind::separator;
    return row;
}

// An empty child list is for menus filled while the program runs, such as MIDI Input. Those pass
// `store`, the address of the member through which `rebuildMIDIInputMenu` and its like find the
// menu later.
MenuRow submenu(const char *title, QList<MenuRow> children, QPointer<QMenu> *store = nullptr)
{
    MenuRow row;
    row.kind = MenuRow::Kind::submenu;
    row.title = QString::fromUtf8(title);
    row.children = std::move(children);
    row.storeMenu = store;
    return row;
}

// Reuses a menu that already exists instead of describing a new one. The title is read at once, so
// `menu` must not be null: the recent projects menu has to be created before the table is built.
MenuRow existingSubmenu(QMenu *menu)
{
    MenuRow row;
    row.kind = MenuRow::Kind::submenu;
    row.title = menu->title();
    row.existingMenu = menu;
    return row;
}

// Cut, Copy, Paste and Select All act on the focused text widget through its
// slot of that name, and only when it has one.
MenuRow focusedWidgetItem(const char *title, const char *slot, const QKeySequence &shortcut)
{
    MenuRow row;
    row.title = QString::fromUtf8(title);
    row.action = QString::fromLatin1(slot) + QLatin1Char(':');
    row.shortcut = shortcut;
    // The two lookups want different spellings: `indexOfSlot` needs the full signature, "cut()",
    // while `invokeMethod` takes the bare name, "cut".
    const QByteArray signature = QByteArray(slot) + "()";
    // Captures the pointer, not the text, so `slot` must be a string literal or something else
    // that lives as long as the menu. Focus is looked up at the click, because it can move after
    // the menu is built.
    row.command = [slot](QAction &) {
        if (QWidget *focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, slot);
    };
    // The signature is captured by value, since the local one is gone when validation runs. With
    // no focused widget, or one without the slot, the item is refused.
    row.validator = [signature](const QAction &) {
        const QWidget *focus = QApplication::focusWidget();
        return focus && focus->metaObject()->indexOfSlot(signature.constData()) >= 0;
    };
    return row;
}

// Ties an item's check to a function of the real state, so the state stays the single source and
// the menu only reflects it.
MenuRow checkedBy(MenuRow row, std::function<bool()> checked, QPointer<QAction> *store = nullptr)
{
    row.checked = std::move(checked);
    // The function runs right here, while the table is still being built. Whatever it reads must
    // already exist; several rules read `waveform`, so a table built before that view would
    // dereference a null or unset pointer.
    row.initiallyChecked = row.checked();
    // Overwrites any pointer set earlier, with null when none is given. Pass the pointer to
    // `checkedBy` itself; wrapping a `stored` row in it would lose the one already there.
    row.storeItem = store;
    return row;
}

// For items that later code must reach but that have no check rule, such as the converter model
// item.
MenuRow stored(MenuRow row, QPointer<QAction> *store)
{
    row.storeItem = store;
    return row;
}

} // namespace

// The common form of a command item. `action` is a plain text name kept next to the command and
// not derived from it, so renaming a method does not change the name, and a wrong name still
// compiles.
MenuRow SCORELOOMAppDelegate::menuItem(const char *title, const char *action, const QKeySequence &shortcut,
                                            std::function<void(QAction &)> command)
{
    MenuRow row;
    row.title = QString::fromUtf8(title);
    row.action = QString::fromLatin1(action);
    row.shortcut = shortcut;
    row.command = std::move(command);
    // All items made here share one validator, which gets the item itself and has to tell them
    // apart from it. Rows built by hand skip it unless they set their own.
    row.validator = [this](const QAction &item) { return validateMenuItem(item); };
    return row;
}

// Describes the whole menu bar as data, for `MenuBuilder` to turn into widgets. The rows hold
// addresses of this object's members and functions that capture `this`, so they are valid only
// while the delegate lives. Building the table also reads current state: `recentProjectsMenu` and
// `waveform` must both be set before the call.
QList<MenuDefinition> SCORELOOMAppDelegate::mainMenuTable()
{
    using App = SCORELOOMAppDelegate;

    // Items made from one of the tagged lists: checked when `isOn` says so for
    // their tag, each stored in `store`.
    const auto tagged = [this](const QList<TaggedTitle> &entries, const char *action, const Command &command,
                               QList<QPointer<QAction>> &store, const std::function<bool(int)> &isOn) {
        QList<MenuRow> items;
        for (const TaggedTitle &entry : entries) {
            // `menuItem` takes a C string, so the row starts with an empty title and gets the
            // entry's own on the next line.
            MenuRow row = menuItem("", action, {}, command);
            row.title = entry.title;
            row.tag = entry.tag;
            row.checkable = true;
            // The address of a member list is kept, not a copy, so the created items can be found
            // there later to update their checks.
            row.storeInList = &store;
            // Without `isOn` the items stay checkable but have no rule to set their check from.
            if (isOn) {
                // The rule outlives this loop and the list it walks, so it takes the number by
                // value and not a reference to the entry.
                const int tag = entry.tag;
                row.checked = [isOn, tag] { return isOn(tag); };
                row.initiallyChecked = isOn(tag);
            }
            items.append(row);
        }
        return items;
    };

    MenuRow automaticUpdates =
        checkedBy(menuItem("Automatically Check for Updates", "toggleAutomaticUpdates:", {},
                           [this](QAction &item) { toggleAutomaticUpdates(item); }),
                  [this] { return automaticUpdateChecks(); });

    // Built by hand, so it has no validator and does not depend on `validateMenuItem`. Quitting
    // through Qt raises `aboutToQuit`, which runs `applicationWillTerminate`.
    MenuRow quit;
    quit.title = QStringLiteral("Quit Scoreloom");
    quit.action = QStringLiteral("terminate:");
    quit.shortcut = ctrl(Qt::Key_Q);
    quit.command = [](QAction &) { QCoreApplication::quit(); };

    MenuRow drumNames = stored(menuItem("Show Drum Note Names", "toggleDrumNoteNames", {},
                                             [this](QAction &item) {
                                                 // The check is the setting: put back the flip the
                                                 // click made, and let the command make it.
                                                 item.setChecked(!item.isChecked());
                                                 // For example, a checked item is unchecked by Qt on
                                                 // the click, checked again by the line above, and
                                                 // then changed by this command. Setting the check
                                                 // from code does not trigger the action, so the
                                                 // command runs once per click.
                                                 toggleDrumNoteNames();
                                             }),
                                    &drumNamesMenuItem);
    // `checkedBy` is not used, so there is no rule that derives the check from state. Checkability
    // and the starting value are therefore given by hand, and the stored pointer is the way to the
    // item afterwards.
    drumNames.checkable = true;
    drumNames.initiallyChecked = true;

    // The two follow items act as a pair without a group: each one's rule compares its own mode
    // with the waveform's, so setting one mode makes the other's rule false.
    const auto followItem = [this](const char *title, const char *action, PlaybackFollowMode mode,
                                   QPointer<QAction> *store) {
        return checkedBy(menuItem(title, action, {}, [this, mode](QAction &) { setPlaybackFollowMode(mode); }),
                         [this, mode] { return waveform->playbackFollowMode() == mode; }, store);
    };

    // Tagged items compare their tag with state in the state's own units. Quantization uses tag 0
    // for no grid, since an empty `quantizeGrid` reads as 0. Strength tags are whole percentages:
    // 0.5 matches tag 50, and rounding lets a product that comes out as 28.9999 still match 29. A
    // new tag must follow the same scale as the value it is compared with. Single keys must also
    // stay distinct from their shifted forms: A switches the preview while Shift+A toggles beat
    // detection.
    return {
        {QStringLiteral("Scoreloom"),
         {
             menuItem("About Scoreloom", "showAboutPanel", {}, run(this, &App::showAboutPanel)),
             menuItem("Check for Updates…", "checkForUpdates", {}, run(this, &App::checkForUpdates)),
             automaticUpdates,
             separator(),
             quit,
         }},
        {QStringLiteral("File"),
         {
             menuItem("New Project", "newProject", ctrl(Qt::Key_N), run(this, &App::newProject)),
             menuItem("Start From Scratch…", "startFromScratch", ctrlShift(Qt::Key_N), run(this, &App::startFromScratch)),
             separator(),
             menuItem("Open…", "openTranscriptionProject", ctrl(Qt::Key_O), run(this, &App::openTranscriptionProject)),
             existingSubmenu(recentProjectsMenu),
             menuItem("Save Project", "saveTranscriptionProject", ctrl(Qt::Key_S), run(this, &App::saveTranscriptionProject)),
             menuItem("Save Project As…", "saveTranscriptionProjectAs", ctrlShift(Qt::Key_S), run(this, &App::saveTranscriptionProjectAs)),
             separator(),
             menuItem("Import Audio or Video…", "importSource", ctrl(Qt::Key_I), run(this, &App::importSource)),
             menuItem("Import MIDI…", "importMIDI", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), run(this, &App::importMIDI)),
             menuItem("Import Tempo Map from MIDI…", "importTempoMap", {}, run(this, &App::importTempoMap)),
             separator(),
             menuItem("Save Waveform", "saveAudio", {}, run(this, &App::saveAudio)),
             menuItem("Save Waveform As…", "saveAudioAs", {}, run(this, &App::saveAudioAs)),
             menuItem("Analyze / Convert Source", "reanalyze", {}, run(this, &App::reanalyze)),
             separator(),
             menuItem("Export MIDI…", "exportMIDIFromMenu", ctrlShift(Qt::Key_E), run(this, &App::exportMIDIFromMenu)),
             menuItem("Export Diagnostic Report…", "exportDiagnosticReport", {}, run(this, &App::exportDiagnosticReport)),
             menuItem("Submit for Training…", "submitForTraining", {}, run(this, &App::submitForTraining)),
             menuItem("Manage Training Sets…", "manageTrainingSets", {}, run(this, &App::manageTrainingSets)),
             menuItem("Train Ready Items Locally", "trainReadyItemsLocally", {}, run(this, &App::trainReadyItemsLocally)),
             menuItem("Open Training Monitor", "openTrainingMonitor", {}, run(this, &App::openTrainingMonitor)),
             separator(),
             menuItem("Share Last MIDI…", "shareLastMIDI", {}, run(this, &App::shareLastMIDI)),
             menuItem("Reveal Last MIDI in Finder", "revealLastMIDI", {}, run(this, &App::revealLastMIDI)),
             separator(),
             menuItem("Close Window", "closeWindow", ctrl(Qt::Key_W), run(this, &App::closeWindow)),
         }},
        {QStringLiteral("Edit"),
         {
             menuItem("Undo", "undoEdit", ctrl(Qt::Key_Z), run(this, &App::undoEdit)),
             menuItem("Redo", "redoEdit", ctrlShift(Qt::Key_Z), run(this, &App::redoEdit)),
             separator(),
             focusedWidgetItem("Cut", "cut", ctrl(Qt::Key_X)),
             focusedWidgetItem("Copy", "copy", ctrl(Qt::Key_C)),
             focusedWidgetItem("Paste", "paste", ctrl(Qt::Key_V)),
             focusedWidgetItem("Select All", "selectAll", ctrl(Qt::Key_A)),
             separator(),
             menuItem("Trim to Selection", "processTrim", {}, run(this, &App::processTrim)),
             checkedBy(menuItem("Normalize Audio", "toggleNormalizeFromMenu", {},
                                run(this, &App::toggleNormalizeFromMenu)),
                       [this] { return normalizesWaveform; }, &normalizeMenuItem),
             separator(),
             submenu("Selected MIDI Notes",
                     {
                         menuItem("Set Duration…", "setSelectedNoteDuration", {}, run(this, &App::setSelectedNoteDuration)),
                         menuItem("Set Velocity…", "setSelectedNoteVelocity", {}, run(this, &App::setSelectedNoteVelocity)),
                         menuItem("Remove Overlaps", "removeSelectedNoteOverlaps", bare(Qt::Key_O), run(this, &App::removeSelectedNoteOverlaps)),
                         menuItem("Unify Notes by Pitch", "unifySelectedNotes", bare(Qt::Key_U), run(this, &App::unifySelectedNotes)),
                         menuItem("Split at Playhead", "splitSelectedNotesAtPlayhead", shift(Qt::Key_D), run(this, &App::splitSelectedNotesAtPlayhead)),
                     }),
             separator(),
             submenu("Beat Bar Actions",
                     {
                         menuItem("Insert Beat Bar", "insertBar", bare(Qt::Key_B), run(this, &App::insertBar)),
                         menuItem("Delete Selected Beat Bars", "deleteBeats", bare(Qt::Key_Delete),
                                  run(this, &App::deleteBeats)),
                         menuItem("Clear All Beat Bars", "clearAllBeats", shift(Qt::Key_Delete),
                                  run(this, &App::clearAllBeats)),
                         separator(),
                         menuItem("Set Downbeat", "markDownbeat", bare(Qt::Key_D), run(this, &App::markDownbeat)),
                         menuItem("Equal Spread to Next Downbeat", "equalSpreadBeatBars", bare(Qt::Key_S),
                                  run(this, &App::equalSpreadBeatBars)),
                         menuItem("Create Steady Grid", "createSteadyGrid", {}, run(this, &App::createSteadyGrid)),
                         menuItem("Tap Beat", "tapBeat", bare(Qt::Key_T), run(this, &App::tapBeat)),
                         separator(),
                         checkedBy(menuItem("Link Beat Bars", "toggleBeatLockFromMenu", bare(Qt::Key_L),
                                            run(this, &App::toggleBeatLockFromMenu)),
                                   [this] { return waveform->locksBeatGrid(); }, &linkMenuItem),
                     }),
         }},
        {QStringLiteral("Settings"),
         {
             checkedBy(menuItem("Auto Beat Detection on Import", "toggleAutoBeatDetectionFromMenu", shift(Qt::Key_A),
                                run(this, &App::toggleAutoBeatDetectionFromMenu)),
                       [this] { return autoBeatDetectionOn; }, &autoBeatMenuItem),
             separator(),
             submenu("Audio Input", {}, &audioInputMenu),
             separator(),
             stored(menuItem("Choose Converter Model…", "chooseConverterFromSettings", {},
                             run(this, &App::chooseConverterFromSettings)),
                    &converterMenuItem),
             separator(),
             menuItem("Account…", "openAccountWindow", {}, run(this, &App::openAccountWindow)),
         }},
        {QStringLiteral("MIDI"),
         {
             submenu("MIDI Input", {}, &midiInputMenu),
             submenu("Audio Unit Instrument", {}, &audioUnitInstrumentMenu),
             stored(menuItem("Open Audio Unit Interface…", "showAudioUnitEditor", {}, run(this, &App::showAudioUnitEditor)),
                    &audioUnitEditorMenuItem),
             submenu("Preview Source", tagged(MainMenuTables::previewSource(), "selectMIDIPreviewPlaybackMode:",
                                              [this](QAction &item) { selectMIDIPreviewPlaybackMode(item.data().toInt()); }, midiPreviewModeMenuItems,
                                              [this](int tag) { return int(midiPreviewPlaybackMode) == tag; })),
             menuItem("A/B Source / Plug-in", "toggleMIDIPreviewAB:", bare(Qt::Key_A), run(this, &App::toggleMIDIPreviewAB)),
             separator(),
             submenu("Export Quantization",
                     {
                         submenu("Quantization",
                                 tagged(MainMenuTables::quantization(), "setQuantizeModeFromMenu:",
                                        [this](QAction &item) { setQuantizeModeFromMenu(&item); }, quantizationMenuItems,
                                        [this](int tag) { return quantizeGrid.value_or(0) == tag; })),
                         submenu("Quantization Strength",
                                 tagged(MainMenuTables::quantizationStrength(), "setQuantizeStrength:",
                                        [this](QAction &item) { setQuantizeStrength(&item); }, strengthMenuItems,
                                        [this](int tag) { return std::lround(quantizeStrength * 100) == tag; })),
                     }),
             separator(),
             submenu("Piano Roll",
                     {
                         checkedBy(menuItem("Show Editor Gutter", "toggleMIDIPianoRollFromMenu", {},
                                            run(this, &App::toggleMIDIPianoRollFromMenu)),
                                   [this] { return showsMIDIKeyboardLegend && showsMIDIRoll; },
                                   &midiVisibilityMenuItem),
                         checkedBy(menuItem("Show Controller Lane", "toggleVelocityLaneFromMenu", {},
                                            run(this, &App::toggleVelocityLaneFromMenu)),
                                   [this] { return showsVelocityLane; }, &controllerLaneMenuItem),
                         submenu("Controller Lane",
                                 tagged(MainMenuTables::controllerLane(), "selectControllerLaneFromMenu:",
                                        [this](QAction &item) { selectControllerLaneFromMenu(item.data().toInt()); },
                                        controllerLaneMenuItems,
                                        [this](int tag) { return tag == selectedControllerLaneCC; })),
                         checkedBy(menuItem("Snap Notes to Grid", "togglePianoRollSnapFromMenu", {},
                                            run(this, &App::togglePianoRollSnapFromMenu)),
                                   [this] { return pianoRollSnapEnabled; }, &pianoRollSnapMenuItem),
                         checkedBy(menuItem("Show Note Names", "toggleMIDINoteNamesFromMenu", {},
                                            run(this, &App::toggleMIDINoteNamesFromMenu)),
                                   [this] { return showsMIDINoteNames; }, &noteNamesMenuItem),
                         submenu("Grid Subdivision",
                                 tagged(MainMenuTables::gridSubdivision(), "selectPianoRollGrid:",
                                        [this](QAction &item) { setPianoRollGrid(item.data().toInt()); },
                                        pianoRollGridMenuItems,
                                        [this](int tag) { return tag == pianoRollGridSubdivision; })),
                         drumNames,
                         separator(),
                         menuItem("Grow Waveform", "growWaveform", {}, run(this, &App::growWaveform)),
                         menuItem("Grow Piano Roll", "growPianoRoll", {}, run(this, &App::growPianoRoll)),
                         menuItem("Balance Waveform and Piano Roll", "balanceEditors", {}, run(this, &App::balanceEditors)),
                     }),
         }},
        {QStringLiteral("View"),
         {
             checkedBy(menuItem("Show MIDI Roll", "toggleMIDIRollFromMenu", ctrlShift(Qt::Key_R),
                                run(this, &App::toggleMIDIRollFromMenu)),
                       [this] { return showsMIDIRoll; }, &midiRollMenuItem),
             separator(),
             checkedBy(menuItem("Show Beat Grid", "toggleGridFromMenu", bare(Qt::Key_G),
                                run(this, &App::toggleGridFromMenu)),
                       [this] { return waveform->showsBeats(); }, &gridMenuItem),
             checkedBy(menuItem("Show Tempo Curve", "toggleCurveFromMenu", bare(Qt::Key_C),
                                run(this, &App::toggleCurveFromMenu)),
                       [this] { return waveform->showsTempo(); }, &curveMenuItem),
             separator(),
             submenu("Playback Cursor Follow",
                     {
                         followItem("Centered Cursor", "selectCenteredCursor", PlaybackFollowMode::centered,
                                    &centeredCursorMenuItem),
                         followItem("Page at Screen Edge", "selectPageCursor", PlaybackFollowMode::page,
                                    &pageCursorMenuItem),
                     }),
             separator(),
             menuItem("Zoom In", "zoomIn", bare(Qt::Key_Equal), run(this, &App::zoomIn)),
             menuItem("Zoom Out", "zoomOut", bare(Qt::Key_Minus), run(this, &App::zoomOut)),
             separator(),
             menuItem("Keyboard Shortcuts…", "showKeyboardShortcuts", ctrl(Qt::Key_Slash), run(this, &App::showKeyboardShortcuts)),
         }},
        {QStringLiteral("Review"), annotationReviewMenuRows()},
    };
}

// Builds the menu once; later calls return without rebuilding, so changes in state reach it
// through validation and the rebuild methods.
void SCORELOOMAppDelegate::installMainMenu()
{
    if (mainMenu_)
        return;
    mainMenu_ = new MenuBuilder(this);
    mainMenuBar_ = mainMenu_->build(mainMenuTable());
    // The submenus filled from here on exist only after `build`, which stores their pointers.
    // Called earlier, `rebuildMIDIInputMenu` would find no menu and return, leaving MIDI Input
    // empty.
    rebuildMIDIInputMenu();
    rebuildAudioInputMenu(audioInputMenu);
    rebuildAudioUnitInstrumentMenu();
    updateInstrumentMenuState();
    // During launch there is no window yet and `applicationDidFinishLaunching` attaches the bar
    // itself. This covers a menu installed when a window already exists.
    if (window)
        window->setMenuBar(mainMenuBar_);
}

// May be called at any time; before the menu is installed it does nothing.
void SCORELOOMAppDelegate::validateMainMenu()
{
    if (mainMenu_)
        mainMenu_->validate();
}

// Zooming is multiplicative, so each step feels equal at any scale and `zoomOut` undoes it: 2
// becomes 3, and 3 goes back to 2. No limit is applied here.
void SCORELOOMAppDelegate::zoomIn()
{
    waveform->setZoom(waveform->zoom() * 1.5);
}

void SCORELOOMAppDelegate::zoomOut()
{
    waveform->setZoom(waveform->zoom() / 1.5);
}

// Passes the wanted state, the opposite of the current one, and leaves changing the flag to the
// setter.
void SCORELOOMAppDelegate::toggleVelocityLaneFromMenu()
{
    setVelocityLaneVisible(!showsVelocityLane);
}

void SCORELOOMAppDelegate::toggleMIDIPianoRollFromMenu()
{
    // Kept from before the flip, because the message below depends on which way it went.
    const bool wasShown = showsMIDIKeyboardLegend;
    // Only the legend flag changes. The menu check for this item also needs `showsMIDIRoll`, so
    // with the roll hidden it stays off whatever the legend flag says.
    showsMIDIKeyboardLegend = !wasShown;
    // Must follow the flip, since it takes no argument and so has only the stored state to go by.
    applyMIDIKeyboardLegendVisibility();
    status->setStringValue(wasShown ? QStringLiteral("Editor gutter closed") : QStringLiteral("Editor gutter shown"));
}
