// The beat-map commands shared by the menus, the toolbars and the beat context
// menu, and the three display toggles of the beat map.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SidebarToggleButton.h"
#include "app/ToolButton.h"
#include "pianoroll/PedalLaneView.h"
#include "waveform/BeatMapArithmetic.h"

#include <QApplication>

namespace {

// Plural ending for status messages: 1 gives nothing, while 0 and 3 both give "s".
QString plural(qsizetype count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

// The sender's state follows the flag, and so does its look.
void showToggleState(QAbstractButton *sender, bool on)
{
    if (!sender)
        return;
    sender->setChecked(on);
    // A ToolButton takes its look from a plain field and must be told to update its surface, while
    // the sidebar button does both in its setter. Other button types get only the checked state.
    if (auto *tool = qobject_cast<ToolButton *>(sender)) {
        tool->activeAppearance = on;
        tool->updateSurface();
    } else if (auto *toggle = qobject_cast<SidebarToggleButton *>(sender)) {
        toggle->setActiveAppearance(on);
    }
}

// Does for a menu command what a click does for a checkable button. The toggle methods read the
// new state from the button, so it has to change before they are called.
void flip(QAbstractButton &button)
{
    button.setChecked(!button.isChecked());
}

} // namespace

// The new bar takes its number of beats from the waveform's current meter.
void SCORELOOMAppDelegate::insertBar()
{
    waveform->insertBar(waveform->meterNumerator());
}

// One command for two views. With the focus on the pedal lane its selected events go first; if the
// lane deletes nothing, the command carries on to the selected beats.
void SCORELOOMAppDelegate::deleteBeats()
{
    if (QApplication::focusWidget() == pedalLane.data() && pedalLane->deleteSelectedEvents()) {
        status->setStringValue(QStringLiteral("Deleted selected sustain-pedal events"));
        return;
    }
    // Counted before the deletion because the message needs the number of beats that were
    // selected.
    const qsizetype count = waveform->selectedBeatIndices().size();
    if (count == 0) {
        status->setStringValue(QStringLiteral("Select one or more beat bars before deleting"));
        return;
    }
    waveform->deleteSelectedBeats();
    // The second arg call fills %2 and %3 together. One beat reads "Deleted 1 beat bar · Undo
    // restores it", three read "Deleted 3 beat bars · Undo restores them".
    status->setStringValue(QStringLiteral("Deleted %1 beat bar%2 · Undo restores %3")
                               .arg(count)
                               .arg(plural(count), count == 1 ? QStringLiteral("it") : QStringLiteral("them")));
}

void SCORELOOMAppDelegate::clearAllBeats()
{
    // The call clears the beats and also reports whether there were any, so the message is chosen
    // from its result.
    status->setStringValue(waveform->clearAllBeats() ? QStringLiteral("All beat bars cleared · Undo restores the grid")
                                                     : QStringLiteral("There are no beat bars to clear"));
}

void SCORELOOMAppDelegate::markDownbeat()
{
    const bool changed = waveform->markDownbeatAtCursor();
    // The counters are refreshed whether or not a downbeat was inserted.
    updateCounters(waveform->playhead());
    status->setStringValue(changed ? QStringLiteral("Downbeat inserted at cursor")
                                   : QStringLiteral("Downbeat already at cursor"));
}

// The waveform does the work and reports the outcome as a kind; this method turns each kind into a
// message. Only a real spread moves beats, so only that case refreshes the counters.
void SCORELOOMAppDelegate::equalSpreadBeatBars()
{
    using Kind = WaveformView::EqualBeatSpreadResult::Kind;
    const WaveformView::EqualBeatSpreadResult result = waveform->equallySpreadBeatsToNextDownbeat();
    const int n = result.innerBeats;
    switch (result.kind) {
    case Kind::spread:
        updateCounters(waveform->playhead());
        status->setStringValue(
            QStringLiteral("Equally spread %1 inner beat bar%2 to the next downbeat").arg(n).arg(plural(n)));
        return;
    case Kind::alreadyEven:
        // The verb is part of the second argument: one beat gives "The 1 inner beat bar is already
        // equally spaced", three give "The 3 inner beat bars are already equally spaced".
        status->setStringValue(QStringLiteral("The %1 inner beat bar%2 already equally spaced")
                                   .arg(n)
                                   .arg(n == 1 ? QStringLiteral(" is") : QStringLiteral("s are")));
        return;
    case Kind::needsOneSelectedBeat:
        status->setStringValue(QStringLiteral("Select one starting downbeat before using Equal Spread"));
        return;
    case Kind::notADownbeat:
        status->setStringValue(QStringLiteral("The selected beat bar must be a downbeat"));
        return;
    case Kind::noFollowingDownbeat:
        status->setStringValue(QStringLiteral("No following downbeat was found"));
        return;
    case Kind::noInnerBeats:
        status->setStringValue(QStringLiteral("There are no inner beat bars between these downbeats"));
        return;
    }
}

void SCORELOOMAppDelegate::createSteadyGrid()
{
    const std::optional<double> bpm = beatmap::parseDecimal(tempo->text());
    // Both limits are allowed. Written as a negated range so that a NaN, which fails every
    // comparison, is refused along with text that is not a number.
    if (!bpm || !(*bpm >= 20 && *bpm <= 400)) {
        status->setStringValue(QStringLiteral("Enter a tempo between 20 and 400 BPM first"));
        return;
    }
    // The tempo comes from the text field, the denominator from the waveform's current meter. The
    // result is false when the grid stays as it was.
    const bool changed = waveform->createSteadyGridFromCursor(*bpm, waveform->meterDenominator());
    updateCounters(waveform->playhead());
    status->setStringValue(changed
                               ? QStringLiteral("Created a steady %1 BPM grid from this downbeat").arg(*bpm, 0, 'f', 1)
                               : QStringLiteral("No steady grid was created · the trim range is empty or already "
                                                "holds this grid"));
}

// Takes the new state from the sender, which must already have changed; no sender counts as off.
// The state is then passed on to the waveform, the toolbar button and the menu item so that they
// agree whichever one was used.
void SCORELOOMAppDelegate::toggleBeatLock(QAbstractButton *sender)
{
    const bool on = sender && sender->isChecked();
    waveform->setLocksBeatGrid(on);
    // The beat selection is dropped at each switch, in both directions.
    waveform->clearSelection();
    waveform->update();
    if (lockButton) {
        lockButton->setSymbol(on ? QStringLiteral("link.circle.fill") : QStringLiteral("link"));
        showToggleState(lockButton, on);
        lockButton->setToolTip(on ? QStringLiteral("Move all beat bars together — L")
                                  : QStringLiteral("Move beat bars independently — L"));
    }
    if (linkMenuItem)
        linkMenuItem->setChecked(on);
    status->setStringValue(on ? QStringLiteral("Beat grid linked · dragging any beat moves all bars together")
                              : QStringLiteral("Beat grid unlinked · beat bars can move independently"));
}

// The toolbar button holds the state, so the menu command flips it and then takes the same path as
// a click. Without the button the command does nothing.
void SCORELOOMAppDelegate::toggleBeatLockFromMenu()
{
    if (!lockButton)
        return;
    flip(*lockButton);
    toggleBeatLock(lockButton);
}

namespace {

// Switches a beat-map display to the sender's state, refusing to switch it on
// for audio longer than `limit` seconds.
void toggleDisplay(WaveformView &waveform, QAbstractButton *sender, QAction *menuItem, double limit,
                   bool (WaveformView::*shows)() const, void (WaveformView::*setShows)(bool),
                   AnimatedStatusTextField &status, const QString &refusal)
{
    const bool on = sender && sender->isChecked();
    // The limit itself is still allowed: with 600, audio of exactly 600 s can be switched on.
    // Without a loaded snapshot there is no length to test and the switch goes ahead.
    if (on && waveform.snapshot() && waveform.snapshot()->duration > limit) {
        status.setStringValue(refusal);
        if (sender)
            sender->setChecked(false);
        // Returns before the display is touched; the button was unchecked above because it had
        // already changed when it was clicked.
        return;
    }
    // The setter is called only for a real change. The two member pointers let the grid and the
    // tempo curve share this code.
    if ((waveform.*shows)() != on)
        (waveform.*setShows)(on);
    waveform.update();
    showToggleState(sender, on);
    if (menuItem)
        menuItem->setChecked(on);
}

} // namespace

// The limit is in seconds: 600 is the 10 minutes named in the message, so the two have to be
// changed together.
void SCORELOOMAppDelegate::toggleGrid(QAbstractButton *sender)
{
    toggleDisplay(*waveform, sender, gridMenuItem, 600, &WaveformView::showsBeats, &WaveformView::setShowsBeats,
                  *status, QStringLiteral("Beat Grid is disabled for audio longer than 10 minutes"));
}

// Same path as the grid with a lower limit, 300 seconds for the 5 minutes in the message.
void SCORELOOMAppDelegate::toggleCurve(QAbstractButton *sender)
{
    toggleDisplay(*waveform, sender, curveMenuItem, 300, &WaveformView::showsTempo, &WaveformView::setShowsTempo,
                  *status, QStringLiteral("Tempo Curve is disabled for audio longer than 5 minutes"));
}

// Flips the button first because toggleGrid reads the wanted state from it. If the audio is too
// long, toggleGrid unchecks the button again.
void SCORELOOMAppDelegate::toggleGridFromMenu()
{
    if (!gridButton)
        return;
    flip(*gridButton);
    toggleGrid(gridButton);
}

// Works as toggleGridFromMenu does, with the curve button holding the state.
void SCORELOOMAppDelegate::toggleCurveFromMenu()
{
    if (!curveButton)
        return;
    flip(*curveButton);
    toggleCurve(curveButton);
}
