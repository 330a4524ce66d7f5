/*
 * Builds the controller's object graph, takes it down again and loads the stored options. The
 * constructor makes the document and the time axis first, hands them to the views, then wires the
 * parts and reads the settings into them. The fixed widgets are created without a parent and
 * belong to the controller until a window's view tree takes them. The destructor relies on that:
 * it deletes the window with everything placed in it, then whatever is still without a parent.
 */
#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ApplicationKeyMonitor.h"
#include "app/ShortcutReferenceWindow.h"
#include "app/EditorDividerHandle.h"
#include "app/KnobHandle.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SettingsValues.h"
#include "app/SidebarToggleButton.h"
#include "audio/AudioRecorder.h"
#include "audio/LiveMIDIRoute.h"
#include "audio/MIDIInputManager.h"
#include "model/EditDocument.h"
#include "pianoroll/EditorGutterView.h"
#include "pianoroll/PedalLaneView.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneView.h"
#include "services/EngineClient.h"
#include "timeline/TimeAxis.h"

#include <QComboBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <algorithm>
#include <limits>

namespace {

// The field has no parent yet; fixedWidgets() lists it so that the destructor can find it if it is
// never placed.
ReplaceOnClickTextField *makeCounterField(const char *text)
{
    return new ReplaceOnClickTextField(QString::fromUtf8(text));
}

// Narrows without wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int clampedToInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

SCORELOOMAppDelegate::SCORELOOMAppDelegate()
{
    // These three are QObject children of the controller, so they are deleted after the
    // destructor's body has run, later than the views that point to them.
    document_ = new EditDocument(this);
    timeAxis_ = new TimeAxis(this);
    engine = new EngineClient(EngineRuntimeSearch::forThisApplication(), this);

    barField = makeCounterField("1");
    beatField = makeCounterField("1");
    clock = makeCounterField("00:00:00");
    tempo = makeCounterField("60");
    meter = makeCounterField("4/4");

    waveform = new DropWaveformView;
    waveform->setDocument(document_);
    waveform->setTimeAxis(timeAxis_);
    pianoRoll = new PianoRollView;
    pianoRoll->setDocument(document_);
    pianoRoll->timeAxis = timeAxis_;
    pianoRoll->waveformHooks = waveform;
    velocityLane = new VelocityLaneView;
    pedalLane = new PedalLaneView;
    editorGutter = new EditorGutterView;
    wireNoteLanes();
    trackEditsSinceMIDIImport();

    recentProjectsMenu = new QMenu(QStringLiteral("Open Recent"));
    // The window is looked up at each prompt, because none has been set at this point.
    projectPrompts = ProjectPrompts::modal([this] { return window.data(); });

    status = new AnimatedStatusTextField(QStringLiteral("Drop an audio recording or phone video to begin"));
    useLocalTrainingSetup(LocalTrainingSetup::forThisApplication());
    launchTrainingWorkerForItem = [this](const QUrl &metadataURL, const QString &modelTitle) {
        launchLocalTrainingWorker({metadataURL.toLocalFile()}, modelTitle);
    };
    progress = new QProgressBar;
    cancel = new QPushButton(QStringLiteral("Cancel"));
    gainHandle = new WaveformGainHandle;
    pianoRollZoomHandle = new PianoRollZoomHandle;
    controllerLanePicker = new QComboBox;
    editorDivider = new EditorDividerHandle;

    keyboardMonitor = new ApplicationKeyMonitor(this);
    wireKeyboardAndContextMenus();

    // Needs the waveform to exist, as the follow mode is stored straight into it.
    readSettings();
    wireTransportCounters();
    createSourceImport();
    rebuildRecentProjectsMenu();
}

SCORELOOMAppDelegate::~SCORELOOMAppDelegate()
{
    // Goes first, so that no key event reaches the controller while its parts are being deleted.
    if (keyboardMonitor)
        keyboardMonitor->remove();
    // The roll's links are cut before anything is deleted, since the waveform may be destroyed
    // before the roll when the window takes both down.
    if (pianoRoll) {
        pianoRoll->timeAxis = nullptr;
        pianoRoll->waveformHooks = nullptr;
    }
    if (velocityLane)
        velocityLane->timeAxis = nullptr;
    if (pedalLane)
        pedalLane->timeAxis = nullptr;
    delete shortcutReferenceWindowController.data();
    delete accountWindow.data(); // with the account form's fields
    delete window.data();
    // A menu bar that was given a parent is deleted by that parent; deleting it here as well would
    // free it twice.
    if (mainMenuBar_ && !mainMenuBar_->parentWidget())
        delete mainMenuBar_.data();
    // Whatever the window's view tree did not take is still the controller's.
    for (QWidget *widget : fixedWidgets()) {
        // A parent means that another widget owns this one and will delete it.
        if (widget && !widget->parentWidget())
            delete widget;
    }
    // The pane options' toggles are offered in menus, never placed.
    for (const QPointer<SidebarToggleButton> &toggle : audioPaneOptions + midiPaneOptions) {
        if (toggle && !toggle->parentWidget())
            delete toggle.data();
    }
    delete recentProjectsMenu.data();
}

// The destructor asks for this list after deleting the window, so entries destroyed with it must
// read as null by then. A new widget created without a parent in the constructor belongs here too,
// or it leaks when never placed.
QList<QWidget *> SCORELOOMAppDelegate::fixedWidgets() const
{
    return {barField, beatField, clock, tempo, meter, waveform, pianoRoll,
            velocityLane, pedalLane, editorGutter, status, progress, cancel, gainHandle, pianoRollZoomHandle, controllerLanePicker, editorDivider};
}

// Fills the option fields from the stored settings, each with its own default. It writes nothing
// back and does not touch menus or buttons.
void SCORELOOMAppDelegate::readSettings()
{
    using namespace SettingsValues;
    const QSettings settings;

    midiInputEnabled = readBool(settings, QStringLiteral("midiInputEnabled"), true);

    // A MIDI unique id is 32 bits wide; anything outside that range listens to all sources.
    if (settings.contains(QStringLiteral("midiInputUniqueID"))) {
        // Read as 64 bits so that the range can be checked before narrowing; a value outside it
        // leaves the selection unset.
        const qint64 id = toInteger(settings.value(QStringLiteral("midiInputUniqueID")));
        if (id >= std::numeric_limits<qint32>::min() && id <= std::numeric_limits<qint32>::max())
            selectedMIDIInputUniqueID = qint32(id);
    }

    if (settings.contains(QStringLiteral("audioInputDeviceUID")))
        selectedAudioInputUID = settings.value(QStringLiteral("audioInputDeviceUID")).toString();

    // The default is the first two channels. It stays when neither key holds anything usable.
    selectedAudioInputChannels = QList<int>{0, 1};
    const QVariant storedChannels = settings.value(QStringLiteral("audioInputDeviceChannels"));
    // The list has priority over the single-channel key, which is consulted only when the list
    // cannot be read as integers.
    if (const auto channels = integerList(storedChannels)) {
        QList<int> list;
        for (qint64 channel : *channels)
            list.append(clampedToInt(channel));
        selectedAudioInputChannels = list;
    } else if (settings.contains(QStringLiteral("audioInputDeviceChannel"))) {
        const qint64 channel = toInteger(settings.value(QStringLiteral("audioInputDeviceChannel")));
        selectedAudioInputChannels = QList<int>{clampedToInt(channel)};
    } else if (settings.contains(QStringLiteral("audioInputDeviceChannels"))
               && (!storedChannels.isValid()
                   || (storedChannels.typeId() == QMetaType::QVariantList && storedChannels.toList().isEmpty()))) {
        // An empty list is how the choice of all input channels is kept (the
        // settings file writes it as an invalid value).
        selectedAudioInputChannels.reset();
    }

    selectedControllerLaneCC = clampedToInt(readInteger(settings, QStringLiteral("controllerLaneCC"), 0));
    autoBeatDetectionOn = readBool(settings, QStringLiteral("autoBeatDetectionOnImport"), true);
    returnsToCursorOnStop = readBool(settings, QStringLiteral("returnsToCursorOnStop"), false);
    // A missing or unknown name yields no mode, and value_or then picks the original sound.
    midiPreviewPlaybackMode
        = MIDIPreviewPlaybackModes::fromRawValue(settings.value(QStringLiteral("midiPreviewPlaybackMode")).toString())
              .value_or(MIDIPreviewPlaybackMode::original);
    const qint64 subdivision = readInteger(settings, QStringLiteral("pianoRollGridSubdivision"), 2);
    // An absent value and an out-of-range one both end as 2; a stored 7 is not cut to 4.
    pianoRollGridSubdivision = subdivision >= 1 && subdivision <= 4 ? int(subdivision) : 2;
    pianoRollSnapEnabled = readBool(settings, QStringLiteral("pianoRollSnapEnabled"), true);
    showsVelocityLane = readBool(settings, QStringLiteral("showsVelocityLane"), true);
    showsMIDINoteNames = readBool(settings, QStringLiteral("showsMIDINoteNames"), true);
    waveform->setPlaybackFollowMode(
        WaveformView::playbackFollowModeFromRawValue(settings.value(QStringLiteral("playbackFollowMode")).toString())
            .value_or(PlaybackFollowMode::centered));
}
