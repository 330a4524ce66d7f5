#pragma once

#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "services/SourceProfile.h"
#include "waveform/WaveformView.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMainWindow;
class QMenu;
class QProcess;
class QProgressBar;
class QPushButton;
class QTimer;
class QUndoStack;
class QWidget;

struct AnalysisSnapshot;
class AnimatedStatusTextField;
class DropWaveformView;
class EngineClient;
class PianoRollView;
class ApplicationKeyMonitor;
class EditorDividerHandle;
class PianoRollZoomHandle;
class ReplaceOnClickTextField;
class ToolButton;
class WaveformGainHandle;

// The application controller: one object for the whole process. It owns every
// long-lived view, engine and menu reference, the persisted view settings and the
// document state. Its methods live in one file per topic, named
// AppDelegate+Topic.cpp, in the directory of the subsystem that owns the topic.
//
// The state below is grouped by subsystem. Every subsystem's topic files and the
// tests use it directly, so it is public. Widgets marked "fixed" are created with
// the controller and never replaced; the window's view tree owns them once they
// are placed, and the controller deletes the ones never placed.
class SCORELOOMAppDelegate : public QObject {
    Q_OBJECT

public:
    SCORELOOMAppDelegate();
    ~SCORELOOMAppDelegate() override;

    SCORELOOMAppDelegate(const SCORELOOMAppDelegate &) = delete;
    SCORELOOMAppDelegate &operator=(const SCORELOOMAppDelegate &) = delete;

    // ---- Lifecycle (AppDelegate+Lifecycle.cpp) ----

    // Connects the application's quit and activation signals to the controller and
    // queues applicationDidFinishLaunching() for the first turn of the event loop.
    void installAsApplicationDelegate();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    void applicationDidResignActive();
    // Closes the main window as its close button would; the application then quits.
    void closeWindow();

    // ---- Window content (AppDelegate+Layout.cpp) ----

    // The main window's content, built once at launch: header, editor stage,
    // transport toolbar and activity row, with the editors' callbacks installed.
    QWidget *buildInterface();
    QWidget *makeHeader();
    // The transport counter strip of the header: bar and beat, time, tempo, meter.
    QWidget *makeCounter();
    QWidget *makeWaveformStage();
    QWidget *makeToolbar();
    QWidget *makeActivity();
    // A container with `views` in a row, centred, at least 4 points from its sides.
    static QWidget *centeredCell(const QList<QWidget *> &views, double spacing);
    // `content` under a small caption, `width` wide.
    static QWidget *counterCell(const QString &title, QWidget *content, double width);
    // The rounded, translucent panel behind floating controls.
    static QWidget *makeGlassCell();
    // Shows `views` and fades them in together from transparent, easing out;
    // for views without a graphics effect of their own.
    static void fadeInTogether(const QList<QWidget *> &views, double duration);
    // Redraws the piano roll and the lanes under it.
    void redrawNoteEditors();

    // ---- Undo (AppDelegate+Undo.cpp) ----

    // The main window's undo history; none without a window.
    QUndoStack *undoManager();
    // A beat-map edit from the waveform: one undo step holding both states (and
    // the meter denominators of a meter commit that changed the denominator, as
    // meterDenominatorChangeOfEdit gives them), named `name`
    // in the Undo and Redo commands and the status line; marks the window as
    // edited. Does nothing without a window.
    void registerEdit(const WaveformView::EditState &before, const WaveformView::EditState &after,
                      const QString &name);
    // A note edit: one undo step holding both note lists. The caller stores the
    // notes, marks the window and words the outcome itself.
    void registerAnnotationEdit(const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                                const QString &name);
    void undoEdit();
    void redoEdit();
    // Forgets every undo step. Whatever replaces the audio or the time axis the
    // steps were recorded on calls it, so that no undo applies old beats or notes
    // to new audio: a processed trim, a MIDI or tempo-map import, a project
    // opened, a new source analysed (with rememberSource), a new project, a
    // start from scratch, another review clip.
    void clearUndoHistory();
    // What an undo or redo step puts back.
    void restoreBeatMap(const WaveformView::EditState &state, std::optional<int> denominator, const QString &name);
    void restoreAnnotationNotes(const QList<MIDINotePreview> &notes, const QString &name);

    // ---- Temporary source audio (AppDelegate+TemporaryAudio.cpp) ----

    // The audio actually worked on: the normalised file, else the edited file,
    // else the source; empty without a source.
    QUrl effectiveSourceURL() const;
    void removeNormalizedSource();
    void removeEditedSource(const QUrl &except = {});

    // ---- Transport counters (Sources/waveform/AppDelegate+Counters.cpp) ----

    // Connects the five counters once, when the controller is created: Return
    // commits (bar and beat both move to the typed position), focus begins and
    // ends an edit, Escape cancels it. The window layout only places them.
    void wireTransportCounters();
    // Shows the clock, bar, beat and local tempo for a time; a counter being
    // typed in is left alone. During a recording only the clock changes.
    void updateCounters(double seconds);
    // The clock counter as minutes:seconds:hundredths, unless it is being edited.
    void updateTimeDisplay(double seconds);
    void controlTextDidBeginEditing(QLineEdit *field);
    void controlTextDidEndEditing(QLineEdit *field);
    bool isCounterBeingEdited(const QLineEdit *field) const;
    // The counters' part of Escape: puts back the text of the first counter
    // being edited and returns the keyboard to the waveform. False when no
    // counter was being edited.
    bool cancelCounterEditing();
    void moveToCounterPosition();
    void commitBar() { moveToCounterPosition(); }
    void commitBeat() { moveToCounterPosition(); }
    void commitTime();
    void commitTempo();
    void commitMeter();
    // Set only while a meter commit hands its edit to the undo registration:
    // the controller's meter denominator before and after that edit, which the
    // beat-map edit state does not hold, so that undo and redo can restore it.
    struct MeterDenominatorChange {
        int before = 4;
        int after = 4;
        bool operator==(const MeterDenominatorChange &) const = default;
    };
    std::optional<MeterDenominatorChange> meterDenominatorChangeOfEdit;

    // ---- Source profiles (Sources/services/AppDelegate+SourceProfile.cpp) ----

    // Names the selected profile in the converter menu item's tool tip.
    void updateInstrumentMenuState();

    // ---- Analysis and normalisation (Sources/services/AppDelegate+Analysis.cpp) ----

    // Every way into an analysis. Refused silently while the engine client is
    // busy. `rememberSource` makes `source` the workspace's new source;
    // `transcribeAfterAnalysis` asks for the transcription once the analysis
    // completes; `allowCloudConversion` lets that transcription run on the cloud
    // service when a cloud profile is selected. Outcomes go to the status line.
    void analyze(const QUrl &source, bool detectBeats, bool rememberSource, bool transcribeAfterAnalysis,
                 bool allowCloudConversion);
    // Writes a level-normalised temporary copy of `source`, then analyses it.
    void normalizeAndAnalyze(const QUrl &source, bool detectBeats, bool transcribeAfterAnalysis = true);
    // Applies one event of the current analysis job.
    void handle(const QJsonObject &event);
    // Switches the tempo curve off above 300 s and the beat grid above 600 s.
    void applyDurationSafeguards(const AnalysisSnapshot &snapshot);
    // Shows the annotation clip under review once its analysis has completed.
    void presentAnnotationNotes();

    // ==== Group 1: transcription services ====
    QPointer<EngineClient> engine; // fixed
    std::optional<QUuid> activeAnalysisID;
    std::optional<QUuid> activePreviewID;
    bool activeAnalysisDetectsBeats = true;
    std::optional<QUuid> activeNormalizationID;
    bool activeAnalysisTranscribes = true;
    bool activeAnalysisBuiltSnapshot = false; // the current analysis's result reached the waveform
    double analysisStartupNoticeDelay = 10;   // seconds without progress before the "from disk" notice
    double analysisStartupGiveUpDelay = 130;  // seconds without progress before the analysis is abandoned
    SourceProfile selectedSourceProfileValue = SourceProfile::Kind::piano;
    QPointer<QLineEdit> accountEmailField;    // fixed
    QPointer<QLineEdit> accountPasswordField; // fixed, password echo
    bool isAccountSignInExpanded = false;
    QPointer<QWidget> accountWindow;
    std::optional<QString> desktopAccountMessage;
    QPointer<QTimer> desktopRefreshTimer;
    bool openingModelPicker = false;
    bool updateCheckRunning = false;

    // ==== Group 2: waveform and beat map ====
    QPointer<DropWaveformView> waveform; // fixed; owner of the shared time axis
    QPointer<ReplaceOnClickTextField> barField;  // fixed
    QPointer<ReplaceOnClickTextField> beatField; // fixed
    QPointer<ReplaceOnClickTextField> clock;     // fixed
    QPointer<ReplaceOnClickTextField> tempo;     // fixed
    QPointer<ReplaceOnClickTextField> meter;     // fixed
    QHash<const QObject *, QString> counterValueBeforeEditing;
    int meterNumerator = 4;
    int meterDenominator = 4;
    QPointer<QAbstractButton> tapButton;
    QPointer<QAbstractButton> gridButton;
    QPointer<QAbstractButton> curveButton;
    QPointer<QAction> linkMenuItem;
    QPointer<QAction> gridMenuItem;
    QPointer<QAction> curveMenuItem;
    bool isTapMode = false;
    double tapModeRestartAllowedAt = 0; // seconds of system uptime

    // ==== Group 3: piano-roll editor ====
    QPointer<PianoRollView> pianoRoll; // fixed

    // ==== Group 4: audio and MIDI input/output ====
    bool isStartingPlayback = false;
    std::optional<double> playbackStartPosition;
    bool midiInputEnabled = true;                      // setting
    std::optional<qint32> selectedMIDIInputUniqueID;   // setting; empty = all sources
    bool hasReportedMissingAudioUnitForMIDI = false;
    bool hasInitializedMIDISources = false;
    QList<QAction *> midiPreviewModeMenuItems;
    QPointer<QMenu> audioUnitInstrumentMenu;
    QPointer<QAction> audioUnitEditorMenuItem;
    QPointer<QMenu> midiInputMenu;
    QPointer<QWidget> audioUnitEditorPanel;
    QUrl recordingURL;
    std::optional<double> recordingElapsedSeconds;
    bool isRecordingArmed = false;
    std::optional<QString> selectedAudioInputUID;      // setting; empty = system default
    std::optional<QList<int>> selectedAudioInputChannels; // setting, 0-based
    QList<QAction *> audioInputMenuItems;
    bool metronomeEnabled = false;
    float metronomeVolume = 0.8f;
    std::optional<int> lastMetronomeBeatIndex;
    bool isFinishingPlaybackAtEnd = false;
    QPointer<ToolButton> playButton;
    QPointer<ToolButton> recordButton;
    QPointer<ToolButton> metronomeButton;
    QPointer<ToolButton> dragMIDIButton; // the exported-MIDI tile, hidden until an export

    // ==== Group 5: project documents and workflow ====
    QUrl sourceURL;
    QUrl importedMIDIURL;
    QUrl importedTempoMapURL;
    QUrl normalizedSourceURL; // temporary, deleted at quit
    QUrl editedSourceURL;     // temporary, deleted at quit
    QUrl audioSaveURL;
    std::optional<QUuid> activeAudioRenderID;
    QList<QAction *> quantizationMenuItems;
    QList<QAction *> strengthMenuItems;
    QUrl exportedMIDIURL;
    std::optional<int> quantizeGrid = -1; // empty = none, -1 = automatic, else points per beat
    double quantizeStrength = 1.0;
    QList<MIDINotePreview> generatedDiagnosticNotes;
    QList<PedalEvent> generatedDiagnosticPedals;
    std::optional<QDateTime> generatedDiagnosticDate;
    QUrl transcriptionProjectURL;
    QString projectPrimaryInstrument = QStringLiteral("Piano");
    std::optional<QUuid> pendingSourceDownloadID;
    std::optional<QJsonObject> pendingTranscriptionProject;
    bool pendingNewProjectSetup = false;
    QPointer<QMenu> recentProjectsMenu; // fixed, titled "Open Recent"

    // ==== Group 6: application shell ====
    QPointer<AnimatedStatusTextField> status; // fixed
    QPointer<QProgressBar> progress;          // fixed
    QPointer<QPushButton> cancel;             // fixed
    QPointer<WaveformGainHandle> gainHandle;  // fixed
    QPointer<PianoRollZoomHandle> pianoRollZoomHandle; // fixed
    QPointer<QAction> midiRollMenuItem;
    QPointer<QAction> pianoRollSnapMenuItem;
    QPointer<QAction> controllerLaneMenuItem;
    QList<QAction *> controllerLaneMenuItems;
    QPointer<ApplicationKeyMonitor> keyboardMonitor;
    bool velocityShortcutHeld = false;
    QPointer<QComboBox> controllerLanePicker; // fixed
    int selectedControllerLaneCC = 0;          // setting: 0 = velocity, 64 = sustain pedal
    QPointer<EditorDividerHandle> editorDivider; // fixed
    double editorGutterExpandedWidth = 54;
    const double editorGutterCollapsedWidth = 14;
    QPointer<QWidget> midiPreviewNook;
    QPointer<QAction> centeredCursorMenuItem;
    QPointer<QAction> pageCursorMenuItem;
    QPointer<QAction> normalizeMenuItem;
    QPointer<QAction> midiVisibilityMenuItem;
    QPointer<QAction> drumNamesMenuItem;
    QPointer<QAction> noteNamesMenuItem;
    QPointer<QAction> autoBeatMenuItem;
    QPointer<QAction> converterMenuItem;
    QList<QAction *> pianoRollGridMenuItems;
    bool autoBeatDetectionOn = true;   // setting
    bool returnsToCursorOnStop = false; // setting
    int pianoRollGridSubdivision = 2;  // setting, 1...4
    bool pianoRollSnapEnabled = true;  // setting
    bool showsVelocityLane = true;     // setting
    bool showsMIDINoteNames = true;    // setting
    bool normalizesWaveform = false;
    bool showsMIDIKeyboardLegend = true;
    bool showsMIDIRoll = true;
    QPointer<QMainWindow> window;
    QPointer<ToolButton> exportButton;

    // ==== Group 7: training data and annotation review ====
    QPointer<QProcess> localTrainingWorker;
    QUrl annotationManifestURL;
    QList<QJsonObject> annotationClips;
    std::optional<int> annotationClipIndex;
    QList<MIDINotePreview> annotationNotes;

private:
    void readSettings();
    QList<QWidget *> fixedWidgets() const;
};

