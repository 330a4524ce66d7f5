// The editors' view options: one setter per option stores the field, writes
// its setting, pushes it into the views and brings the option's toggle, its
// menu check and the status line into step. The toggles, the menus and the
// keys only derive the new value and call the setter.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/EditorDividerHandle.h"
#include "app/SidebarToggleButton.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "services/EngineClient.h"

#include <QAction>
#include <QComboBox>
#include <QSettings>
#include <algorithm>

namespace {

// Controls may be absent, so this helper and the next accept null and the setters need no checks
// of their own.
void setActive(SidebarToggleButton *button, bool active)
{
    if (button)
        button->setActiveAppearance(active);
}

void setChecked(QAction *item, bool checked)
{
    if (item)
        item->setChecked(checked);
}

// Makes a group of items behave like radio buttons: the item whose data equals the tag is checked
// and the others are cleared, so one call is enough after a change.
void checkTagged(const QList<QPointer<QAction>> &items, int tag)
{
    for (const QPointer<QAction> &item : items) {
        if (item)
            item->setChecked(item->data().toInt() == tag);
    }
}

// The converter models whose notes the roll asks for when it is shown empty.
bool transcribesWhenRollShown(const SourceProfile &profile)
{
    // Built once and compared with the profile's raw value exactly, case included. A profile not
    // listed opens an empty roll without starting a job.
    static const QStringList models{QStringLiteral("automatic"), QStringLiteral("piano"),
                                    QStringLiteral("piano_ai_132"), QStringLiteral("guitar"),
                                    QStringLiteral("bass"), QStringLiteral("voice"),
                                    QStringLiteral("vocal_harmony_segmented_research")};
    return models.contains(profile.rawValue());
}

} // namespace

// The table must keep an entry tagged 1: an unknown subdivision is answered with that entry's
// title, found by a second call of this method.
QString SCORELOOMAppDelegate::pianoRollGridName(int subdivision)
{
    for (const TaggedTitle &entry : MainMenuTables::gridSubdivision()) {
        if (entry.tag == subdivision)
            return entry.title;
    }
    return pianoRollGridName(1);
}

// Steps 1, 2, 3, 4 and back to 1. A value outside that range counts as 1, so the next step is 2.
int SCORELOOMAppDelegate::nextPianoRollGrid(int subdivision)
{
    if (subdivision < 1 || subdivision > 4)
        return 2;
    return subdivision == 4 ? 1 : subdivision + 1;
}

// Stores the option and, when it is switched on with a recording already open, also catches up on
// the detection that the import skipped.
void SCORELOOMAppDelegate::setAutoBeatDetection(bool on)
{
    autoBeatDetectionOn = on;
    QSettings().setValue(QStringLiteral("autoBeatDetectionOnImport"), on);
    setChecked(autoBeatMenuItem, on);
    status->setStringValue(on ? QStringLiteral("Auto beat detection on import enabled")
                              : QStringLiteral("Auto beat detection on import disabled"));
    const QUrl source = effectiveSourceURL();
    // Analysis starts only when there is audio, no beats exist yet that it could replace, and the
    // engine is idle. Otherwise the option is just stored.
    if (on && !source.isEmpty() && waveform->beats().isEmpty() && !engine->isBusy())
        analyze(source, true, false, true, false);
}

void SCORELOOMAppDelegate::toggleAutoBeatDetectionFromMenu()
{
    setAutoBeatDetection(!autoBeatDetectionOn);
}

// The button has already flipped its own check state when it calls, so the state is read from it
// rather than inverted here. A null sender counts as off.
void SCORELOOMAppDelegate::toggleReturnToCursorOnStop(QAbstractButton *sender)
{
    returnsToCursorOnStop = sender && sender->isChecked();
    QSettings().setValue(QStringLiteral("returnsToCursorOnStop"), returnsToCursorOnStop);
    setActive(returnToCursorButton, returnsToCursorOnStop);
    status->setStringValue(returnsToCursorOnStop
                               ? QStringLiteral("Playback will return to its starting cursor when stopped")
                               : QStringLiteral("Playback will leave the cursor at the stopping position"));
}

void SCORELOOMAppDelegate::setPianoRollGrid(int subdivision)
{
    // Out-of-range values fall back to 1 rather than to the nearest end: 7 is stored as 1, not 4.
    // The views, the setting and the menu below all get this corrected value.
    pianoRollGridSubdivision = subdivision >= 1 && subdivision <= 4 ? subdivision : 1;
    pianoRoll->gridSubdivision = std::clamp(pianoRollGridSubdivision, 1, 8);
    pianoRoll->update();
    QSettings().setValue(QStringLiteral("pianoRollGridSubdivision"), pianoRollGridSubdivision);
    checkTagged(pianoRollGridMenuItems, pianoRollGridSubdivision);
    const QString name = pianoRollGridName(pianoRollGridSubdivision);
    if (pianoRollGridButton) {
        // The button is lit only for a grid finer than 1, while the tooltip names the grid in
        // either case.
        pianoRollGridButton->setActiveAppearance(pianoRollGridSubdivision > 1);
        pianoRollGridButton->setToolTip(QStringLiteral("Piano Roll Grid: ") + name);
    }
    status->setStringValue(QStringLiteral("Piano roll grid: ") + name);
}

void SCORELOOMAppDelegate::cyclePianoRollGrid()
{
    setPianoRollGrid(nextPianoRollGrid(pianoRollGridSubdivision));
}

void SCORELOOMAppDelegate::setPianoRollSnapEnabled(bool on)
{
    pianoRollSnapEnabled = on;
    // The roll keeps its own copy of the option, so the field and the copy have to change
    // together.
    pianoRoll->snapsAnnotationsToGrid = on;
    QSettings().setValue(QStringLiteral("pianoRollSnapEnabled"), on);
    setActive(pianoRollSnapButton, on);
    setChecked(pianoRollSnapMenuItem, on);
    status->setStringValue(on ? QStringLiteral("MIDI note snap enabled · edits follow the visible piano-roll grid")
                              : QStringLiteral("MIDI note snap disabled · edits use free timing"));
}

void SCORELOOMAppDelegate::togglePianoRollSnapFromMenu()
{
    setPianoRollSnapEnabled(!pianoRollSnapEnabled);
}

void SCORELOOMAppDelegate::setMIDINoteNamesVisible(bool visible)
{
    showsMIDINoteNames = visible;
    // This copy is what the roll reads, and it takes the update() below for the change to be
    // painted.
    pianoRoll->showsNoteNames = visible;
    pianoRoll->update();
    QSettings().setValue(QStringLiteral("showsMIDINoteNames"), visible);
    setActive(noteNamesButton, visible);
    setChecked(noteNamesMenuItem, visible);
    status->setStringValue(visible ? QStringLiteral("MIDI note names shown") : QStringLiteral("MIDI note names hidden"));
}

void SCORELOOMAppDelegate::toggleMIDINoteNamesFromMenu()
{
    setMIDINoteNamesVisible(!showsMIDINoteNames);
}

void SCORELOOMAppDelegate::selectControllerLane(int tag)
{
    // There are two lanes, 64 for the pedal and 0 for velocity. Any other tag becomes 0, so a tag
    // of 1 selects velocity and is stored as such.
    selectedControllerLaneCC = tag == 64 ? 64 : 0;
    QSettings().setValue(QStringLiteral("controllerLaneCC"), selectedControllerLaneCC);
    // findData gives -1 when the picker has no such entry; it then keeps its current choice
    // instead of being blanked.
    if (const int index = controllerLanePicker->findData(selectedControllerLaneCC); index >= 0)
        controllerLanePicker->setCurrentIndex(index);
    checkTagged(controllerLaneMenuItems, selectedControllerLaneCC);
    // Called after the field is set, since the lane to show follows from the selection.
    updateControllerLaneVisibility();
    status->setStringValue(selectedControllerLaneCC == 64 ? QStringLiteral("Sustain Pedal lane · MIDI CC64")
                                                          : QStringLiteral("Velocity lane"));
}

void SCORELOOMAppDelegate::selectControllerLaneFromMenu(int tag)
{
    selectControllerLane(tag);
}

void SCORELOOMAppDelegate::setPlaybackFollowMode(PlaybackFollowMode mode)
{
    const bool centered = mode == PlaybackFollowMode::centered;
    // The mode lives in the waveform view, not in a field here; togglePlaybackFollow reads it back
    // from there to find the other mode.
    waveform->setPlaybackFollowMode(mode);
    QSettings().setValue(QStringLiteral("playbackFollowMode"), WaveformView::rawValue(mode));
    // The two menu items are set as a pair, so exactly one of those present is checked.
    setChecked(centeredCursorMenuItem, centered);
    setChecked(pageCursorMenuItem, !centered);
    if (followButton) {
        const QString description = centered ? QStringLiteral("Centered Cursor") : QStringLiteral("Page at Screen Edge");
        followButton->setSymbol(centered ? QStringLiteral("viewfinder")
                                         : QStringLiteral("rectangle.leadinghalf.inset.filled"),
                                description);
        // Lit in both modes, because the button chooses between two ways of following and has no
        // off state. Symbol and tooltip tell them apart.
        followButton->setActiveAppearance(true);
        followButton->setToolTip(QStringLiteral("Playback follow: ") + description);
    }
    status->setStringValue(centered ? QStringLiteral("Playback follow: cursor stays centered")
                                    : QStringLiteral("Playback follow: view advances at the screen edge"));
}

void SCORELOOMAppDelegate::togglePlaybackFollow()
{
    setPlaybackFollowMode(waveform->playbackFollowMode() == PlaybackFollowMode::centered ? PlaybackFollowMode::page
                                                                                          : PlaybackFollowMode::centered);
}

void SCORELOOMAppDelegate::setNormalizeEnabled(bool on)
{
    // Switching while a job runs would delete the normalised file and start
    // nothing, leaving the option shown out of step with the audio in use.
    if (engine->isBusy()) {
        // A click may already have flipped the check mark, so both controls are set back to the
        // unchanged field.
        setActive(normalizeButton, normalizesWaveform);
        setChecked(normalizeMenuItem, normalizesWaveform);
        status->setStringValue(QStringLiteral("Wait for the current process to finish"));
        return;
    }
    normalizesWaveform = on;
    waveform->setNormalizesWaveform(false); // the option changes the audio, never the drawing scale
    waveform->update();
    setActive(normalizeButton, on);
    setChecked(normalizeMenuItem, on);
    // Playback ends before the normalised file, which it may be using, is removed further down.
    stopPlayback();
    // Edited audio takes precedence over the imported source. The normalised file is not
    // considered, so switching on again starts from the audio before normalisation, not from an
    // earlier result.
    const QUrl source = !editedSourceURL.isEmpty() ? editedSourceURL : sourceURL;
    // Done in both directions: switching off no longer needs the file, and switching on makes a
    // new one.
    removeNormalizedSource();
    // With nothing open there is no audio to process, so the change ends with the field, the
    // controls and the status line.
    if (source.isEmpty()) {
        status->setStringValue(on ? QStringLiteral("Audio normalization on") : QStringLiteral("Audio normalization off"));
        return;
    }
    // Both ways analyse again, because the audio in use has changed, and both pass on whether
    // beats are to be detected.
    if (on)
        normalizeAndAnalyze(source, autoBeatDetectionOn);
    else
        analyze(source, autoBeatDetectionOn, false, true, false);
}

void SCORELOOMAppDelegate::toggleNormalizeFromMenu()
{
    setNormalizeEnabled(!normalizesWaveform);
}

void SCORELOOMAppDelegate::toggleMIDIPianoRoll()
{
    toggleMIDIPianoRollFromMenu();
}

void SCORELOOMAppDelegate::toggleMIDIRoll()
{
    // Flipped before any view is touched, so that the calls below already see the new state.
    showsMIDIRoll = !showsMIDIRoll;
    setActive(midiRollButton, showsMIDIRoll);
    const auto place = [](QWidget *view, bool shown) {
        if (view && view->parentWidget())
            view->setVisible(shown);
    };
    if (showsMIDIRoll) {
        place(pianoRoll, true);
        // The lanes are not shown directly here: which one belongs on screen depends on the
        // selected controller, and that choice is made in one place.
        updateControllerLaneVisibility();
        place(editorDivider, true);
        const QUrl source = effectiveSourceURL();
        // Opening an empty roll asks for its notes, but only for a listed profile, with audio open
        // and the engine idle. In all other cases the roll just opens.
        if (pianoRoll->notes().isEmpty() && transcribesWhenRollShown(selectedSourceProfileValue) && !source.isEmpty()
            && !engine->isBusy())
            beginPitchPreview(source, false);
        else
            status->setStringValue(QStringLiteral("MIDI roll shown"));
    } else {
        // Closing hides both lanes and the picker whichever lane was chosen;
        // selectedControllerLaneCC is left alone, so the choice survives.
        for (QWidget *view : std::initializer_list<QWidget *>{pianoRoll, velocityLane, pedalLane, controllerLanePicker,
                                                              editorDivider})
            place(view, false);
        status->setStringValue(QStringLiteral("MIDI roll closed"));
    }
    // Runs for opening and closing alike, once the roll's new state is in place.
    applyMIDIKeyboardLegendVisibility();
}

void SCORELOOMAppDelegate::toggleMIDIRollFromMenu()
{
    // The button stands for the roll being available: without it the menu command does nothing.
    if (midiRollButton)
        toggleMIDIRoll();
}

void SCORELOOMAppDelegate::toggleDrumNoteNames()
{
    // The check mark itself is the state being toggled; roll and gutter each receive a copy and
    // must agree, as they label the same lanes.
    const bool shown = !(drumNamesMenuItem && drumNamesMenuItem->isChecked());
    setChecked(drumNamesMenuItem, shown);
    pianoRoll->showsDrumLaneNames = shown;
    editorGutter->showsDrumNames = shown;
    pianoRoll->update();
    editorGutter->update();
    status->setStringValue(shown ? QStringLiteral("Drum note names shown") : QStringLiteral("Drum note names hidden"));
}

// The argument is ignored: locking and unlocking both leave the roll and its button enabled.
void SCORELOOMAppDelegate::setMIDIRollPlaybackLocked(bool)
{
    // The roll stays editable while it plays.
    pianoRoll->interactionEnabled = true;
    pianoRoll->update();
    if (midiRollButton)
        midiRollButton->setEnabled(true);
}

// The amount is the change of the roll's size, so the waveform grows by a negative step and the
// roll by a positive one.
void SCORELOOMAppDelegate::growWaveform()
{
    resizePianoRoll(-30);
}

void SCORELOOMAppDelegate::growPianoRoll()
{
    resizePianoRoll(30);
}
