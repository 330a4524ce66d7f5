// The editors' keys: the key monitor's rules, the table of bindings it hands
// the remaining presses to, and Escape.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationKeyMonitor.h"
#include "app/DropWaveformView.h"
#include "app/ShortcutReferenceWindow.h"
#include "app/ToolButton.h"
#include "model/EditDocument.h"
#include "pianoroll/NoteEditSelection.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "services/EngineClient.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <algorithm>

namespace {

using App = SCORELOOMAppDelegate;
using Key = App::ShortcutKey;
using Result = std::optional<bool>;

// Other flags, such as KeypadModifier, are masked out by shortcutKey. Were they kept, the Enter
// key of the keypad would fail the modifier test of the Return row.
constexpr Qt::KeyboardModifiers countedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
constexpr Qt::KeyboardModifiers shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers command = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers shiftAlt = Qt::ShiftModifier | Qt::AltModifier;

// Gives an ending for a count: 1 adds nothing, while 0 and 2 add "s".
QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// Any key other than backwardKey counts as forward, so this suits rows that list exactly two keys.
int direction(const Key &key, int backwardKey)
{
    return key.key == backwardKey ? -1 : 1;
}

bool pedalLaneHasFocus(const App &app)
{
    return app.pedalLane && QApplication::focusWidget() == app.pedalLane.data();
}

void flip(QAbstractButton &button)
{
    button.setChecked(!button.isChecked());
}

// The key counts as used even when there is no export button and nothing is exported.
Result exportWhenPossible(App &app, const Key &)
{
    if (app.exportButton)
        app.exportMIDI();
    return true;
}

// Up and Down change velocities just while V is held. Otherwise nullopt lets the lookup go on, and
// as no later row takes the plain keys they end up unused.
Result adjustVelocity(App &app, const Key &key)
{
    if (!app.velocityShortcutHeld)
        return std::nullopt;
    app.adjustSelectedVelocities(key.key == Qt::Key_Down ? -5 : 5);
    return true;
}

// Puts the playhead in the middle of the visible part. With a duration of 60 s and zoom 4, 15 s
// are visible, so a playhead at 30 s gives a view start of 22.5 s. At zoom 1 the whole source is
// visible and nothing moves.
void centreOnPlayhead(App &app)
{
    const auto &snapshot = app.waveform->snapshot();
    if (snapshot && app.waveform->zoom() > 1)
        app.waveform->setViewStart(app.waveform->playhead() - snapshot->duration / app.waveform->zoom() * 0.5);
}

// Tab steps through pedal events when the pedal lane has focus and holds events, and through notes
// when annotation mode is on. If neither applies it returns nullopt. Reaching either end still
// uses the key and says so in the status line.
Result selectAdjacent(App &app, const Key &key)
{
    const int step = (key.modifiers & Qt::ShiftModifier) ? -1 : 1;
    const bool backwards = step < 0;
    if (pedalLaneHasFocus(app) && !app.pedalLane->events().isEmpty()) {
        if (!app.pedalLane->selectAdjacentEvent(step)) {
            app.status->setStringValue(backwards ? QStringLiteral("Already at first pedal event")
                                                 : QStringLiteral("Already at last pedal event"));
            return true;
        }
        app.updateCounters(app.waveform->playhead());
        centreOnPlayhead(app);
        app.status->setStringValue(backwards ? QStringLiteral("Selected previous pedal event")
                                             : QStringLiteral("Selected next pedal event"));
        return true;
    }
    const QList<MIDINotePreview> &notes = app.document().notes();
    if (!app.pianoRoll->annotationMode || notes.isEmpty())
        return std::nullopt;
    const NoteSelectionResult result = selectAdjacentAnnotation(notes, app.pianoRoll->selectedAnnotationIDs, step);
    if (!result.changed) {
        app.status->setStringValue(backwards ? QStringLiteral("Already at first MIDI note")
                                             : QStringLiteral("Already at last MIDI note"));
        return true;
    }
    app.pianoRoll->selectedAnnotationIDs = result.selection;
    app.redrawNoteEditors();
    // The selection has already changed at this point. If it yields no time, the playhead and the
    // status text stay as they were.
    const std::optional<double> anchor = selectedNoteAnchorTime(notes, result.selection);
    if (!anchor)
        return true;
    app.waveform->setPlayhead(*anchor);
    app.updateCounters(app.waveform->playhead());
    centreOnPlayhead(app);
    app.status->setStringValue(backwards ? QStringLiteral("Selected previous MIDI note")
                                         : QStringLiteral("Selected next MIDI note"));
    return true;
}

// Moves note edges by 10 ms: ends without Shift, starts with it. The shifted key may arrive as a
// brace, which shortcutKey has already turned back into its bracket, so comparing with
// Key_BracketLeft is enough.
Result adjustNoteTimes(App &app, const Key &key)
{
    const double delta = key.key == Qt::Key_BracketLeft ? -0.01 : 0.01;
    if (key.modifiers & Qt::ShiftModifier)
        app.adjustSelectedNoteStarts(delta);
    else
        app.adjustSelectedNoteEnds(delta);
    return true;
}

Result moveNotesToAdjacentBeat(App &app, const Key &key)
{
    return app.moveSelectedNotesToAdjacentBeat(direction(key, Qt::Key_Left));
}

Result fineAdjust(App &app, const Key &key)
{
    // Each arrow sets one of the two values and leaves the other at 0: Left gives -0.001 s and no
    // step, Up gives no time and a step of 1.
    const double time = key.key == Qt::Key_Left ? -0.001 : key.key == Qt::Key_Right ? 0.001 : 0;
    const int step = key.key == Qt::Key_Down ? -1 : key.key == Qt::Key_Up ? 1 : 0;
    if (pedalLaneHasFocus(app) && !app.pedalLane->selectedEventIDs().isEmpty()) {
        const qsizetype selected = app.pedalLane->selectedEventIDs().size();
        // A refused move still uses the key, so the press does not fall through to the selected
        // notes; just the status text is left unchanged.
        if (app.pedalLane->moveSelectedEvents(time, step)) {
            app.updateCounters(app.waveform->playhead());
            app.status->setStringValue(QStringLiteral("Fine-adjusted selected pedal event") + plural(selected));
        }
        return true;
    }
    // This is false and not nullopt: the lookup ends here and the key goes on unused.
    if (app.pianoRoll->selectedAnnotationIDs.isEmpty())
        return false;
    static const QHash<int, QString> names = {
        {Qt::Key_Left, QStringLiteral("Nudge Notes Earlier")},
        {Qt::Key_Right, QStringLiteral("Nudge Notes Later")},
        {Qt::Key_Down, QStringLiteral("Nudge Notes Down")},
        {Qt::Key_Up, QStringLiteral("Nudge Notes Up")},
    };
    app.nudgeSelectedNotes(time, step, names.value(key.key));
    return true;
}

Result nudgeBeats(App &app, const Key &key)
{
    // Counted before the move, for the singular or plural in the message. With no beat selected
    // the key is still used and the status line explains what is needed.
    const qsizetype selected = app.waveform->selectedBeatIndices().size();
    if (selected == 0) {
        app.status->setStringValue(QStringLiteral("Select one or more beat bars first"));
        return true;
    }
    const bool earlier = key.key == Qt::Key_Left;
    const bool moved = app.waveform->nudgeSelectedBeats(earlier ? -0.005 : 0.005);
    app.updateCounters(app.waveform->playhead());
    app.status->setStringValue(moved ? QStringLiteral("Moved selected beat bar%1 %2 by 5 ms")
                                           .arg(plural(selected),
                                                earlier ? QStringLiteral("earlier") : QStringLiteral("later"))
                                     : QStringLiteral("Selected beat bar cannot move farther in that direction"));
    return true;
}

// Keys with Control, Alt or Meta that no row above took go on to the window.
Result passModifiedKeys(App &, const Key &key)
{
    // Shift is left out of the test, so Shift+Home goes on to goHome while Ctrl+Home ends here.
    // False stops the lookup; nullopt lets it continue with the rows below.
    if (key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return std::nullopt;
}

Result goHome(App &app, const Key &)
{
    app.returnToStart();
    app.updateCounters(app.waveform->playhead());
    return true;
}

Result play(App &app, const Key &)
{
    app.playPreview();
    return true;
}

// Tries the focused pedal lane first, then the selected notes, and turns to beats when neither
// deleted anything. Shift therefore matters just in that last case, where it clears all beats
// instead of calling deleteBeats.
Result deleteSelection(App &app, const Key &key)
{
    if (pedalLaneHasFocus(app) && app.pedalLane->deleteSelectedEvents())
        return true;
    if (app.deleteSelectedNotes())
        return true;
    if (key.modifiers & Qt::ShiftModifier)
        app.clearAllBeats();
    else
        app.deleteBeats();
    return true;
}

Result moveCursor(App &app, const Key &key)
{
    app.moveCursorToAdjacentBeat(direction(key, Qt::Key_Left));
    return true;
}

// With Shift this flips automatic beat detection and leaves the preview alone. Without it,
// instrument becomes original, and any other mode becomes instrument.
Result switchPreviewSource(App &app, const Key &key)
{
    if (key.modifiers & Qt::ShiftModifier) {
        app.setAutoBeatDetection(!app.autoBeatDetectionOn);
        return true;
    }
    app.changeMIDIPreviewPlaybackMode(app.midiPreviewPlaybackMode == MIDIPreviewPlaybackMode::instrument
                                          ? MIDIPreviewPlaybackMode::original
                                          : MIDIPreviewPlaybackMode::instrument);
    return true;
}

Result flipMetronome(App &app, const Key &)
{
    if (app.metronomeButton) {
        // The button is flipped first, so toggleMetronome receives it in its new state, as it
        // would after a mouse click.
        flip(*app.metronomeButton);
        app.toggleMetronome(app.metronomeButton);
    }
    return true;
}

// One command with Shift, another without; the key is always used.
// Return records a tap while tap mode runs; otherwise the row does not apply.
Result tapWithReturn(App &app, const Key &)
{
    if (!app.isTapMode)
        return std::nullopt;
    app.recordTap();
    return true;
}

// The methods are template arguments, so each use is an ordinary function that fits the command
// field of a row. The Shift method comes first: byShift<redoEdit, undoEdit> redoes on Ctrl+Shift+Z
// and undoes on Ctrl+Z.
template <void (App::*withShift)(), void (App::*withoutShift)()>
Result byShift(App &app, const Key &key)
{
    (app.*((key.modifiers & Qt::ShiftModifier) ? withShift : withoutShift))();
    return true;
}

// A command without arguments that always uses its key.
template <void (App::*method)()>
Result always(App &app, const Key &)
{
    (app.*method)();
    return true;
}

} // namespace

// Reduces keys that mean the same to one code, so the table names each of them once, and keeps
// just the counted modifiers.
App::ShortcutKey App::shortcutKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    ShortcutKey key{qtKey, modifiers & countedModifiers};
    switch (qtKey) {
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as Key_Backtab. Shift is added explicitly because selectAdjacent
        // reads the direction from that flag.
        key = {Qt::Key_Tab, key.modifiers | Qt::ShiftModifier};
        break;
    case Qt::Key_BraceLeft:
        // Shift with a bracket key can arrive as a brace. The key code is changed and the
        // modifiers stay, so adjustNoteTimes still sees Shift.
        key.key = Qt::Key_BracketLeft;
        break;
    case Qt::Key_BraceRight:
        key.key = Qt::Key_BracketRight;
        break;
    case Qt::Key_Enter:
        key.key = Qt::Key_Return;
        break;
    case Qt::Key_Backspace:
        key.key = Qt::Key_Delete;
        break;
    default:
        break;
    }
    return key;
}

// An empty key list matches any key. All required modifiers must be down, and nothing outside
// required and optional may be. The undo row requires Ctrl and allows Shift, so Ctrl+Shift+Z
// matches and Ctrl+Alt+Z does not.
bool App::ShortcutBinding::matches(const ShortcutKey &key) const
{
    if (!keys.isEmpty() && !keys.contains(key.key))
        return false;
    return (key.modifiers & required) == required && !(key.modifiers & ~(required | optional));
}

// Order matters, since handleShortcut takes the first row that gives an answer. A new row that
// needs Ctrl, Alt or Meta has to stand above passModifiedKeys, which ends the lookup for such
// keys. The Left and Right rows do not compete, because each accepts one exact set of modifiers.
// The list is built on the first call and shared afterwards.
const QList<App::ShortcutBinding> &App::shortcutBindings()
{
    const Qt::KeyboardModifiers any = countedModifiers;
    static const QList<ShortcutBinding> rows = {
        {{Qt::Key_Z}, command, shift, byShift<&App::redoEdit, &App::undoEdit>},
        {{Qt::Key_E}, command | shift, none, exportWhenPossible},
        {{Qt::Key_Return}, none, any, tapWithReturn},
        {{Qt::Key_Down, Qt::Key_Up}, none, none, adjustVelocity},
        {{Qt::Key_Tab}, none, shift | command, selectAdjacent},
        {{Qt::Key_BracketRight, Qt::Key_BracketLeft}, none, shift, adjustNoteTimes},
        {{Qt::Key_Left, Qt::Key_Right}, shiftAlt, none, moveNotesToAdjacentBeat},
        {{Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up}, command, none, fineAdjust},
        {{Qt::Key_Left, Qt::Key_Right}, shift, none, nudgeBeats},
        {{}, none, any, passModifiedKeys},
        {{Qt::Key_Home}, none, shift, goHome},
        {{Qt::Key_Space}, none, shift, play},
        {{Qt::Key_Delete}, none, shift, deleteSelection},
        {{Qt::Key_Left, Qt::Key_Right}, none, none, moveCursor},
        {{Qt::Key_A}, none, shift, switchPreviewSource},
        {{Qt::Key_B}, none, shift, always<&App::insertBar>},
        {{Qt::Key_D}, none, shift, byShift<&App::splitSelectedNotesAtPlayhead, &App::markDownbeat>},
        {{Qt::Key_S}, none, shift, always<&App::equalSpreadBeatBars>},
        {{Qt::Key_T}, none, shift, always<&App::tapBeat>},
        {{Qt::Key_L}, none, shift, always<&App::toggleBeatLockFromMenu>},
        {{Qt::Key_M}, none, shift, flipMetronome},
        {{Qt::Key_O}, none, shift, always<&App::removeSelectedNoteOverlaps>},
        {{Qt::Key_U}, none, shift, always<&App::unifySelectedNotes>},
        {{Qt::Key_G}, none, shift, always<&App::toggleGridFromMenu>},
        {{Qt::Key_C}, none, shift, always<&App::toggleCurveFromMenu>},
        {{Qt::Key_Minus}, none, shift, always<&App::zoomOut>},
        {{Qt::Key_Equal}, none, shift, always<&App::zoomIn>},
    };
    return rows;
}

bool App::handleShortcut(const ShortcutKey &key)
{
    for (const ShortcutBinding &row : shortcutBindings()) {
        if (!row.matches(key))
            continue;
        // The condition asks whether the command gave an answer, not whether that answer is true.
        // A held false ends the lookup and leaves the key unused, while nullopt moves on to the
        // next matching row.
        if (const Result used = row.command(*this, key))
            return *used;
    }
    return false;
}

// Returns true when the press or release was used here. The order of the checks decides which keys
// still work during text entry and which may repeat.
bool App::handleKeyEvent(const QKeyEvent &event)
{
    // Typing in the account window's form never triggers a shortcut.
    if (!QApplication::activeWindow() || (accountWindow && QApplication::activeWindow() == accountWindow))
        return false;
    const bool release = event.type() == QEvent::KeyRelease;
    // Handled before the text check, so the held state is cleared even if a text field gained
    // focus while V was down. The release counts as used just when the flag was set.
    if (event.key() == Qt::Key_V && release) {
        const bool held = velocityShortcutHeld;
        velocityShortcutHeld = false;
        return held;
    }
    if (release)
        return false;
    // Stands before the text check because Escape must also be able to cancel a counter that is
    // being edited.
    if (event.key() == Qt::Key_Escape && !event.isAutoRepeat()) {
        handleEscape();
        return true;
    }
    if (isEditingText())
        return false;
    // Comes before the repeat check, so the repeats of a held V are used up here and do not travel
    // on as typing. With Ctrl, Alt, Meta or Shift the key is looked up in the table instead.
    if (event.key() == Qt::Key_V && !(event.modifiers() & countedModifiers)) {
        velocityShortcutHeld = true;
        return true;
    }
    // Holding a key down runs its table command once.
    if (event.isAutoRepeat())
        return false;
    return handleShortcut(shortcutKey(event.key(), event.modifiers()));
}

void App::handleEscape()
{
    // Remembered for the message further down; tap mode and the selections are still dealt with
    // when an edit was cancelled.
    const bool counterCancelled = cancelCounterEditing();
    if (isTapMode)
        finishTapMode();
    if (waveform)
        waveform->setFocus(Qt::OtherFocusReason);

    // One press clears notes, pedal events and beats together, and the flag records whether any of
    // them had a selection.
    bool cleared = false;
    if (!pianoRoll->selectedAnnotationIDs.isEmpty()) {
        pianoRoll->selectedAnnotationIDs.clear();
        redrawNoteEditors();
        cleared = true;
    }
    if (!pedalLane->selectedEventIDs().isEmpty()) {
        pedalLane->setSelectedEventIDs({});
        pedalLane->update();
        cleared = true;
    }
    if (waveform->clearSelection()) {
        waveform->update();
        cleared = true;
    }

    // The cancelled edit takes precedence in the status line, even if selections were cleared by
    // the same press.
    if (counterCancelled) {
        status->setStringValue(QStringLiteral("Cancelled value edit"));
        return;
    }
    if (cleared) {
        status->setStringValue(QStringLiteral("Cleared selection"));
        return;
    }
    // Reached when there was no edit to cancel and no selection to clear. With notes selected
    // during an analysis, the first Escape clears them and a second one cancels the analysis.
    if (engine->isBusy())
        cancelAnalysis();
}

void App::wireKeyboardAndContextMenus()
{
    // The callbacks hold a guarded pointer, so a key or menu request that arrives after the
    // delegate is gone gives false or no menu. The monitor, waveform and piano roll must exist
    // before this runs.
    const QPointer<App> weak(this);
    keyboardMonitor->handler = [weak](QKeyEvent *event) { return weak && weak->handleKeyEvent(*event); };
    waveform->onBeatContextMenu = [weak] { return weak ? weak->makeBeatContextMenu() : nullptr; };
    pianoRoll->onNoteContextMenu = [weak] { return weak ? weak->makeNoteContextMenu() : nullptr; };
}

void App::showKeyboardShortcuts()
{
    // Created on first use and then kept, so later calls present the same window again.
    if (!shortcutReferenceWindowController)
        shortcutReferenceWindowController = new ShortcutReferenceWindow;
    shortcutReferenceWindowController->present(window);
}
