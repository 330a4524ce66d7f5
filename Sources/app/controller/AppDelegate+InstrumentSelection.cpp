// The instrument submenu: listing the installed instruments by maker,
// choosing one, bringing back the last choice at launch, and the editor panel.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "audio/AUInstrumentHost.h"
#include "audio/AudioUnitError.h"
#include "audio/InstrumentCatalogue.h"
#include "audio/InstrumentMenuGroups.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Written only after a chosen instrument has loaded, and read back by
// restoreLastAudioUnitSelection.
const QString selectedInstrumentKey = QStringLiteral("selectedAudioUnitInstrument");

// The name counts as well as the three component codes, so an entry with equal codes but another
// name gets no tick. With nothing selected no entry matches.
bool isSelected(const std::optional<AUInstrumentIdentity> &selected, const InstrumentComponent &component)
{
    return selected && selected->componentType == component.type && selected->componentSubType == component.subtype
           && selected->componentManufacturer == component.manufacturer && selected->name == component.name;
}

} // namespace

// Width and height are decided separately. A preferred 800 by 100 with a fitting size of 500 by
// 300 gives 800 by 420: the width passes its limit of 240, while the height misses 160 and falls
// back to the larger of 300 and 420. A widget that states no sizes ends at 620 by 420.
QSize SCORELOOMAppDelegate::audioUnitEditorPanelSize(QSize preferred, QSize fitting)
{
    const int width = preferred.width() > 240 ? preferred.width() : std::max(fitting.width(), 620);
    const int height = preferred.height() > 160 ? preferred.height() : std::max(fitting.height(), 420);
    return {width, height};
}

void SCORELOOMAppDelegate::markEditedWhenProjectOpen()
{
    // Only ever sets the mark: unsaved edits without a project keep theirs.
    if (window && !transcriptionProjectURL.isEmpty())
        window->setWindowModified(true);
}

// Empties the menu and the key table together and refills both from one scan, so each instrument
// entry's key can be looked up on a click. It also runs after a successful load, which is how the
// tick moves to the new instrument.
void SCORELOOMAppDelegate::rebuildAudioUnitInstrumentMenu()
{
    if (!audioUnitInstrumentMenu)
        return;
    QMenu *menu = audioUnitInstrumentMenu;
    menu->clear();
    audioUnitComponents.clear();

    const QList<InstrumentComponent> components = AUInstrumentHost::availableComponents();
    if (components.isEmpty()) {
        menu->addAction(QStringLiteral("No Audio Unit Instruments Found"))->setEnabled(false);
    } else {
        // The host is asked for its selection only if there is one already. Otherwise the menu is
        // built with no entry ticked.
        const std::optional<AUInstrumentIdentity> selected =
            hasAUInstrumentHost() ? auInstrumentHost().selectedIdentity() : std::nullopt;
        for (const InstrumentMenuGroup &group : InstrumentMenuGroups::group(components)) {
            QMenu *submenu = menu->addMenu(group.title);
            for (const InstrumentComponent &component : group.components) {
                const QString key = AUInstrumentIdentity::componentKey(component);
                audioUnitComponents.insert(key, component);
                QAction *item = submenu->addAction(component.name);
                item->setObjectName(QStringLiteral("selectAudioUnitInstrument:"));
                item->setData(key);
                item->setCheckable(true);
                item->setChecked(isSelected(selected, component));
                // The key is captured by value because the loop variable is gone by the time of
                // the click. The component itself is looked up then, in the table as it stands.
                connect(item, &QAction::triggered, this, [this, key] { selectAudioUnitInstrument(key); });
            }
        }
    }
    menu->addSeparator();
    QAction *refresh = menu->addAction(QStringLiteral("Refresh Audio Units"));
    refresh->setObjectName(QStringLiteral("refreshAudioUnits"));
    connect(refresh, &QAction::triggered, this, &SCORELOOMAppDelegate::refreshAudioUnits);
}

void SCORELOOMAppDelegate::refreshAudioUnits()
{
    rebuildAudioUnitInstrumentMenu();
    status->setStringValue(QStringLiteral("Audio Unit instrument list refreshed"));
}

// Starts a load and returns; the outcome is handled in the callback. A key that is no longer in
// the table is ignored, before playback or the open editor is disturbed.
void SCORELOOMAppDelegate::selectAudioUnitInstrument(const QString &componentKey)
{
    const auto found = audioUnitComponents.constFind(componentKey);
    if (found == audioUnitComponents.constEnd())
        return;
    // A copy, because rebuilding the menu clears the table and would leave a reference into it
    // dangling.
    const InstrumentComponent component = *found;
    if (isPlaybackActive())
        stopPlayback();
    // The open panel shows the outgoing instrument's editor, so it is closed and forgotten before
    // the next one loads.
    if (audioUnitEditorPanel)
        audioUnitEditorPanel->close();
    audioUnitEditorPanel = nullptr;
    status->setStringValue(QStringLiteral("Loading Audio Unit · ") + component.name + QStringLiteral("…"));

    const QPointer<SCORELOOMAppDelegate> weak(this);
    auInstrumentHost().load(component, std::nullopt, [weak](const AUInstrumentHost::LoadResult &result) {
        // The delegate may be gone when the load reports back; the guarded pointer is then null
        // and nothing is touched.
        if (!weak)
            return;
        if (const auto *error = std::get_if<ScoreloomError>(&result)) {
            weak->status->setStringValue(QStringLiteral("Could not load Audio Unit · ") + error->message);
            weak->showAudioUnitLoadAlert(*error);
            return;
        }
        const auto &identity = std::get<AUInstrumentIdentity>(result);
        // Saved on success alone, so a failed choice leaves the last working instrument for the
        // next launch.
        QSettings().setValue(selectedInstrumentKey, identity.dictionary());
        // Picking an instrument moves the preview off the original sound so that it can be heard.
        // Any other preview mode is kept.
        if (weak->midiPreviewPlaybackMode == MIDIPreviewPlaybackMode::original)
            weak->setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::instrument);
        weak->rebuildAudioUnitInstrumentMenu();
        weak->markEditedWhenProjectOpen();
        weak->status->setStringValue(QStringLiteral("Audio Unit ready · ") + identity.name);
    });
}

// If audioUnitLoadAlert is set, it takes the error in place of the message box, whose exec would
// block until it is dismissed.
void SCORELOOMAppDelegate::showAudioUnitLoadAlert(const ScoreloomError &error)
{
    if (audioUnitLoadAlert) {
        audioUnitLoadAlert(error);
        return;
    }
    QMessageBox alert(QMessageBox::Warning, QStringLiteral("Could Not Load Audio Unit"), error.message,
                      QMessageBox::Ok, window);
    alert.setText(QStringLiteral("Could Not Load Audio Unit"));
    alert.setInformativeText(error.message);
    alert.exec();
}

// A quieter path than a choice from the menu: no status text, no alert and no modified mark, since
// bringing back a saved choice is not an edit. No saved identity, no matching component and a
// failed load all end in the original sound.
void SCORELOOMAppDelegate::restoreLastAudioUnitSelection()
{
    const auto fallBackToOriginal = [this] {
        if (midiPreviewPlaybackMode != MIDIPreviewPlaybackMode::original)
            setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::original);
    };
    const std::optional<AUInstrumentIdentity> identity =
        AUInstrumentIdentity::fromDictionary(QSettings().value(selectedInstrumentKey).toMap());
    const std::optional<InstrumentComponent> component =
        identity ? InstrumentCatalogue::componentMatching(AUInstrumentHost::availableComponents(), *identity)
                 : std::nullopt;
    if (!component) {
        fallBackToOriginal(); // the setting stays for a later launch
        return;
    }
    const QPointer<SCORELOOMAppDelegate> weak(this);
    auInstrumentHost().load(*component, std::nullopt, [weak](const AUInstrumentHost::LoadResult &result) {
        if (!weak)
            return;
        if (std::holds_alternative<AUInstrumentIdentity>(result))
            weak->rebuildAudioUnitInstrumentMenu();
        else if (weak->midiPreviewPlaybackMode != MIDIPreviewPlaybackMode::original)
            weak->setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode::original);
    });
}

void SCORELOOMAppDelegate::showAudioUnitEditor()
{
    if (!hasAUInstrumentHost() || !auInstrumentHost().selectedIdentity()) {
        status->setStringValue(AudioUnitError::make(AudioUnitError::EditorWithoutInstrument).message);
        return;
    }
    const QPointer<SCORELOOMAppDelegate> weak(this);
    auInstrumentHost().requestEditor([weak](const AUInstrumentHost::EditorResult &result) {
        if (!weak) {
            // The result hands over a bare widget. With the delegate gone nothing else here would
            // take it, so it is deleted to avoid a leak.
            if (auto *const *editor = std::get_if<QWidget *>(&result))
                delete *editor;
            return;
        }
        if (const auto *error = std::get_if<ScoreloomError>(&result)) {
            weak->status->setStringValue(error->message);
            return;
        }
        QWidget *editor = std::get<QWidget *>(result);
        // Opening the editor already marks an open project as changed, before any control in it is
        // moved.
        weak->markEditedWhenProjectOpen();
        // The main window is the parent, so the panel is destroyed with it. Adding the editor to
        // the layout makes the panel its parent in turn.
        auto *panel = new QWidget(weak->window, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        auto *layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        const std::optional<AUInstrumentIdentity> &selected = weak->auInstrumentHost().selectedIdentity();
        panel->setWindowTitle(selected ? selected->name : QStringLiteral("Audio Unit Instrument"));
        panel->resize(audioUnitEditorPanelSize(editor->baseSize(), editor->sizeHint()));
        if (weak->window) {
            // A rectangle of the panel's size is centred on the main window, and its corner
            // becomes the panel's position. With the window's centre at (700, 450), a 620 by 420
            // panel goes to (391, 241).
            QRect frame(QPoint(), panel->size());
            frame.moveCenter(weak->window->frameGeometry().center());
            panel->move(frame.topLeft());
        }
        panel->show();
        panel->raise();
        panel->activateWindow();
        // Remembered so that choosing another instrument can close it.
        weak->audioUnitEditorPanel = panel;
    });
}
