#pragma once

#include "app/ProjectPrompts.h"
#include "documents/ProjectRestore.h"
#include "model/EditCommand.h"
#include "model/MIDIFileReader.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditResult.h"
#include "services/EngineEvent.h"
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
#include <QVariant>
#include <functional>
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
class ApplicationKeyMonitor;
class ConverterPickerLauncher;
class DesktopSiteClient;
class DropWaveformView;
class EditDocument;
class EditorDividerHandle;
class EditorGutterView;
class EngineClient;
class PedalLaneView;
class PianoRollView;
class PianoRollZoomHandle;
class ReplaceOnClickTextField;
class SourceImportPreparation;
class TimeAxis;
class ToolButton;
class VelocityLaneView;
class WaveformGainHandle;

// The application controller: one object for the whole process. It owns the
// edit document, the shared time axis, and every long-lived view, engine and
// menu reference and the persisted view settings. Its methods live in one file
// per topic, Sources/app/controller/AppDelegate+Topic.cpp.
//
// The fields below carry the names the rest of the application knows them by
// and are grouped by subsystem; every topic file and the tests reach them
// directly. Widgets marked "fixed" are created with the controller and never
// replaced; the window's view tree owns them once they are placed, and the
// controller deletes the ones never placed. What the user edits is not here:
// it is the document's.
class SCORELOOMAppDelegate : public QObject {
    Q_OBJECT

public:
    SCORELOOMAppDelegate();
    ~SCORELOOMAppDelegate() override;

    SCORELOOMAppDelegate(const SCORELOOMAppDelegate &) = delete;
    SCORELOOMAppDelegate &operator=(const SCORELOOMAppDelegate &) = delete;

    // The one owner of the beat map, the notes and the pedal events, and the
    // time axis every editor is drawn on.
    EditDocument &document() const { return *document_; }
    TimeAxis &timeAxis() const { return *timeAxis_; }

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
    // A beat-map edit already applied to the document: one undo step holding
    // both states, named `name` in the Undo and Redo commands and the status
    // line; marks the window as edited. Does nothing without a window.
    void registerEdit(const WaveformView::EditState &before, const WaveformView::EditState &after,
                      const QString &name);
    // A note edit already applied to the document: one undo step holding both
    // note lists. The caller marks the window and words the outcome itself.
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
    // What the controller does once an undo or redo step has put a kept value
    // back into the document.
    void beatMapRestored(const QString &name);
    void notesRestored(const QString &name);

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
    // The meter counter's text for the document's meter, as "4/4".
    QString meterText() const;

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
    void handle(const EngineEvent &event);
    // Whether the current analysis's result has reached the waveform.
    bool activeAnalysisBuiltSnapshot() const { return activeAnalysisBuiltSnapshot_; }
    // Switches the tempo curve off above 300 s and the beat grid above 600 s.
    void applyDurationSafeguards(const AnalysisSnapshot &snapshot);
    // Shows the annotation clip under review once its analysis has completed.
    void presentAnnotationNotes();

    // ---- Transcription (AppDelegate+Transcription.cpp) ----

    // Turns the analysed `source` into notes and pedal events over the trim
    // range. Refused silently without an analysis, while the engine is busy or
    // over an empty range; outcomes go to the status line.
    void beginPitchPreview(const QUrl &source, bool detectCloudBeats);
    // Applies one event of the current transcription job; `offset` is the
    // trim start, added to every time the job returns.
    void handlePitchPreview(const EngineEvent &event, double offset);
    // Where a transcription runs: from the trim start to the earlier of the
    // trim end and the duration.
    struct TrimRange {
        double start = 0;
        double end = 0;
    };
    TrimRange transcriptionTrimRange() const;

    // ---- Project documents (AppDelegate+Project.cpp) ----

    // Opens a project package or plain project file: what applies at once is
    // applied, then the project's audio is analysed and the rest restored.
    // A project that cannot be read changes nothing.
    void loadTranscriptionProject(const QUrl &project);
    // The second stage, once the project's audio has been analysed.
    void restorePendingTranscriptionProject();
    // Writes the workspace as a project at `target` (a ".scrlom" package or a
    // plain file); the outcome goes to the status line.
    std::optional<ScoreloomError> writeTranscriptionProject(const QUrl &target);

    // ---- Note commands (AppDelegate+NoteCommands.cpp) ----

    // True when a note was selected (the key counts as handled).
    bool moveSelectedNotesToAdjacentBeat(int direction);
    void splitSelectedNotesAtPlayhead();
    void unifySelectedNotes();
    void removeSelectedNoteOverlaps();
    void setSelectedNoteDuration();
    void setSelectedNoteVelocity();
    // What the duration and velocity commands ask; the answer is the text of
    // the field when the user chose Apply. Tests set `noteValuePrompt`.
    struct NoteValuePrompt {
        QString message;
        QString informativeText;
        QString initialText;
    };
    std::function<std::optional<QString>(const NoteValuePrompt &)> noteValuePrompt;
    // Puts a command's result into the document and reports it as the roll
    // reports its own edits; false when it changed nothing.
    bool commitNoteEdit(const NoteEditResult &result);

    // ---- Controller lanes and gutter (AppDelegate+Lanes.cpp) ----

    // A pedal edit already applied to the document: one undo step named as
    // the lane names it, the edited mark and the status line.
    void registerPedalEdit(const PedalEdit &edit);
    void setVelocityLaneVisible(bool visible);
    // Shows the velocity lane or the pedal lane under the roll, as the
    // controller-lane setting says, and only with a roll and an analysis.
    void updateControllerLaneVisibility();
    // The keyboard legend lives in the gutter: its width and keyboard follow
    // `showsMIDIKeyboardLegend` and `showsMIDIRoll`.
    void applyMIDIKeyboardLegendVisibility();

    // ---- Opening a source (AppDelegate+SourceImport.cpp) ----

    // Files the desktop hands over (the command line here): the first one is
    // opened by its kind once the window exists.
    void openFiles(const QList<QUrl> &files);
    // A file dropped on the waveform, opened by its kind.
    void importDroppedFile(const QUrl &file);
    // The readable check (waiting for a cloud placeholder), then the picker.
    void prepareSourceForImport(const QUrl &file);
    // The converter picker for `source`; the choice starts its conversion.
    // `resetsNormalization`: a new source, analysed without normalisation.
    void presentConverterSelection(const QUrl &source, bool resetsNormalization);
    void startConversion(const QUrl &source, const SourceProfile &profile, bool resetsNormalization);
    // The piano models switch automatic beat detection on.
    void prepareRhythmForSelectedConverter();
    void chooseConverterFromSettings();
    void sourceProfileChanged();
    // The converter picker for the current source again; a running analysis
    // is stopped first.
    void reanalyze();
    void presentConverterWhenEngineStops(const QUrl &source, int attempts);
    // Stops the running job and forgets every job identifier.
    void cancelAnalysis();
    bool isOpeningConverterPicker() const;

    // ---- Note editing (AppDelegate+NoteEditing.cpp) ----

    // Puts the roll into note editing for the project: its pitch rows and the
    // handlers that record note edits and follow the selection. Does nothing
    // while a review clip is open.
    void enableProjectAnnotationEditing();
    // Hands the document's notes to the instrument while it plays.
    void refreshAUPreviewAfterEdit();

    // ---- Project commands, recent list and imports (AppDelegate+ProjectCommands.cpp, AppDelegate+Imports.cpp) ----

    // The project menu commands. Every question goes through `projectPrompts`.
    void newProject();
    void saveTranscriptionProject();
    void saveTranscriptionProjectAs();
    void openTranscriptionProject();
    // The action of an "Open Recent" item, given the item's data: a path opens.
    void openRecentTranscription(const QVariant &representedObject);
    void clearRecentTranscriptions();
    void rememberRecentProject(const QUrl &project);
    // Refills `recentProjectsMenu` from the settings.
    void rebuildRecentProjectsMenu();
    void startFromScratch();
    // A file from the desktop (command line, a second launch, a drop), routed
    // by kind: projects open, MIDI files import, audio and video are analysed.
    void openFileFromDesktop(const QUrl &file);
    // Asks about unsaved edits when the window is marked as edited; true when
    // the command may go on (saved, or not to be saved).
    bool resolveUnsavedEdits(const QString &message);
    // Empties the workspace for a new project at `project` (empty: none).
    void resetWorkspace(const QUrl &project);
    // The window names `project`, or no project, and is not marked as edited.
    void showProjectInWindow(const QUrl &project);

    // Imports from the menu, and the files they choose.
    void importSource();
    // A new source from the menu, the desktop or a drop: checked first, and
    // the current project is left only once the new source is converted.
    void importSourceFile(const QUrl &file);
    void importMIDI();
    void importMIDIFile(const QUrl &file);
    void importTempoMap();
    void importTempoMapFile(const QUrl &file);
    // Puts a MIDI file's beats, meter and tempo over the audio of `duration`
    // seconds; the number of beats kept.
    int applyImportedTempoMap(const MIDIFileReader::Result &result, double duration);

    // ==== Group 1: transcription services ====
    QPointer<EngineClient> engine; // fixed
    std::optional<QUuid> activeAnalysisID;
    std::optional<QUuid> activePreviewID;
    bool activeAnalysisDetectsBeats = true;
    std::optional<QUuid> activeNormalizationID;
    bool activeAnalysisTranscribes = true;
    double analysisStartupNoticeDelay = 10;   // seconds without progress before the "from disk" notice
    double analysisStartupGiveUpDelay = 130;  // seconds without progress before the analysis is abandoned
    SourceProfile selectedSourceProfileValue = SourceProfile::Kind::piano;

    // ==== Group 2: waveform and beat map ====
    QPointer<DropWaveformView> waveform; // fixed
    QPointer<ReplaceOnClickTextField> barField;  // fixed
    QPointer<ReplaceOnClickTextField> beatField; // fixed
    QPointer<ReplaceOnClickTextField> clock;     // fixed
    QPointer<ReplaceOnClickTextField> tempo;     // fixed
    QPointer<ReplaceOnClickTextField> meter;     // fixed
    QHash<const QObject *, QString> counterValueBeforeEditing;
    QPointer<QAbstractButton> gridButton;
    QPointer<QAbstractButton> curveButton;
    QPointer<QAction> gridMenuItem;
    QPointer<QAction> curveMenuItem;

    // ==== Group 3: piano-roll editor ====
    QPointer<PianoRollView> pianoRoll;       // fixed
    QPointer<VelocityLaneView> velocityLane; // fixed
    QPointer<PedalLaneView> pedalLane;       // fixed
    QPointer<EditorGutterView> editorGutter; // fixed

    // ==== Group 4: audio and MIDI input/output ====
    bool midiInputEnabled = true;                      // setting
    std::optional<qint32> selectedMIDIInputUniqueID;   // setting; empty = all sources
    std::optional<double> recordingElapsedSeconds;
    std::optional<QString> selectedAudioInputUID;      // setting; empty = system default
    std::optional<QList<int>> selectedAudioInputChannels; // setting, 0-based
    QPointer<ToolButton> playButton;
    QPointer<ToolButton> recordButton;
    QPointer<ToolButton> metronomeButton;
    QPointer<ToolButton> dragMIDIButton; // the exported-MIDI tile, hidden until an export

    // ==== Group 5: project documents and workflow ====
    QUrl sourceURL;
    QUrl normalizedSourceURL; // temporary, deleted at quit
    QUrl editedSourceURL;     // temporary, deleted at quit
    QUrl audioSaveURL;
    QUrl exportedMIDIURL;
    // The transcription as generated, kept for the diagnostic report.
    QList<MIDINotePreview> generatedDiagnosticNotes;
    QList<PedalEvent> generatedDiagnosticPedals;
    std::optional<QDateTime> generatedDiagnosticDate;
    std::optional<PendingProject> pendingTranscriptionProject; // an opened project waiting for its analysis
    QUrl importedMIDIURL;
    QUrl importedTempoMapURL;
    QList<ImportedMIDITempoEvent> importedMIDITempoEvents;
    QList<ImportedMIDIMeterEvent> importedMIDIMeterEvents;
    QUrl transcriptionProjectURL;
    QString projectPrimaryInstrument = QStringLiteral("Piano");
    bool pendingNewProjectSetup = false;
    QPointer<QMenu> recentProjectsMenu; // fixed, titled "Open Recent"
    ProjectPrompts projectPrompts; // modal dialogs unless a test puts its own

    // ==== Group 6: application shell ====
    QPointer<AnimatedStatusTextField> status; // fixed
    QPointer<QProgressBar> progress;          // fixed
    QPointer<QPushButton> cancel;             // fixed
    QPointer<WaveformGainHandle> gainHandle;  // fixed
    QPointer<PianoRollZoomHandle> pianoRollZoomHandle; // fixed
    QPointer<ApplicationKeyMonitor> keyboardMonitor;
    bool velocityShortcutHeld = false;
    QPointer<QComboBox> controllerLanePicker; // fixed
    int selectedControllerLaneCC = 0;          // setting: 0 = velocity, 64 = sustain pedal
    QPointer<EditorDividerHandle> editorDivider; // fixed
    double editorGutterExpandedWidth = 54;
    const double editorGutterCollapsedWidth = 14;
    QPointer<QAction> converterMenuItem;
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
    QList<QJsonObject> annotationClips;
    std::optional<int> annotationClipIndex;

private:
    void readSettings();
    QList<QWidget *> fixedWidgets() const;
    void finishAnalysis(const EngineEvent &event);
    void adoptSource(const QUrl &source);
    void completePitchPreview(const std::optional<ScoreloomError> &error);
    void applyPitchPreviewResult(const QJsonObject &result, double offset);
    // Fades in those of `views` the window shows.
    void fadeInPlaced(const QList<QWidget *> &views);
    void projectNotesChanged(const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                             const QString &name);
    void noteSelectionMoved(double seconds);

    void createSourceImport();
    ProjectRestoreTarget restoreTarget();
    std::optional<QString> askForNoteValue(const NoteValuePrompt &prompt);
    RollEditingState rollEditingState() const;
    void wireNoteLanes();
    void pushPedalUndoStep(QUndoStack &stack, const PedalEdit &edit);
    void pedalRestored(const QString &name);
    void showImportAlert(const QString &message, const QString &informativeText);
    void openProjectFile(const QUrl &project);
    bool confirmReplacingPackage(const QString &path);
    void forgetProjectForNewSource();
    // The MIDI file of an import, or none after the status (and an alert for
    // an unreadable file) said why.
    std::optional<MIDIFileReader::Result> readMIDIForImport(const QUrl &file, const QString &withoutAudioText,
                                                            const QString &failurePrefix);

    EditDocument *document_ = nullptr; // fixed, a child of the controller
    DesktopSiteClient *siteClient_ = nullptr;
    ConverterPickerLauncher *pickerLauncher_ = nullptr;
    SourceImportPreparation *importPreparation_ = nullptr;
    TimeAxis *timeAxis_ = nullptr;     // fixed, a child of the controller
    bool activeAnalysisBuiltSnapshot_ = false; // the current analysis's result reached the waveform
    std::optional<QUrl> sourceAwaitingAdoption_;
    QUrl openedProjectURL_; // the project being opened // the new source of the current analysis, until it is read
};

