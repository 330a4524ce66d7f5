// The controller lanes under the roll and the editor gutter beside it: their
// edits, their visibility and the keyboard legend.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DarkLook.h"
#include "app/DropWaveformView.h"
#include "app/SidebarToggleButton.h"
#include "app/Symbols.h"
#include "model/EditDocument.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "timeline/TimeAxis.h"

#include <QAction>
#include <QComboBox>
#include <QMainWindow>
#include <QSettings>
#include <QUndoStack>

namespace {


// Calling setVisible(true) on a widget without a parent would open it as a window of its own, so a
// view not yet placed is left alone.
void setShownInWindow(QWidget *view, bool shown)
{
    if (view && view->parentWidget())
        view->setVisible(shown);
}

} // namespace

// Gives the lanes the same document and time axis and links them with the roll, the gutter and the
// waveform. Edits travel back through callbacks, which hold a guarded pointer because a view could
// still call after the delegate is gone.
void SCORELOOMAppDelegate::wireNoteLanes()
{
    velocityLane->setDocument(document_);
    velocityLane->timeAxis = timeAxis_;
    velocityLane->pianoRoll = pianoRoll;
    pedalLane->setDocument(document_);
    pedalLane->timeAxis = timeAxis_;
    pedalLane->pianoRoll = pianoRoll;
    pianoRoll->velocityLane = velocityLane;
    editorGutter->pianoRoll = pianoRoll;
    editorGutter->waveform = waveform;
    editorGutter->drawChevron = [](QPainter &painter, const QRectF &box) {
        Symbols::draw(painter, QStringLiteral("chevron.right"), box, DarkLook::white(0.7), Symbols::Weight::medium);
    };

    const QPointer<SCORELOOMAppDelegate> weak(this);
    // Velocity belongs to the notes, so this edit takes the same route as a note edit. Pedal
    // events are not notes and get an undo step of their own in registerPedalEdit.
    velocityLane->onChange = [weak](const NoteEdit &edit) {
        if (weak)
            weak->projectNotesChanged(edit.before, edit.after, edit.actionName);
    };
    pedalLane->onChange = [weak](const PedalEdit &edit) {
        if (weak)
            weak->registerPedalEdit(edit);
    };
    const auto movePlayhead = [weak](double seconds) {
        if (weak)
            weak->waveform->setPlayhead(seconds);
    };
    velocityLane->onPlayheadRequest = movePlayhead;
    pedalLane->onPlayheadRequest = movePlayhead;
    velocityLane->onClose = [weak] {
        if (weak)
            weak->setVelocityLaneVisible(false);
    };
    editorGutter->onToggle = [weak] {
        if (weak)
            weak->toggleMIDIPianoRollFromMenu();
    };
    editorGutter->onResize = [weak](double width) {
        if (!weak)
            return;
        // At or below the collapsed width the keyboard is hidden and the width is not stored.
        // editorGutterExpandedWidth thus keeps the last wider value, ready for when the keyboard
        // is shown again.
        if (width <= weak->editorGutterCollapsedWidth) {
            weak->showsMIDIKeyboardLegend = false;
        } else {
            weak->showsMIDIKeyboardLegend = true;
            weak->editorGutterExpandedWidth = width;
        }
        weak->applyMIDIKeyboardLegendVisibility();
    };
    connect(timeAxis_, &TimeAxis::playheadChanged, this, &SCORELOOMAppDelegate::redrawNoteEditors);
    connect(timeAxis_, &TimeAxis::viewportChanged, this, &SCORELOOMAppDelegate::redrawNoteEditors);
}

void SCORELOOMAppDelegate::registerPedalEdit(const PedalEdit &edit)
{
    // Without an undo stack the edit still stands and is still marked and reported; only the undo
    // step is missing.
    if (QUndoStack *stack = undoManager())
        pushPedalUndoStep(*stack, edit);
    if (window)
        window->setWindowModified(true);
    // Counts the whole pedal list after the edit, not the events that changed. One event reads "1
    // CC64 event", none reads "0 CC64 events".
    const qsizetype count = edit.after.size();
    status->setStringValue(QStringLiteral("Edited sustain pedal · %1 CC64 event%2")
                               .arg(count)
                               .arg(count == 1 ? QString() : QStringLiteral("s")));
    refreshAUPreviewAfterEdit();
}

// Does what registerPedalEdit does except for pushing a step, as a restore that recorded itself
// would add to the history it is walking through.
void SCORELOOMAppDelegate::pedalRestored(const QString &name)
{
    if (window)
        window->setWindowModified(true);
    status->setStringValue(name + QStringLiteral(" undone"));
    refreshAUPreviewAfterEdit();
}

// Despite its name this switches the whole controller lane, velocity or pedal. The flag records
// the wish; the lane appears only if updateControllerLaneVisibility finds the roll shown and audio
// loaded as well.
void SCORELOOMAppDelegate::setVelocityLaneVisible(bool visible)
{
    showsVelocityLane = visible;
    QSettings().setValue(QStringLiteral("showsVelocityLane"), visible);
    if (velocityLaneButton)
        velocityLaneButton->setActiveAppearance(visible);
    if (controllerLaneMenuItem)
        controllerLaneMenuItem->setChecked(visible);
    updateControllerLaneVisibility();
    status->setStringValue(visible ? QStringLiteral("Controller lane shown") : QStringLiteral("Controller lane closed"));
}

void SCORELOOMAppDelegate::updateControllerLaneVisibility()
{
    // All three conditions must hold, and then exactly one lane is shown. With controller 64
    // chosen that is the pedal lane, and the gutter takes its height; with any other number it is
    // the velocity lane. If a condition fails, both are hidden and the gutter's lane height is 0.
    const bool shown = showsVelocityLane && showsMIDIRoll && waveform->snapshot().has_value();
    const bool pedal = shown && selectedControllerLaneCC == 64;
    setShownInWindow(velocityLane, shown && !pedal);
    setShownInWindow(pedalLane, pedal);
    // The picker also needs the keyboard legend, so folding the gutter removes the picker but
    // leaves the lane.
    setShownInWindow(controllerLanePicker, shown && showsMIDIKeyboardLegend);
    editorGutter->velocityLaneHeight = !shown ? 0 : (pedal ? pedalLaneHeightConstraint : velocityLaneHeightConstraint);
    editorGutter->update();
}

// Brings the lanes, the gutter, the button and the menu ticks into line with the flags, so callers
// set a flag first and then call this.
void SCORELOOMAppDelegate::applyMIDIKeyboardLegendVisibility()
{
    const bool shown = showsMIDIKeyboardLegend && showsMIDIRoll;
    updateControllerLaneVisibility();
    pianoRoll->showsKeyboardLegend = false; // the gutter draws the keyboard
    pianoRoll->update();
    editorGutter->showsKeyboard = shown;
    editorGutter->pianoRollHeight = showsMIDIRoll ? pianoRollHeightConstraint : 0;
    // A hidden roll also folds the gutter, even while the legend flag stays true, so the keyboard
    // returns with the roll.
    editorGutter->setFixedWidth(int(shown ? editorGutterExpandedWidth : editorGutterCollapsedWidth));
    editorGutter->update();
    if (midiVisibilityButton)
        midiVisibilityButton->setActiveAppearance(shown);
    // The legend's tick follows what is on screen and not its flag; the other two follow their
    // flags. Menu items that do not exist are skipped.
    for (const auto &[item, checked] : {std::pair{midiRollMenuItem.data(), showsMIDIRoll},
                                        {controllerLaneMenuItem.data(), showsVelocityLane},
                                        {midiVisibilityMenuItem.data(), shown}}) {
        if (item)
            item->setChecked(checked);
    }
}
