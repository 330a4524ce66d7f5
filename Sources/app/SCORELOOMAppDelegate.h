#pragma once

#include "app/MainMenuTable.h"
#include "app/PlaybackAudioPreload.h"
#include "app/ProjectPrompts.h"
#include "documents/ProjectRestore.h"
#include "documents/DiagnosticReviewAnswers.h"
#include "app/MIDIExportOptionsDialog.h"
#include "audio/MIDIPreviewPlaybackMode.h"
#include "platform/AudioInputDevice.h"
#include "platform/InstrumentComponent.h"
#include "model/EditCommand.h"
#include "model/MIDIFileReader.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"
#include "model/TrimmedEdits.h"
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditResult.h"
#include "services/DesktopReleaseFeed.h"
#include "services/EngineEvent.h"
#include "services/SourceProfile.h"
#include "training/LocalTrainingWorkerLauncher.h"
#include "training/ScoreloomTrainingSetRow.h"
#include "training/TrainingItem.h"
#include "training/TrainingMonitorLauncher.h"
#include "waveform/WaveformView.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSize>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QAbstractButton;
class QAction;
class QComboBox;
class QDrag;
class QLineEdit;
class QMainWindow;
class QMenu;
class QMenuBar;
class QKeyEvent;
class QPixmap;
class QProcess;
class QProgressBar;
class QPushButton;
class QTimer;
class QUndoStack;
class QWidget;

struct AnalysisSnapshot;
struct PCMBuffer;
class AUInstrumentHost;
class LiveMIDIRoute;
class MIDIInputManager;
class MIDIInputSystem;
class AudioBackend;
class AudioInputBackend;
class AudioRecorder;
class AnimatedStatusTextField;
class ApplicationKeyMonitor;
class ConverterPickerLauncher;
class DesktopAccountSession;
class DesktopSiteClient;
class DropWaveformView;
class EditDocument;
class EditorDividerHandle;
class EditorGutterView;
class EngineClient;
class MenuBuilder;
class PedalLaneView;
class PianoRollView;
class PianoRollZoomHandle;
class ReplaceOnClickTextField;
class SidebarToggleButton;
class ShortcutReferenceWindow;
class TrainingItemEditDialog;
class TrainingSetManagerDialog;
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

    // ---- Update check (AppDelegate+UpdateCheck.cpp) ----

    // The setting "automaticUpdateChecks": on unless it says false.
    bool automaticUpdateChecks() const;
    // The menu's "Check for Updates…"; ignored while a check runs.
    void checkForUpdates();
    // Flips the setting and the item's check; switching on starts a check.
    void toggleAutomaticUpdates(QAction &item);
    // One check, manual or automatic. The caller sets `updateCheckRunning`.
    void checkForDesktopUpdate(bool manual);
    // An alert of the check: its texts and buttons (none: the single default
    // button). The answer is the index of the button chosen.
    struct UpdateAlert {
        QString message;
        QString informativeText;
        QStringList buttons;
    };
    std::function<int(const UpdateAlert &)> showUpdateAlert; // tests replace the modal alert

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

    // ---- Main menu (AppDelegate+MainMenu.cpp, +MenuValidation.cpp, +BeatMapCommands.cpp) ----

    // Builds the menu bar from the menu table, stores the item references and
    // hands the bar to the main window once it exists. Called once at launch.
    void installMainMenu();
    // The menu table: every menu, item, key and command, in menu order.
    QList<MenuDefinition> mainMenuTable();
    // Enables and checks every item of the menu bar now (also done whenever a
    // menu opens and before a key press is matched against the shortcuts).
    void validateMainMenu();
    // Whether a controller item may be chosen now; `item` is known by its
    // object name, the command's name. No side effects.
    bool validateMenuItem(const QAction &item) const;
    // Whether the focused widget is a text field or text view being typed in.
    static bool isEditingText();

    // Beat-map commands of the menus and toolbars; each reports in the status line.
    void insertBar();
    void deleteBeats();
    void clearAllBeats();
    void markDownbeat();
    void equalSpreadBeatBars();
    void createSteadyGrid();
    // The toggles of the beat-bar toolbar and the audio pane: the new state is
    // the sender's. The menu forms flip the button first; without the button
    // they do nothing.
    void toggleBeatLock(QAbstractButton *sender);
    void toggleBeatLockFromMenu();
    void toggleGrid(QAbstractButton *sender);
    void toggleCurve(QAbstractButton *sender);
    void toggleGridFromMenu();
    void toggleCurveFromMenu();

    // View menu forwarding and the menu forms of the lane and gutter options.
    void zoomIn();
    void zoomOut();
    void toggleVelocityLaneFromMenu();
    void toggleMIDIPianoRollFromMenu();
    // ---- MIDI export, drag-out and revealing (AppDelegate+Export.cpp) ----

    // The whole export: options, file, writing, and the outcome in the status
    // line and an alert.
    void exportMIDI();
    void exportMIDIFromMenu() { exportMIDI(); }
    void showExportMenu() { exportMIDI(); }
    // `item`'s data is its timing tag (0: no quantisation), its text its title.
    void exportWithMode(const QAction *item);
    void setQuantizeModeFromMenu(const QAction *item);
    // `item`'s data is its strength tag in per cent.
    void setQuantizeStrength(const QAction *item);
    // The check marks of the two quantisation menus, as the options stand.
    void updateQuantizationMenuChecks(int strengthTag);
    // No picker of sharing services exists here: the exported file's folder
    // opens in the file manager, whose own commands send the file on.
    void shareLastMIDI();
    // Opens the exported file's folder in the file manager.
    void revealLastMIDI();
    // The drag button's click: names the file to drag.
    void showDragMIDIHint();
    // Drags the exported file (its file address) out of `button`.
    void beginMIDIFileDrag(ToolButton *button);
    // The 60 × 70 point tile that travels under the pointer.
    static QPixmap makeMIDIDragImage(double devicePixelRatio = 1);
    // ---- Playback (AppDelegate+Playback.cpp) ----

    // The instrument host and its audio engine, made on first use with the
    // backend `makeAudioBackend` gives (the default output device unless a
    // test sets another); a missing device fails at the engine's start.
    AUInstrumentHost &auInstrumentHost();
    bool hasAUInstrumentHost() const { return auInstrumentHost_ != nullptr; }
    // Play/Stop: Space and the Play button.
    void playPreview();
    // With an instrument: the source, the click and the notes on one clock.
    void startSynchronizedAUPlayback(double at);
    // Without an instrument: the source and the click.
    void beginSynchronizedPlayback(double at);
    void finishPlaybackAtEnd(double duration);
    void failPlaybackStart(const QString &message);
    // Stops every kind of playback and brings the playhead, counters and
    // Play button to rest; sets no status text.
    void stopPlayback();
    // Home and the Start button: stops and puts the playhead at the trim start.
    void returnToStart();
    void removePlaybackObserver();
    // Starting, or the transport running.
    bool isPlaybackActive() const;
    // A user's mode change; false when refused. The menu items pass their
    // tags 0, 1 and 2; A toggles between original and instrument.
    bool changeMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode mode);
    void setMIDIPreviewPlaybackMode(MIDIPreviewPlaybackMode mode);
    void selectMIDIPreviewPlaybackMode(int tag);
    void toggleMIDIPreviewAB();

    // ---- Metronome (AppDelegate+Metronome.cpp) ----

    // The metronome button's state decides: checked is on. M flips the
    // button and calls it.
    void toggleMetronome(ToolButton *sender);
    bool prepareMetronomeBuffers();
    bool prepareMetronome();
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

    // ---- Beat-map cursor moves, nudges and zoom focus (AppDelegate+BeatMapNavigation.cpp) ----

    // Moves the edit cursor to the previous beat (negative direction) or the
    // next one; where none lies beyond the cursor, to the first or last beat.
    void moveCursorToAdjacentBeat(int direction);
    // Move the selected beat bars (all of them while linked) by 5 ms.
    void nudgeBeatBarsEarlier();
    void nudgeBeatBarsLater();
    // The time a zoom keeps fixed: the middle of the selected notes, else of
    // the selected beats and pedal events together; empty without a selection.
    std::optional<double> selectedZoomFocusTime() const;

    // ---- Tap-tempo grid (AppDelegate+TapTempo.cpp) ----

    // The tap command: a tap in tap mode, else the start of tap mode once
    // `tapModeRestartAllowedAt` has passed.
    void tapBeat();
    void beginTapMode();
    // One tap at the playback time; ignored outside tap mode.
    void recordTap();
    // Ends tap mode; the tapped grid becomes one undo step.
    void finishTapMode();
    // Seconds of system uptime, the clock of `tapModeRestartAllowedAt`.
    static double systemUptime();
    // ---- Trim and edited audio (AppDelegate+Trim.cpp) ----

    // Renders the trim range into a new temporary file that becomes the
    // working audio; the beat map, notes and pedal follow onto its time base
    // once it has been analysed. Refusals go to the status line.
    void processTrim();
    // Applies one event of the current audio render; `completedPath` receives
    // the path its result names.
    void handleAudioRenderProgress(const EngineEvent &event, std::optional<QString> &completedPath);
    // Renders the working audio again to the last file saved, else asks for one.
    void saveAudio();
    void saveAudioAs();
    void renderSavedAudio(const QUrl &url);
    // Puts back the beat map, notes and pedal a processed trim carried, once
    // the trimmed audio has been analysed.
    void restoreTrimmedEdits();
    // ---- Diagnostic report, beat fixture and about panel (AppDelegate+DiagnosticReport.cpp, AppDelegate+About.cpp) ----

    // The review dialog, the save panel and the report package; every outcome
    // goes to the status line, a write failure also to an alert.
    void exportDiagnosticReport();
    // Saves the corrected beat map of the current source as a small JSON file.
    void saveFixture();
    // Shows the about panel, or brings the open one to the front.
    void showAboutPanel();
    // ---- View settings and the editor stage (AppDelegate+ViewSettings.cpp, AppDelegate+EditorStage.cpp) ----

    // One setter per view option: the field, its setting, the views, the
    // option's toggle and menu check, and the status line. The toggle and
    // menu actions only derive the new value.
    void setAutoBeatDetection(bool on);
    void toggleAutoBeatDetectionFromMenu();
    // The new value is the sender's state, which the click has already flipped.
    void toggleReturnToCursorOnStop(QAbstractButton *sender);
    // 1 to 4 ("Off" to "1/16 Notes"); anything else is 1.
    void setPianoRollGrid(int subdivision);
    void cyclePianoRollGrid();
    static QString pianoRollGridName(int subdivision);
    // 1, 2, 3, 4, then 1 again; a value outside the cycle goes to 2.
    static int nextPianoRollGrid(int subdivision);
    void setPianoRollSnapEnabled(bool on);
    void togglePianoRollSnapFromMenu();
    void setMIDINoteNamesVisible(bool visible);
    void toggleMIDINoteNamesFromMenu();
    // 64 is the sustain pedal; any other tag is velocity.
    void selectControllerLane(int tag);
    void selectControllerLaneFromMenu(int tag);
    void setPlaybackFollowMode(PlaybackFollowMode mode);
    void togglePlaybackFollow();
    // Re-analyses the source with or without normalisation; refused while a
    // job runs.
    void setNormalizeEnabled(bool on);
    void toggleNormalizeFromMenu();
    void toggleMIDIPianoRoll();
    void toggleMIDIRoll();
    // Only with the roll's toggle in the window.
    void toggleMIDIRollFromMenu();
    void toggleDrumNoteNames();
    void setMIDIRollPlaybackLocked(bool locked);
    void growWaveform();
    void growPianoRoll();
    // The divider's drag: the roll grows by `dy` points within the stage.
    void resizePianoRoll(double dy);
    // The divider's double click: the waveform and the roll get equal shares.
    void balanceEditors();
    // The pane options menu, rebuilt from the toggles' states at each click.
    void showPaneOptions(const QList<QPointer<SidebarToggleButton>> &options, QWidget *sender);
    void performPaneOption(SidebarToggleButton *toggle);
    bool paneOptionChecked(const SidebarToggleButton *toggle) const;
    // Pops the pane options menu up; tests put their own.
    std::function<void(QMenu &menu)> presentPaneOptions;
    // ---- Keyboard handling (AppDelegate+Shortcuts.cpp) ----

    // A key as the editors' bindings see it: Shift-Tab is Tab with Shift,
    // Shift-[ and Shift-] are the bracket keys with Shift, Enter is Return and
    // Backspace is Delete. Only Shift, Control, Alt and Meta count.
    struct ShortcutKey {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const ShortcutKey &) const = default;
    };
    static ShortcutKey shortcutKey(int qtKey, Qt::KeyboardModifiers modifiers);
    // One row of the editors' key table. A row matches when its key is one of
    // `keys` (any key when empty), every `required` modifier is down and no
    // modifier outside `required` and `optional` is. Its command answers
    // whether the key was used, or nothing when the row does not apply after
    // all and the next row is tried.
    struct ShortcutBinding {
        QList<int> keys;
        Qt::KeyboardModifiers required;
        Qt::KeyboardModifiers optional;
        std::function<std::optional<bool>(SCORELOOMAppDelegate &, const ShortcutKey &)> command;
        bool matches(const ShortcutKey &key) const;
    };
    // The rows, tried in order.
    static const QList<ShortcutBinding> &shortcutBindings();
    // The key monitor's decision for one key event (ShortcutOverride counts as
    // the press): true consumes it.
    bool handleKeyEvent(const QKeyEvent &event);
    // The editors' key table; true when the key was used.
    bool handleShortcut(const ShortcutKey &key);
    // Escape: a counter edit, tap mode and the selections; a running job only
    // when there was nothing else to cancel.
    void handleEscape();
    // Left and Right: the playhead to the previous (negative) or next beat,
    // or to the first or last beat when none lies that way.
    // Installs the key monitor's handler and the editors' context menus.
    void wireKeyboardAndContextMenus();

    // ---- Context menus (AppDelegate+ContextMenus.cpp) ----

    enum class NoteContextAction {
        deleteNotes, moveEarlier, moveLater, transposeDown, transposeUp, moveToPreviousBeat, moveToNextBeat,
        startEarlier, startLater, endEarlier, endLater, velocityDown, velocityUp,
    };
    static std::optional<NoteContextAction> noteContextAction(int tag);
    // Built anew for every right click; the menu deletes itself once closed.
    QMenu *makeBeatContextMenu();
    QMenu *makeNoteContextMenu();
    // `tag` is a NoteContextAction's value; others do nothing.
    void performNoteContextAction(int tag);
    // The note edits the keys and the note menu share (AppDelegate+NoteNudges.cpp);
    // each reports in the status line and answers whether it changed the notes.
    bool adjustSelectedVelocities(int step);
    bool adjustSelectedNoteStarts(double delta);
    bool adjustSelectedNoteEnds(double delta);
    bool nudgeSelectedNotes(double timeDelta, int pitchDelta, const QString &actionName);
    bool deleteSelectedNotes();

    // ---- Keyboard-shortcut reference (AppDelegate+Shortcuts.cpp) ----

    // Made on first use and kept; a hidden panel is centred on the main window.
    void showKeyboardShortcuts();

    // ---- Instrument and MIDI-input selection (AppDelegate+InstrumentSelection.cpp, AppDelegate+MIDIInput.cpp) ----

    // Refills the instrument submenu and `audioUnitComponents`.
    void rebuildAudioUnitInstrumentMenu();
    void refreshAudioUnits();
    // Loads the instrument the menu offers under `componentKey` ("%08X-%08X-%08X").
    void selectAudioUnitInstrument(const QString &componentKey);
    // At launch: loads the instrument of "selectedAudioUnitInstrument", silently.
    void restoreLastAudioUnitSelection();
    void showAudioUnitEditor();
    void showAudioUnitLoadAlert(const ScoreloomError &error);
    // Preferred size where it is large enough, else the fitting size with a floor.
    static QSize audioUnitEditorPanelSize(QSize preferred, QSize fitting);
    // Sets the edited mark while a project is open; never clears it.
    void markEditedWhenProjectOpen();
    // Refills the MIDI Input submenu from the manager's sources.
    void rebuildMIDIInputMenu();
    // Tag 0: off; 1: all sources; 2: the source with `uniqueID`.
    void selectMIDIInput(int tag, std::optional<qint32> uniqueID);
    void refreshMIDIInputs();
    // At launch: wires live input to the instrument and starts it.
    void configureMIDIInput();
    // ---- Playback audio decoded ahead (AppDelegate+PlaybackPreload.cpp) ----

    // Starts decoding `audio` for playback in the background, unless that
    // decode is running, at the engine's rate once it has one, else at
    // 48 kHz. Empty: none.
    void decodePlaybackAudioAhead(const QUrl &audio);
    // After an analysis result has been applied: the working audio decoded
    // before is dropped, and the new one decoded ahead.
    void playbackAudioChanged();
    // The working audio at `rate`: the audio decoded ahead when it is of
    // `url` at `rate` (waiting for it while it decodes), else decoded now.
    PlaybackAudioPreload::Decoded decodedPlaybackAudio(const QUrl &url, double rate);

    // Topics declared in their own files, included here inside the class.
#include "app/SCORELOOMAppDelegate+AccountAndInputs.h"
#include "app/SCORELOOMAppDelegate+TrainingTools.h"

    // ==== Group 1: transcription services ====
    QPointer<EngineClient> engine; // fixed
    std::optional<QUuid> activeAnalysisID;
    std::optional<QUuid> activePreviewID;
    bool activeAnalysisDetectsBeats = true;
    std::optional<QUuid> activeNormalizationID;
    bool updateCheckRunning = false;
    bool activeAnalysisTranscribes = true;
    double analysisStartupNoticeDelay = 10;   // seconds without progress before the "from disk" notice
    double analysisStartupGiveUpDelay = 130;  // seconds without progress before the analysis is abandoned
    SourceProfile selectedSourceProfileValue = SourceProfile::Kind::piano;
    std::optional<QUuid> activeAudioRenderID; // the trim or audio-save render whose events are wanted
    QPointer<QLineEdit> accountEmailField;    // never replaced once made
    QPointer<QLineEdit> accountPasswordField; // never replaced once made
    bool isAccountSignInExpanded = false;
    QPointer<QWidget> accountWindow;
    DesktopAccountSession *desktopAccountSession = nullptr; // a child of the controller
    QPointer<QTimer> desktopRefreshTimer;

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
    QPointer<QAction> linkMenuItem;
    QPointer<ToolButton> lockButton; // the link toggle of the beat-bar toolbar
    bool isTapMode = false;
    std::optional<WaveformView::EditState> tapStartState; // the beat map when tap mode began
    double tapModeRestartAllowedAt = 0;                   // seconds of system uptime
    QPointer<ToolButton> tapButton;                       // the tap toggle of the beat-bar toolbar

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
    QList<QPointer<QAction>> midiPreviewModeMenuItems;
    QPointer<QMenu> audioUnitInstrumentMenu;
    QPointer<QAction> audioUnitEditorMenuItem;
    QPointer<QMenu> midiInputMenu;
    std::function<std::unique_ptr<AudioBackend>()> makeAudioBackend; // empty: the default output device
    PlaybackAudioPreload::Decode decodePlaybackAudio = &MediaDecoder::decode; // the decoder for playback audio
    MIDIPreviewPlaybackMode midiPreviewPlaybackMode = MIDIPreviewPlaybackMode::original; // setting
    QPointer<QTimer> synchronizedPlaybackTimer;
    bool isStartingPlayback = false;
    std::optional<double> playbackStartPosition;
    bool isFinishingPlaybackAtEnd = false;
    bool metronomeEnabled = false;
    float metronomeVolume = 0.8f;
    std::shared_ptr<const PCMBuffer> metronomeBeatBuffer;     // 720 Hz, 44.1 kHz
    std::shared_ptr<const PCMBuffer> metronomeDownbeatBuffer; // 920 Hz, 44.1 kHz
    std::optional<int> lastMetronomeBeatIndex; // the beat clicked last
    QMap<QString, InstrumentComponent> audioUnitComponents; // by component key, as the menu offers them
    QPointer<QWidget> audioUnitEditorPanel;
    std::function<void(const ScoreloomError &error)> audioUnitLoadAlert; // empty: a modal alert
    std::unique_ptr<MIDIInputManager> midiInputManager;
    // The MIDI system live input uses; empty: the real one.
    std::function<std::unique_ptr<MIDIInputSystem>()> makeMIDIInputSystem;
    std::shared_ptr<LiveMIDIRoute> liveMIDIRoute; // made by configureMIDIInput()
    std::atomic<bool> hasReportedMissingAudioUnitForMIDI{false};
    bool hasInitializedMIDISources = false;
    std::unique_ptr<AudioRecorder> recordingEngine; // made by audioRecorder()
    // The input devices recordings use; empty: the sound system's.
    std::function<std::unique_ptr<AudioInputBackend>()> makeAudioInputBackend;
    QUrl recordingURL;
    bool isRecordingArmed = false;
    std::vector<AudioInputDevice> audioInputDevices; // as listed at the last menu build
    QList<QPointer<QAction>> audioInputMenuItems;    // every choice of the Audio Input submenu
    QPointer<QMenu> audioInputMenu;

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
    std::optional<int> quantizeGrid = -1; // empty: none; -1: automatic; else grid points per beat
    double quantizeStrength = 1.0;
    QList<QPointer<QAction>> quantizationMenuItems; // data: timing tag
    QList<QPointer<QAction>> strengthMenuItems;     // data: strength tag
    // The export's dialogs and its hand-offs to the desktop; each defaults to
    // the real one, and tests replace them.
    std::function<std::optional<MIDIExportOptions>(const MIDIExportOptions &initial)> promptMIDIExportOptions;
    std::function<QString(const QString &defaultPath)> chooseMIDIExportPath; // empty: cancelled
    std::function<bool(const QString &path)> confirmMIDIReplace;
    std::function<void(const QString &message, const QString &informativeText, bool offersReveal)> showMIDIExportAlert;
    std::function<bool(const QUrl &url)> openURLInDesktop;
    std::function<void(QDrag &drag)> runMIDIFileDrag;
    ProjectPrompts projectPrompts; // modal dialogs unless a test puts its own
    // The edits a processed trim carries, until the trimmed audio is analysed.
    std::optional<TrimmedEdits> pendingTrimRestore;
    // Where time 0 of the working audio lies in `sourceURL`, in seconds: the
    // sum of the processed trims' starts; 0 whenever the source changes.
    double effectiveSourceOffset = 0;
    // Save Waveform As…'s panel and its question before replacing a file the
    // panel did not name; tests replace them. An empty path is a cancel.
    std::function<QString(const QString &defaultPath)> chooseAudioSavePath;
    std::function<bool(const QString &path)> confirmAudioReplace;
    // The diagnostic report's and the beat fixture's dialogs; each defaults to
    // the real one, and tests replace them.
    std::function<std::optional<DiagnosticReviewAnswers>()> promptDiagnosticReview; // empty: cancelled
    std::function<QString(const QString &defaultPath)> chooseDiagnosticReportPath;  // empty: cancelled
    std::function<bool(const QString &path)> confirmDiagnosticReportReplace;
    std::function<void(const ScoreloomError &error)> showDiagnosticReportAlert;
    std::function<QString(const QString &defaultPath)> chooseBeatFixturePath; // empty: cancelled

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
    QPointer<QAction> midiRollMenuItem;
    QPointer<QAction> pianoRollSnapMenuItem;
    QPointer<QAction> controllerLaneMenuItem;
    QList<QPointer<QAction>> controllerLaneMenuItems;
    QPointer<QAction> centeredCursorMenuItem;
    QPointer<QAction> pageCursorMenuItem;
    QPointer<QAction> normalizeMenuItem;
    QPointer<QAction> midiVisibilityMenuItem;
    QPointer<QAction> drumNamesMenuItem;
    QPointer<QAction> noteNamesMenuItem;
    QPointer<QAction> autoBeatMenuItem;
    QList<QPointer<QAction>> pianoRollGridMenuItems;
    QPointer<QWidget> aboutPanel; // while it is open
    QPointer<SidebarToggleButton> followButton;
    QPointer<SidebarToggleButton> returnToCursorButton;
    QPointer<SidebarToggleButton> pianoRollGridButton;
    QPointer<SidebarToggleButton> pianoRollSnapButton;
    QPointer<SidebarToggleButton> noteNamesButton;
    QPointer<SidebarToggleButton> velocityLaneButton;
    QPointer<SidebarToggleButton> normalizeButton;
    QPointer<SidebarToggleButton> midiVisibilityButton;
    QPointer<SidebarToggleButton> midiRollButton;
    QList<QPointer<SidebarToggleButton>> audioPaneOptions; // offered in the AUDIO options menu, not placed
    QList<QPointer<SidebarToggleButton>> midiPaneOptions;  // offered in the MIDI options menu, not placed
    QPointer<QWidget> midiPaneHeader;
    // The heights the stage keeps for the roll and the lanes, in points.
    double pianoRollHeightConstraint = 190;
    double velocityLaneHeightConstraint = 62;
    double pedalLaneHeightConstraint = 48;
    QPointer<ShortcutReferenceWindow> shortcutReferenceWindowController; // made on first use

    // ==== Group 7: training data and annotation review ====
    QUrl annotationManifestURL;
    QList<QJsonObject> annotationClips;
    std::optional<int> annotationClipIndex;
    // Whether the notes or pedal events changed after a MIDI import put them in place.
    bool notesEditedSinceMIDIImport = true;
    // The monitor is made first: the worker's launcher starts it at every launch.
    std::unique_ptr<TrainingMonitorLauncher> trainingMonitor;
    std::unique_ptr<LocalTrainingWorkerLauncher> localTrainingWorker;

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
    void annotationNotesChanged(const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                                const QString &name);
    QString annotationManifestFolder() const;
    void stepAnnotationClip(int direction);
    QString chooseAnnotationManifestInPanel();
    // The Review menu: the review commands and the alignment nudges.
    QList<MenuRow> annotationReviewMenuRows();

    void createSourceImport();
    void reportUpdateCheck(UpdateCheckOutcome outcome, const QString &version, bool manual);
    int runUpdateAlert(const UpdateAlert &alert);
    ProjectRestoreTarget restoreTarget();
    bool restoreProjectInstrument(const ProjectAudioUnit &unit, const std::optional<QVariantMap> &state);
    std::optional<QString> askForNoteValue(const NoteValuePrompt &prompt);
    RollEditingState rollEditingState() const;
    bool adjustSelectedNoteEdge(bool start, double delta);
    void wireNoteLanes();
    void pushPedalUndoStep(QUndoStack &stack, const PedalEdit &edit);
    void pedalRestored(const QString &name);
    SidebarToggleButton *makeOptionToggle(const char *symbol, const char *label, const char *toolTip,
                                          std::function<void(SidebarToggleButton *)> action);
    void makeOptionToggles();
    QWidget *makePaneHeader(const QString &title, const QList<QWidget *> &controls, QWidget *adjustment,
                            std::function<void(QPushButton *)> optionsAction, QWidget *lane, double height);
    double shownLaneHeights() const;
    double editorStackHeight() const;
    void setPianoRollHeight(double height);
    void showImportAlert(const QString &message, const QString &informativeText);
    MenuRow menuItem(const char *title, const char *action, const QKeySequence &shortcut,
                          std::function<void(QAction &)> command);
    // Opens the exported file's folder, or shows `missingText` when the file is gone.
    void openExportedMIDIFolder(const QString &missingText);
    void openProjectFile(const QUrl &project);
    bool confirmReplacingPackage(const QString &path);
    void forgetProjectForNewSource();
    // The MIDI file of an import, or none after the status (and an alert for
    // an unreadable file) said why.
    std::optional<MIDIFileReader::Result> readMIDIForImport(const QUrl &file, const QString &withoutAudioText,
                                                            const QString &failurePrefix);

    void startTransport(double at, bool synchronized);
    void playbackTick();
    void bringPlaybackToRest(std::optional<double> playhead);
    void setPlayButtonOn(bool on);
    bool playsThroughInstrument() const;
    std::shared_ptr<const PCMBuffer> playbackAudio(const QUrl &url, double rate, std::optional<QString> &error);
    std::shared_ptr<const PCMBuffer> clickAtRate(bool downbeat, double rate);
    // Sounds one metronome click at once (the downbeat click for a bar start).
    void playClickNow(bool downbeat);

    std::shared_ptr<AUInstrumentHost> auInstrumentHost_;
    bool transportIsPlain_ = false;       // the running transport has no instrument
    double playbackBound_ = 0;            // the play end of the running transport
    QUrl decodedSourceURL_;               // the audio last decoded for playback
    std::shared_ptr<const PCMBuffer> decodedSource_;
    std::unique_ptr<PlaybackAudioPreload> playbackPreload_; // made on first use with decodePlaybackAudio
    std::shared_ptr<const PCMBuffer> resampledClicks_[2]; // beat, downbeat at the engine's rate
    EditDocument *document_ = nullptr; // fixed, a child of the controller
    DesktopSiteClient *siteClient_ = nullptr;
    ConverterPickerLauncher *pickerLauncher_ = nullptr;
    SourceImportPreparation *importPreparation_ = nullptr;
    TimeAxis *timeAxis_ = nullptr;     // fixed, a child of the controller
    bool activeAnalysisBuiltSnapshot_ = false; // the current analysis's result reached the waveform
    std::optional<QUrl> sourceAwaitingAdoption_; // the new source of the current analysis, until it is read
    QUrl openedProjectURL_;                      // the project being opened
    MenuBuilder *mainMenu_ = nullptr;            // a child of the controller, once the menu is installed
    QPointer<QMenuBar> mainMenuBar_;             // the window's once it exists
    bool annotationClipPresented_ = false;       // the clip under review has been shown
    bool annotationReviewUnsaved_ = false;       // review edits not yet written to the manifest
};

