/*
 * Tests the main menu of a launched controller: its exact layout, which items are enabled or
 * checked, and what the key equivalents do. A fresh controller is launched for a test or data row
 * and destroyed after it, without audio or MIDI devices, so the menus don't depend on the machine.
 * Table rows carry a setup function that puts the controller into a state; the test then looks the
 * item up by object name and reads its validation. Key tests send key events to the window, which
 * brings in focus, shortcuts and the undo stack.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "platform/MIDIInputSystem.h"
#include "platform/OfflineAudioInputBackend.h"

#include <QTest>
#include <QUndoStack>
#include <QWindow>
#include <functional>

namespace {

// Notes made here differ in id and time alone, so two of them share a pitch. Times are in seconds,
// which the split rows rely on when they place the playhead 20 ms, or 0.02, inside a note.
MIDINotePreview note(const char *id, double start, double end)
{
    MIDINotePreview made;
    made.id = QString::fromLatin1(id);
    made.start = start;
    made.end = end;
    made.pitch = 60;
    made.velocity = 90;
    return made;
}

// The menu bar as lines: each menu or submenu title followed by its items one
// level deeper, separators as "---", keys in brackets.
void describe(const QList<QAction *> &actions, int depth, QStringList &lines)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    for (const QAction *action : actions) {
        if (action->isSeparator()) {
            lines.append(indent + QStringLiteral("---"));
        } else if (QMenu *menu = action->menu()) {
            lines.append(indent + menu->title() + QStringLiteral(" >"));
            describe(menu->actions(), depth + 1, lines);
        } else {
            QString line = indent + action->text();
            // PortableText spells keys the same on all platforms, so Ctrl+Z is written like that
            // even where the menu itself would show symbols.
            if (!action->shortcut().isEmpty())
                line += QStringLiteral(" [") + action->shortcut().toString(QKeySequence::PortableText) + QLatin1Char(']');
            lines.append(line);
        }
    }
}

// This is the state right after launch with no devices and no recent projects, hence lines such as
// No MIDI Inputs Found. The text ends without a newline, since splitting would otherwise yield an
// extra empty line and a wrong count. A new, moved or renamed item has to be entered at its exact
// place.
const char *const expectedMenu = R"(Scoreloom >
  About Scoreloom
  Check for Updates…
  Automatically Check for Updates
  ---
  Quit Scoreloom [Ctrl+Q]
File >
  New Project [Ctrl+N]
  Start From Scratch… [Ctrl+Shift+N]
  ---
  Open… [Ctrl+O]
  Open Recent >
    No Recent Transcriptions
  Save Project [Ctrl+S]
  Save Project As… [Ctrl+Shift+S]
  ---
  Import Audio or Video… [Ctrl+I]
  Import MIDI… [Ctrl+Alt+I]
  Import Tempo Map from MIDI…
  ---
  Save Waveform
  Save Waveform As…
  Analyze / Convert Source
  ---
  Export MIDI… [Ctrl+Shift+E]
  Export Diagnostic Report…
  Submit for Training…
  Manage Training Sets…
  Train Ready Items Locally
  Open Training Monitor
  ---
  Share Last MIDI…
  Reveal Last MIDI in Finder
  ---
  Close Window [Ctrl+W]
Edit >
  Undo [Ctrl+Z]
  Redo [Ctrl+Shift+Z]
  ---
  Cut [Ctrl+X]
  Copy [Ctrl+C]
  Paste [Ctrl+V]
  Select All [Ctrl+A]
  ---
  Trim to Selection
  Normalize Audio
  ---
  Selected MIDI Notes >
    Set Duration…
    Set Velocity…
    Remove Overlaps [O]
    Unify Notes by Pitch [U]
    Split at Playhead [Shift+D]
  ---
  Beat Bar Actions >
    Insert Beat Bar [B]
    Delete Selected Beat Bars [Del]
    Clear All Beat Bars [Shift+Del]
    ---
    Set Downbeat [D]
    Equal Spread to Next Downbeat [S]
    Create Steady Grid
    Tap Beat [T]
    ---
    Link Beat Bars [L]
Settings >
  Auto Beat Detection on Import [Shift+A]
  ---
  Audio Input >
    System Default · Stereo 1–2
    ---
    Refresh Inputs
  ---
  Choose Converter Model…
  ---
  Account…
MIDI >
  MIDI Input >
    Off
    All MIDI Inputs
    ---
    No MIDI Inputs Found
    ---
    Refresh MIDI Inputs
  Audio Unit Instrument >
    No Audio Unit Instruments Found
    ---
    Refresh Audio Units
  Open Audio Unit Interface…
  Preview Source >
    Original Audio
    Audio Unit Instrument
    Original Audio + Instrument
  A/B Source / Plug-in [A]
  ---
  Export Quantization >
    Quantization >
      Preserve Original Timing
      Automatic Subdivision
      1/4 Notes
      1/8 Notes
      1/8 Triplets
      1/16 Notes
      1/32 Notes
    Quantization Strength >
      25%
      50%
      75%
      100%
  ---
  Piano Roll >
    Show Editor Gutter
    Show Controller Lane
    Controller Lane >
      Velocity
      Sustain Pedal (CC64)
    Snap Notes to Grid
    Show Note Names
    Grid Subdivision >
      Off
      1/8 Notes
      1/8 Triplets
      1/16 Notes
    Show Drum Note Names
    ---
    Grow Waveform
    Grow Piano Roll
    Balance Waveform and Piano Roll
View >
  Show MIDI Roll [Ctrl+Shift+R]
  ---
  Show Beat Grid [G]
  Show Tempo Curve [C]
  ---
  Playback Cursor Follow >
    Centered Cursor
    Page at Screen Edge
  ---
  Zoom In [=]
  Zoom Out [-]
  ---
  Keyboard Shortcuts… [Ctrl+/]
Review >
  Open Annotation Review…
  Previous Clip
  Next Clip
  ---
  Move MIDI Earlier by 30 ms
  Move MIDI Earlier by 10 ms
  Move MIDI Earlier by 5 ms
  Move MIDI Later by 5 ms
  Move MIDI Later by 10 ms
  Move MIDI Later by 30 ms
  ---
  Save Annotation Progress
  Approve Clip)";

using Setup = std::function<void(SCORELOOMAppDelegate &)>;

} // namespace

// Qt Test calls init and cleanup around the test methods and their data rows, but runs a _data
// method before init, when controller is still empty. That is why the tables store functions to be
// applied later instead of touching the controller themselves.
class MainMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    QTemporaryDir folder;

    // Finds a menu action by its object name. Several items may share one name, as the piano roll
    // grid choices do, and then the tag kept in the action's data tells them apart. Without a tag
    // the first match wins; with no match the result is null.
    QAction *item(const QString &action, std::optional<int> tag = {}) const
    {
        const QList<QAction *> found = controller->window->menuBar()->findChildren<QAction *>(action);
        for (QAction *candidate : found) {
            if (!tag || candidate->data() == QVariant(*tag))
                return candidate;
        }
        return nullptr;
    }

    // Returns an empty string if opening or writing fails. The QFile closes on return, so the four
    // bytes are written out before the caller uses the path.
    QString existingFile(const char *name) const
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("MThd") != 4)
            return {};
        return path;
    }

    void selectNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selected)
    {
        controller->document().setNotes(notes, EditDocument::Change::loaded);
        controller->pianoRoll->selectedAnnotationIDs = selected;
    }

    // The key goes to the window instead of a chosen widget, so Qt routes it like a user's key:
    // shortcuts get their chance, and the focused widget decides what counts as typing. Callers
    // therefore set the focus first.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(controller->window->windowHandle(), key, modifiers);
    }

private slots:
    void initTestCase()
    {
        // Test mode redirects the standard paths to separate test locations. It comes first so
        // that paths looked up during configuration are already redirected.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
        QVERIFY(folder.isValid());
        // No instrument plug-ins and no MIDI system: the two submenus say so.
        qputenv("LV2_PATH", folder.path().toUtf8());
    }

    void init()
    {
        controller = std::make_unique<SCORELOOMAppDelegate>();
        // Both factories are replaced before launch, so that launching can't pick up the machine's
        // real devices. The MIDI one returns null, the audio one a backend with an empty device
        // list.
        controller->makeMIDIInputSystem = [] { return std::unique_ptr<MIDIInputSystem>(); };
        controller->makeAudioInputBackend = [] {
            return std::make_unique<OfflineAudioInputBackend>(std::vector<AudioInputDevice>{}, 48000);
        };
        controller->applicationDidFinishLaunching();
        // Exposure is not enough: keyboard focus needs an active window, and later tests call
        // setFocus and send keys.
        QVERIFY(QTest::qWaitForWindowExposed(controller->window));
        QVERIFY(QTest::qWaitForWindowActive(controller->window));
        // Ten seconds stay well below the 300 s and 600 s limits of the tempo curve and beat grid
        // items, so both pass on length unless a test loads a longer analysis. The playhead lies
        // inside the analysis.
        controller->waveform->setSnapshot(steadyAnalysis(10));
        controller->waveform->setPlayhead(2.25);
    }

    void cleanup() { controller.reset(); }

    void menuBarHasEveryItemInOrder()
    {
        QStringList lines;
        describe(controller->window->menuBar()->actions(), 0, lines);
        const QStringList expected = QString::fromUtf8(expectedMenu).split(QLatin1Char('\n'));
        // Comparing up to the shorter length first makes a failure name the first differing line.
        // The size check afterwards catches lines missing or added at the end, which the loop
        // would not reach.
        for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QCOMPARE(lines.at(i), expected.at(i));
        QCOMPARE(lines.size(), expected.size());

        QCOMPARE(controller->window->menuBar()->actions().first()->menu()->title(), QStringLiteral("Scoreloom"));
        // Index 1 is File, behind the application menu. Comparing the menu pointer proves that the
        // controller's recentProjectsMenu is really in it, which the text comparison can't show.
        const QList<QAction *> file = controller->window->menuBar()->actions().at(1)->menu()->actions();
        QVERIFY(std::any_of(file.begin(), file.end(),
                            [this](const QAction *action) { return action->menu() == controller->recentProjectsMenu; }));
    }

    void storedReferencesAreTheBuiltItems()
    {
        // Comparing pointers shows that the stored reference and the item in the menu bar are one
        // object. Were they two, updating the reference would leave the visible item unchanged.
        QCOMPARE(controller->gridMenuItem.data(), item(QStringLiteral("toggleGridFromMenu")));
        QCOMPARE(controller->curveMenuItem.data(), item(QStringLiteral("toggleCurveFromMenu")));
        QCOMPARE(controller->linkMenuItem.data(), item(QStringLiteral("toggleBeatLockFromMenu")));
        QCOMPARE(controller->converterMenuItem.data(), item(QStringLiteral("chooseConverterFromSettings")));
        QVERIFY(!controller->converterMenuItem->toolTip().isEmpty());
        QCOMPARE(controller->normalizeMenuItem.data(), item(QStringLiteral("toggleNormalizeFromMenu")));
        QCOMPARE(controller->autoBeatMenuItem.data(), item(QStringLiteral("toggleAutoBeatDetectionFromMenu")));
        QCOMPARE(controller->midiRollMenuItem.data(), item(QStringLiteral("toggleMIDIRollFromMenu")));
        QCOMPARE(controller->drumNamesMenuItem.data(), item(QStringLiteral("toggleDrumNoteNames")));
        QCOMPARE(controller->midiInputMenu->title(), QStringLiteral("MIDI Input"));
        QCOMPARE(controller->audioUnitInstrumentMenu->title(), QStringLiteral("Audio Unit Instrument"));
        QCOMPARE(controller->quantizationMenuItems.size(), 7);
        QCOMPARE(controller->strengthMenuItems.size(), 4);
        QCOMPARE(controller->pianoRollGridMenuItems.size(), 4);
        QCOMPARE(controller->controllerLaneMenuItems.size(), 2);
        QCOMPARE(controller->midiPreviewModeMenuItems.size(), 3);
        QList<int> tags;
        for (const QPointer<QAction> &quantization : controller->quantizationMenuItems)
            tags.append(quantization->data().toInt());
        // The tags are compared in order, so a swapped pair fails even though the count is still
        // seven. Zero and a negative value occur as real tags, so neither can mean "untagged".
        QCOMPARE(tags, (QList<int>{0, -1, 1, 2, 3, 4, 8}));
        QCOMPARE(controller->strengthMenuItems.last()->data().toInt(), 100);
    }

    void validation_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");

        const Setup nothing = [](SCORELOOMAppDelegate &) {};
        const Setup recording = [](SCORELOOMAppDelegate &c) { c.recordingElapsedSeconds = 3; };
        const Setup typingInCounter = [](SCORELOOMAppDelegate &c) { c.tempo->setFocus(Qt::OtherFocusReason); };
        // Builds a setup for an analysis of the given length, with or without the buttons that the
        // grid and curve items need. The values are captured by copy because the setup runs after
        // this method has returned.
        const auto analysis = [](double duration, bool buttons) {
            return Setup([duration, buttons](SCORELOOMAppDelegate &c) {
                c.waveform->setSnapshot(steadyAnalysis(duration));
                if (buttons) {
                    c.gridButton = new QPushButton(c.window);
                    c.curveButton = new QPushButton(c.window);
                } else {
                    c.gridButton = nullptr;
                    c.curveButton = nullptr;
                }
            });
        };
        const Setup noAnalysisWithButtons = [](SCORELOOMAppDelegate &c) {
            c.waveform->setSnapshot(std::nullopt);
            c.gridButton = new QPushButton(c.window);
            c.curveButton = new QPushButton(c.window);
        };
        // The tests create no such file, so these rows rest on the URL being set. The report needs
        // a generated note on top of it.
        const auto source = [](bool diagnosticNotes) {
            return Setup([diagnosticNotes](SCORELOOMAppDelegate &c) {
                c.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/source.wav"));
                if (diagnosticNotes)
                    c.generatedDiagnosticNotes = {note("n1", 1, 2)};
            });
        };
        const auto selection = [](QList<MIDINotePreview> notes, QSet<QString> selected, double playhead) {
            return Setup([notes, selected, playhead](SCORELOOMAppDelegate &c) {
                c.document().setNotes(notes, EditDocument::Change::loaded);
                c.pianoRoll->selectedAnnotationIDs = selected;
                c.waveform->setPlayhead(playhead);
            });
        };

        // Turns plain lambdas into Setup and literals into QString. Qt Test checks a value's type
        // against its column, so streaming them unconverted would not match.
        const auto row = [](const char *name, const Setup &setup, const char *action, bool enabled) {
            QTest::newRow(name) << setup << QString::fromLatin1(action) << enabled;
        };
        row("converter while idle", nothing, "chooseConverterFromSettings", true);
        row("converter while recording", recording, "chooseConverterFromSettings", false);
        row("recording leaves the trim alone", [](SCORELOOMAppDelegate &c) {
            c.recordingElapsedSeconds = 3;
            c.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/source.wav"));
        }, "processTrim", true);
        // D and = are shortcuts without a modifier and would be taken away from the text being
        // typed, so their items are disabled while a counter has the focus. Undo, which uses Ctrl,
        // stays enabled.
        row("bare D while typing", typingInCounter, "markDownbeat", false);
        row("bare = while typing", typingInCounter, "zoomIn", false);
        // The playhead at 1.5 is inside the selected note from 1 to 2, so a split is possible and
        // the row tests just the effect of the focus.
        row("Shift-D while typing", [selection](SCORELOOMAppDelegate &c) {
            selection({note("n1", 1, 2)}, {QStringLiteral("n1")}, 1.5)(c);
            c.tempo->setFocus(Qt::OtherFocusReason);
        }, "splitSelectedNotesAtPlayhead", true);
        row("Command-Z while typing", typingInCounter, "undoEdit", true);
        row("converter while typing", typingInCounter, "chooseConverterFromSettings", true);
        row("bare D without typing", nothing, "markDownbeat", true);
        row("share without an export", nothing, "shareLastMIDI", false);
        row("reveal without an export", nothing, "revealLastMIDI", false);
        // The limits are inclusive: the curve is allowed at exactly 300 s and refused at 300.01 s,
        // and the grid likewise at 600 s. At 400 s the grid would be offered without the curve.
        row("tempo curve at 300 s", analysis(300, true), "toggleCurveFromMenu", true);
        row("tempo curve above 300 s", analysis(300.01, true), "toggleCurveFromMenu", false);
        // Without an analysis there is no length to exceed, so the item stays enabled as long as
        // its button exists.
        row("tempo curve without an analysis", noAnalysisWithButtons, "toggleCurveFromMenu", true);
        row("tempo curve without its button", analysis(10, false), "toggleCurveFromMenu", false);
        row("beat grid at 600 s", analysis(600, true), "toggleGridFromMenu", true);
        row("beat grid above 600 s", analysis(600.01, true), "toggleGridFromMenu", false);
        row("beat grid without its button", analysis(10, false), "toggleGridFromMenu", false);
        row("link without its button", nothing, "toggleBeatLockFromMenu", false);
        row("save waveform without a source", nothing, "saveAudio", false);
        row("save waveform with a source", source(false), "saveAudio", true);
        row("save waveform as with a source", source(false), "saveAudioAs", true);
        row("trim without a source", nothing, "processTrim", false);
        row("report without generated notes", source(false), "exportDiagnosticReport", false);
        row("report with generated notes", source(true), "exportDiagnosticReport", true);
        // Starts from the state that enables the report and removes just the analysis, so the
        // refusal can be put down to that one change.
        row("report without an analysis", [source](SCORELOOMAppDelegate &c) {
            source(true)(c);
            c.waveform->setSnapshot(std::nullopt);
        }, "exportDiagnosticReport", false);
        row("instrument editor without an instrument", nothing, "showAudioUnitEditor", false);
        // These two notes do not overlap, yet selecting both is enough to enable the overlap
        // command: the rule goes by the size of the selection and does not look for real overlaps.
        const QList<MIDINotePreview> two = {note("n1", 1, 2), note("n2", 3, 4)};
        row("overlaps with one selected", selection(two, {QStringLiteral("n1")}, 0), "removeSelectedNoteOverlaps", false);
        row("overlaps with two selected", selection(two, {QStringLiteral("n1"), QStringLiteral("n2")}, 0),
            "removeSelectedNoteOverlaps", true);
        row("unify with one selected", selection(two, {QStringLiteral("n2")}, 0), "unifySelectedNotes", false);
        row("unify with two selected", selection(two, {QStringLiteral("n1"), QStringLiteral("n2")}, 0),
            "unifySelectedNotes", true);
        // A split needs at least 20 ms on both sides of the playhead. For the note from 1 to 2
        // that allows 1.02 to 1.98; at 1.019 the left part would be 19 ms long and the item is
        // disabled.
        row("split 20 ms into the note", selection(two, {QStringLiteral("n1")}, 1.02), "splitSelectedNotesAtPlayhead",
            true);
        row("split 19 ms into the note", selection(two, {QStringLiteral("n1")}, 1.019),
            "splitSelectedNotesAtPlayhead", false);
        row("split 20 ms before the end", selection(two, {QStringLiteral("n1")}, 1.98),
            "splitSelectedNotesAtPlayhead", true);
        row("split in an unselected note", selection(two, {QStringLiteral("n2")}, 1.5),
            "splitSelectedNotesAtPlayhead", false);
        // At 1.019 the first note is refused with 19 ms on its left, but the second, from 0.5 to
        // 1.5, leaves 519 ms and 481 ms. One suitable note in the selection is enough.
        row("split where another selected note qualifies",
            selection({note("n1", 1, 2), note("n2", 0.5, 1.5)}, {QStringLiteral("n1"), QStringLiteral("n2")}, 1.019),
            "splitSelectedNotesAtPlayhead", true);
        row("analyze while idle", nothing, "reanalyze", true);
        row("export MIDI", nothing, "exportMIDIFromMenu", true);
    }

    void validation()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        setup(*controller);
        QAction *menuItem = item(action);
        QVERIFY(menuItem);
        QCOMPARE(controller->validateMenuItem(*menuItem), enabled);
    }

    void lastMIDIItemsFollowTheFile()
    {
        const QString path = existingFile("last.mid");
        controller->exportedMIDIURL = QUrl::fromLocalFile(path);
        QAction *share = item(QStringLiteral("shareLastMIDI"));
        QVERIFY(controller->validateMenuItem(*share));
        QVERIFY(controller->validateMenuItem(*item(QStringLiteral("revealLastMIDI"))));
        // The URL stays set while the file goes, so the refusal that follows shows that validation
        // looks at the disk and not just at the URL.
        QFile::remove(path);
        QVERIFY(!controller->validateMenuItem(*share));
    }

    // An item is enabled only when its command exists and its rule allows it.
    void itemsWithoutTheirCommandStayDisabled_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("undo") << QStringLiteral("undoEdit") << true;
        QTest::newRow("analyze") << QStringLiteral("reanalyze") << true;
        QTest::newRow("close") << QStringLiteral("closeWindow") << true;
        QTest::newRow("quit") << QStringLiteral("terminate:") << true;
        QTest::newRow("insert beat bar") << QStringLiteral("insertBar") << true;
        QTest::newRow("show controller lane") << QStringLiteral("toggleVelocityLaneFromMenu") << true;
        QTest::newRow("account") << QStringLiteral("openAccountWindow") << true;
        QTest::newRow("instrument interface") << QStringLiteral("showAudioUnitEditor") << false;
        QTest::newRow("export MIDI") << QStringLiteral("exportMIDIFromMenu") << true;
        QTest::newRow("open") << QStringLiteral("openTranscriptionProject") << true;
        QTest::newRow("split, no note under the playhead") << QStringLiteral("splitSelectedNotesAtPlayhead") << false;
        QTest::newRow("tap") << QStringLiteral("tapBeat") << true;
        QTest::newRow("copy without a text field") << QStringLiteral("copy:") << false;
    }

    void itemsWithoutTheirCommandStayDisabled()
    {
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        controller->sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/source.wav"));
        // Unlike validateMenuItem, which returns an answer, this writes the result into the
        // actions, where isEnabled reads it.
        controller->validateMainMenu();
        QCOMPARE(item(action)->isEnabled(), enabled);
    }

    void checks_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("tag"); // -2: an untagged item
        QTest::addColumn<bool>("checked");

        const Setup nothing = [](SCORELOOMAppDelegate &) {};
        const auto row = [](const char *name, const Setup &setup, const char *action, int tag, bool checked) {
            QTest::newRow(name) << setup << QString::fromLatin1(action) << tag << checked;
        };
        row("beat grid at launch", nothing, "toggleGridFromMenu", -2, true);
        row("tempo curve at launch", nothing, "toggleCurveFromMenu", -2, true);
        row("drum names at launch", nothing, "toggleDrumNoteNames", -2, true);
        row("beat grid hidden", [](SCORELOOMAppDelegate &c) { c.waveform->setShowsBeats(false); },
            "toggleGridFromMenu", -2, false);
        row("tempo curve hidden", [](SCORELOOMAppDelegate &c) { c.waveform->setShowsTempo(false); },
            "toggleCurveFromMenu", -2, false);
        row("link off", nothing, "toggleBeatLockFromMenu", -2, false);
        row("link on", [](SCORELOOMAppDelegate &c) { c.waveform->setLocksBeatGrid(true); }, "toggleBeatLockFromMenu",
            -2, true);
        row("normalize off", nothing, "toggleNormalizeFromMenu", -2, false);
        row("normalize on", [](SCORELOOMAppDelegate &c) { c.normalizesWaveform = true; }, "toggleNormalizeFromMenu",
            -2, true);
        row("auto beat off", [](SCORELOOMAppDelegate &c) { c.autoBeatDetectionOn = false; },
            "toggleAutoBeatDetectionFromMenu", -2, false);
        // The gutter item follows the MIDI roll: it is checked at launch and loses its check when
        // the roll is hidden, although the setup changes nothing about the gutter itself.
        row("editor gutter with the roll", nothing, "toggleMIDIPianoRollFromMenu", -2, true);
        row("editor gutter without the roll", [](SCORELOOMAppDelegate &c) { c.showsMIDIRoll = false; },
            "toggleMIDIPianoRollFromMenu", -2, false);
        row("MIDI roll hidden", [](SCORELOOMAppDelegate &c) { c.showsMIDIRoll = false; }, "toggleMIDIRollFromMenu",
            -2, false);
        row("controller lane closed", [](SCORELOOMAppDelegate &c) { c.showsVelocityLane = false; },
            "toggleVelocityLaneFromMenu", -2, false);
        row("snap off", [](SCORELOOMAppDelegate &c) { c.pianoRollSnapEnabled = false; },
            "togglePianoRollSnapFromMenu", -2, false);
        row("note names on", nothing, "toggleMIDINoteNamesFromMenu", -2, true);
        // Choices sharing a command are tested in pairs of rows: with subdivision 3 the item
        // tagged 3 is checked, and the one tagged 2 must have lost its check.
        row("grid 1/8 triplets: its item", [](SCORELOOMAppDelegate &c) { c.pianoRollGridSubdivision = 3; },
            "selectPianoRollGrid:", 3, true);
        row("grid 1/8 triplets: the default's item", [](SCORELOOMAppDelegate &c) { c.pianoRollGridSubdivision = 3; },
            "selectPianoRollGrid:", 2, false);
        row("sustain pedal lane", [](SCORELOOMAppDelegate &c) { c.selectedControllerLaneCC = 64; },
            "selectControllerLaneFromMenu:", 64, true);
        row("sustain pedal lane: velocity item", [](SCORELOOMAppDelegate &c) { c.selectedControllerLaneCC = 64; },
            "selectControllerLaneFromMenu:", 0, false);
        row("follow centred", nothing, "selectCenteredCursor", -2, true);
        row("follow by page", [](SCORELOOMAppDelegate &c) { c.waveform->setPlaybackFollowMode(PlaybackFollowMode::page); },
            "selectPageCursor", -2, true);
    }

    void checks()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, action);
        QFETCH(int, tag);
        QFETCH(bool, checked);
        setup(*controller);
        controller->validateMainMenu();
        // The tag must be left out for -2: passed along, it would be compared with the action's
        // data and match nothing. Neither 0 nor -1 could serve as the marker, because both are
        // tags in use.
        QAction *menuItem = tag == -2 ? item(action) : item(action, tag);
        QVERIFY(menuItem);
        // isChecked is false for an action that isn't checkable, so without this line the rows
        // expecting false would pass for a plain item too.
        QVERIFY(menuItem->isCheckable());
        QCOMPARE(menuItem->isChecked(), checked);
    }

    void openingAMenuValidatesIt()
    {
        QAction *converter = item(QStringLiteral("chooseConverterFromSettings"));
        QVERIFY(converter->isEnabled());
        controller->recordingElapsedSeconds = 1;
        // The signal is emitted by hand, so no popup has to appear. The action's parent is its
        // menu, and opening that menu must trigger the validation, as the test calls no validate
        // method itself.
        emit qobject_cast<QMenu *>(converter->parent())->aboutToShow();
        QVERIFY(!converter->isEnabled());
    }

    void keyEquivalentsRunTheirCommands()
    {
        controller->waveform->setFocus(Qt::OtherFocusReason);
        // Saved before the first edit: undo must restore exactly this state, and redo must leave
        // it again.
        const WaveformView::EditState before = controller->waveform->editState();
        pressKey(Qt::Key_B);
        QCOMPARE(controller->undoManager()->undoText(), QStringLiteral("Insert Beat Bar"));
        QVERIFY(controller->waveform->editState() != before);

        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(controller->waveform->editState(), before);
        pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(controller->waveform->editState() != before);

        pressKey(Qt::Key_Delete, Qt::ShiftModifier);
        QVERIFY(controller->waveform->beats().isEmpty());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("All beat bars cleared · Undo restores the grid"));

        const double zoom = controller->waveform->zoom();
        pressKey(Qt::Key_Equal);
        QCOMPARE(controller->waveform->zoom(), zoom * 1.5);
    }

    // A key whose item is disabled does nothing, and enabling the item at the
    // moment of the key press is enough.
    void keysFollowTheValidationAtThePress()
    {
        controller->gridButton = nullptr;
        controller->waveform->setFocus(Qt::OtherFocusReason);
        pressKey(Qt::Key_G);
        QVERIFY(controller->waveform->showsBeats()); // no grid button: nothing to flip

        auto *gridButton = new QPushButton(controller->window);
        gridButton->setCheckable(true);
        gridButton->setChecked(true);
        // Nothing is validated between this line and the key press, so the press itself must
        // notice that the item is now allowed.
        controller->gridButton = gridButton;
        pressKey(Qt::Key_G);
        QVERIFY(!controller->waveform->showsBeats());
        QVERIFY(!gridButton->isChecked());
        QVERIFY(!controller->gridMenuItem->isChecked());

        // At 601 s the analysis is past the 600 s limit. If the key still worked, the hidden beats
        // would come back, so their staying hidden proves it was ignored.
        controller->waveform->setSnapshot(steadyAnalysis(601));
        pressKey(Qt::Key_G);
        QVERIFY(!controller->waveform->showsBeats());
    }

    void textFieldsKeepTheirEditingKeys()
    {
        controller->waveform->setFocus(Qt::OtherFocusReason);
        // Puts one edit on the document's undo stack, so that a Ctrl+Z meant for the text field
        // would show if it went to the document instead.
        pressKey(Qt::Key_B);
        const WaveformView::EditState edited = controller->waveform->editState();
        QCOMPARE(controller->undoManager()->count(), 1);

        ReplaceOnClickTextField *field = controller->tempo;
        field->setFocus(Qt::OtherFocusReason);
        QVERIFY(field->hasFocus());
        field->selectAll();
        for (char key : {'d', '1', '2'})
            QTest::keyClick(controller->window->windowHandle(), key);
        QCOMPARE(field->text(), QStringLiteral("d12"));
        QCOMPARE(controller->waveform->editState(), edited); // D typed, no downbeat

        pressKey(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("d12"));
        pressKey(Qt::Key_C, Qt::ControlModifier);
        // End drops the selection and moves the caret behind the text. Otherwise the paste would
        // replace the selected d12 by itself and the field would not grow to d12d12.
        pressKey(Qt::Key_End);
        pressKey(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("d12d12"));
        pressKey(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("d12"));
        QCOMPARE(controller->waveform->editState(), edited); // the document's undo was left alone
        // The index is the number of applied commands: 1 means the beat bar insertion still
        // stands, 0 would mean it was undone. The count would be 1 either way.
        QCOMPARE(controller->undoManager()->index(), 1);
    }
};

QTEST_MAIN(MainMenuTest)
#include "tst_mainmenu.moc"
