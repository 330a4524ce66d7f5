/*
 * Runs the project and import commands on a real controller with a fake engine, and checks what
 * they ask, what the window shows and what reaches the disk. Workspace replaces the dialogs with
 * callbacks that log each question and answer from its fields, so a test sets the answers, runs a
 * command and compares the log. The engine script makes the first job finish and later ones stay
 * busy, so analyse has to run before startJob. Each test starts with a fresh folder that already
 * holds an empty Existing.scrlom.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "documents/ProjectWriter.h"
#include "documents/RecentProjects.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "EditedNote.h"
#include "FakeCheckout.h"

#include <QAction>
#include <QJsonArray>
#include <QMainWindow>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QUndoStack>

namespace {

// SCORELOOM_TEST_DATA has to be a string literal set by the build, as it is joined to the next
// literal at compile time. The path climbs two folders from there to reach the model tests' data.
const QString midiFixtures = QStringLiteral(SCORELOOM_TEST_DATA "/../../model/data/");

// A launched controller on the fake engine (first launch: a 4 s analysis,
// later ones: a job that keeps running) whose questions are answered from
// fields and written to `asked`.
struct Workspace {
    explicit Workspace(const QString &folder) : folder(folder)
    {
        controller.applicationDidFinishLaunching();
        // The client made at launch is deleted and replaced before any analysis, so that the jobs
        // go to the scripted engine.
        delete controller.engine.data();
        controller.engine = new EngineClient(checkout.search("analysis,progress_then_wait"), &controller);
        ProjectPrompts &prompts = controller.projectPrompts;
        // The callbacks keep a pointer to this Workspace and read its fields when a question comes
        // up, so a test can change an answer right up to the command. For the same reason the
        // object must stay where it was built.
        prompts.askToSaveChanges = [this](const QString &message) {
            asked << QStringLiteral("save changes: ") + message;
            return unsavedAnswer;
        };
        prompts.confirm = [this](const ProjectPrompts::Confirmation &question) {
            asked << QStringLiteral("confirm: ") + question.message;
            return confirms;
        };
        // The second text is left out of the log, so tests compare the main message alone.
        prompts.showError = [this](const QString &message, const QString &) {
            asked << QStringLiteral("error: ") + message;
        };
        prompts.chooseNewProject = [this](const QString &) -> std::optional<ProjectPrompts::NewProjectChoice> {
            asked << QStringLiteral("new project panel");
            // The name carries no extension, while the table in commandsByState_data expects
            // New.scrlom: adding it is the command's work.
            return ProjectPrompts::NewProjectChoice{path("New"), QStringLiteral("Guitar")};
        };
        prompts.chooseSaveLocation = [this](const QString &) -> std::optional<QString> {
            asked << QStringLiteral("save panel");
            return saveLocation;
        };
        prompts.chooseFileToOpen = [this](const ProjectPrompts::OpenRequest &request) -> std::optional<QString> {
            asked << QStringLiteral("open panel: ") + request.title;
            return openChoice;
        };
    }

    QString path(const QString &name) const { return folder + QLatin1Char('/') + name; }
    // Both have to clear: a free engine alone does not show that the controller has finished with
    // its analysis.
    bool idle() const { return !controller.engine->isBusy() && !controller.activeAnalysisID; }
    QString status() const { return controller.status->stringValue(); }
    // Qt leaves the [*] placeholder for the modified mark in windowTitle, so it is removed before
    // titles are compared.
    QString title() const { return controller.window->windowTitle().remove(QStringLiteral("[*]")); }
    bool edited() const { return controller.window->isWindowModified(); }
    // Reads the stored settings and not the menu, so it shows what was really saved.
    QStringList recent() const { return RecentProjects::read(QSettings()); }

    // An analysed source, saved as Current.scrlom.
    void analyseAndSave()
    {
        analyse();
        // A set result from writeTranscriptionProject means failure, hence the negation.
        QVERIFY(!controller.writeTranscriptionProject(QUrl::fromLocalFile(path("Current.scrlom"))));
    }

    // Meant to be the first job of a Workspace, since the script's next one does not finish. A
    // failed check returns from this helper only: the calling test goes on, with the failure
    // recorded.
    void analyse()
    {
        QFile source(path("take.wav"));
        QVERIFY(source.open(QIODevice::WriteOnly));
        // These bytes are not playable audio; the 4 s length comes from the fake engine.
        source.write("RIFF source");
        source.close();
        controller.analyze(QUrl::fromLocalFile(source.fileName()), true, true, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 10000);
        QVERIFY(controller.waveform->snapshot());
    }

    // Needs analyse to have run, both for take.wav and to bring the engine script to the job that
    // stays busy. It returns with that job still running.
    void startJob()
    {
        controller.analyze(QUrl::fromLocalFile(path("take.wav")), true, false, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(controller.engine->isBusy(), 5000);
    }

    QString folder;
    // Declared before the controller, so the controller and its engine are destroyed while the
    // fake checkout still exists.
    FakeCheckout checkout;
    SCORELOOMAppDelegate controller;
    QStringList asked;
    ProjectPrompts::UnsavedChangesAnswer unsavedAnswer = ProjectPrompts::UnsavedChangesAnswer::discard;
    bool confirms = true;
    // Unset stands for a panel closed without a choice.
    std::optional<QString> saveLocation;
    std::optional<QString> openChoice;
};

} // namespace

class ProjectCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this before each test and each data row, so no row sees packages from another.
    // The recent list is stored outside the folder and has to be removed separately.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QSettings().remove(RecentProjects::settingsKey);
        TranscriptionProject empty;
        // The instrument shows up again in the status text that recentMenu expects after opening
        // this package.
        empty.primaryInstrument = QStringLiteral("Bass");
        QVERIFY(!ProjectWriter::createEmptyPackage(folder->filePath("Existing.scrlom"), empty, std::nullopt));
    }

    // Crosses seven commands with four states, which gives 28 rows. The expected values are worked
    // out from the state: "open, edited" expects the open panel and then the save question, while
    // "open, job running" expects the panel alone.
    void commandsByState_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("recentFirst"); // file name, empty for an empty list
        QTest::addColumn<QString>("written");     // a package whose project.json is written

        const QString untitled = QStringLiteral("Scoreloom — Audio-to-MIDI Transcriber");
        const QString current = QStringLiteral("Scoreloom — Current");
        const QString existing = QStringLiteral("Scoreloom — Existing");
        const QString newPanel = QStringLiteral("new project panel");
        const QString openPanel = QStringLiteral("open panel: Open Scoreloom Project");
        const QString askNew = QStringLiteral("save changes: Save changes before creating a new project?");
        const QString askOpen = QStringLiteral("save changes: Save changes before opening another project?");
        const QString scratch = QStringLiteral("confirm: Start From Scratch?");

        // The row name is built printf style, such as "save as, clean". The order of the streamed
        // values has to match the columns above.
        const auto row = [](const char *command, const char *state, const QStringList &prompts, const QString &title,
                            const QString &recent, const QString &written) {
            QTest::addRow("%s, %s", command, state) << command << state << prompts << title << recent << written;
        };
        for (const char *state : {"no project", "clean", "edited", "job running"}) {
            const bool none = QByteArray(state) == "no project";
            const bool edited = QByteArray(state) == "edited";
            const bool running = QByteArray(state) == "job running";
            // The title and newest recent entry as they stand before the command; rows whose
            // command is refused or changes neither expect them back.
            const QString before = none ? untitled : current;
            const QString recentBefore = none ? QString() : QStringLiteral("Current.scrlom");

            // A running job does not stop a new project: the row still expects New, and the test
            // checks that the analysis was given up.
            row("new project", state, edited ? QStringList{askNew, newPanel} : QStringList{newPanel},
                QStringLiteral("Scoreloom — New"), "New.scrlom", "New.scrlom");
            // A project opened while a job runs could not have its audio analysed.
            const QStringList opened = running ? QStringList{} : edited ? QStringList{askOpen} : QStringList{};
            // The panel comes before the save question. With a job running the panel still opens,
            // but the chosen project is refused, so title and recent list stay as they were.
            row("open", state, QStringList{openPanel} + opened, running ? before : existing,
                running ? recentBefore : "Existing.scrlom", "");
            row("open recent", state, opened, running ? before : existing, running ? recentBefore : "Existing.scrlom",
                "");
            row("project from the desktop", state, opened, running ? before : existing,
                running ? recentBefore : "Existing.scrlom", "");
            // All four states expect the same single confirmation, with no separate save question
            // even for edited work. The recent list is kept.
            row("start from scratch", state, {scratch}, untitled, recentBefore, "");
            // Without audio there is nothing to save, and no panel.
            row("save", state, {}, before, recentBefore, none ? "" : "Current.scrlom");
            // The test answers the panel with "Other", and the package is expected as Other.scrlom
            // at the top of the recent list. With no audio there is neither panel nor package.
            row("save as", state, none ? QStringList{} : QStringList{"save panel"},
                none ? untitled : QStringLiteral("Scoreloom — Other"), none ? QString() : "Other.scrlom",
                none ? "" : "Other.scrlom");
        }
    }

    void commandsByState()
    {
        QFETCH(QString, command);
        QFETCH(QString, state);
        QFETCH(QStringList, prompts);
        QFETCH(QString, title);
        QFETCH(QString, recentFirst);
        QFETCH(QString, written);

        Workspace w(folder->path());
        w.saveLocation = w.path("Other");
        w.openChoice = w.path("Existing.scrlom");
        // A failed check inside analyseAndSave does not stop this test, so the title is compared
        // before going on.
        if (state != "no project") {
            w.analyseAndSave();
            QCOMPARE(w.title(), QStringLiteral("Scoreloom — Current"));
        }
        if (state == "edited") {
            w.controller.document().setNotes({editedNote("mine", 0.5, 1, 60)});
            // The mark is set by hand because setNotes does not raise it;
            // aBadMIDIFileChangesNothing depends on the same behaviour.
            w.controller.window->setWindowModified(true);
        }
        if (state == "job running")
            w.startJob();
        // The earlier save already wrote project.json for Current.scrlom. Removing it means that
        // the check at the end passes only if the command wrote it again; for New and Other there
        // is nothing to remove yet.
        if (!written.isEmpty())
            QFile::remove(w.path(written + "/project.json"));

        if (command == "new project")
            w.controller.newProject();
        else if (command == "open")
            w.controller.openTranscriptionProject();
        else if (command == "open recent")
            w.controller.openRecentTranscription(QVariant(w.path("Existing.scrlom")));
        else if (command == "project from the desktop")
            w.controller.openFiles({QUrl::fromLocalFile(w.path("Existing.scrlom"))});
        else if (command == "start from scratch")
            w.controller.startFromScratch();
        else if (command == "save")
            w.controller.saveTranscriptionProject();
        else if (command == "save as")
            w.controller.saveTranscriptionProjectAs();

        QCOMPARE(w.asked, prompts);
        QCOMPARE(w.title(), title);
        // Recent entries are full paths, so only the part after the last slash is compared. An
        // empty list gives an empty string here, which matches the rows that expect no entry.
        QCOMPARE(w.recent().value(0).section('/', -1), recentFirst);
        if (!written.isEmpty())
            QVERIFY2(QFile::exists(w.path(written + "/project.json")), qPrintable(w.status()));
        if (title != QStringLiteral("Scoreloom — Current") || state != "edited")
            QVERIFY(!w.edited());
        // These two commands go ahead during a job and have to drop its analysis, or a late result
        // could land in the new or cleared project.
        if (state == "job running" && (command == "new project" || command == "start from scratch"))
            QVERIFY(!w.controller.activeAnalysisID);
        if (state == "job running" && command.startsWith("open"))
            QCOMPARE(w.status(), QStringLiteral("Wait for the current process to finish"));
    }

    // "Save" in the question, then no location: the new project is not made.
    void aCancelledSaveKeepsTheEdits()
    {
        Workspace w(folder->path());
        // With analyse alone there is no project file yet, so answering "save" has to lead on to
        // the save panel.
        w.analyse();
        w.controller.window->setWindowModified(true);
        w.unsavedAnswer = ProjectPrompts::UnsavedChangesAnswer::save;
        w.controller.newProject();
        QCOMPARE(w.asked, (QStringList{"save changes: Save changes before creating a new project?", "save panel"}));
        QVERIFY(w.edited());
        QVERIFY(!QFile::exists(w.path("New.scrlom")));
        QVERIFY(w.controller.waveform->snapshot());
    }

    // The project moves only once it has been written at the new place.
    void aFailedSaveAsKeepsTheProject()
    {
        Workspace w(folder->path());
        w.analyseAndSave();
        // A plain file stands where the save needs a folder, so nothing can be created beneath it
        // and the write has to fail.
        QFile blocker(w.path("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        w.saveLocation = w.path("blocker/Other.scrlom");
        w.controller.saveTranscriptionProjectAs();
        QVERIFY2(w.status().startsWith("Could not save transcription · "), qPrintable(w.status()));
        QCOMPARE(w.controller.transcriptionProjectURL, QUrl::fromLocalFile(w.path("Current.scrlom")));
        QCOMPARE(w.title(), QStringLiteral("Scoreloom — Current"));
        // Other.scrlom must not be listed either: a project enters the recent list only after a
        // successful write.
        QCOMPARE(w.recent(), QStringList{w.path("Current.scrlom")});
    }

    // A package is a folder: saving over one asks first.
    void savingOverAnExistingPackageAsks()
    {
        Workspace w(folder->path());
        w.analyse();
        // The answer lacks the extension, yet the question below names Existing.scrlom, so the
        // check for an existing package has to use the completed name.
        w.saveLocation = w.path("Existing");
        w.confirms = false;
        w.controller.saveTranscriptionProjectAs();
        QCOMPARE(w.asked, (QStringList{"save panel", "confirm: “Existing.scrlom” already exists. Replace it?"}));
        // The empty package from init has no Media folder, so finding one here would mean that the
        // refused save had written after all.
        QVERIFY(!QFile::exists(w.path("Existing.scrlom/Media")));
        QVERIFY(w.controller.transcriptionProjectURL.isEmpty());
    }

    // A file from the desktop that cannot be read leaves the project and its
    // edits marked as they were.
    void anUnreadableSourceFromTheDesktopTouchesNothing()
    {
        Workspace w(folder->path());
        w.analyseAndSave();
        w.controller.window->setWindowModified(true);
        w.controller.openFiles({QUrl::fromLocalFile(w.path("missing.wav"))});
        // The question comes before the file is found unreadable. The default answer is to
        // discard, and even so the edited mark has to survive, because nothing was imported.
        QCOMPARE(w.asked, QStringList{"save changes: Save changes before importing new audio?"});
        QTRY_COMPARE(w.status(), QStringLiteral("The selected audio file is not readable"));
        QVERIFY(w.edited());
        QCOMPARE(w.controller.transcriptionProjectURL, QUrl::fromLocalFile(w.path("Current.scrlom")));
        QCOMPARE(w.title(), QStringLiteral("Scoreloom — Current"));
    }

    // Walks the menu through empty, one entry and empty again. The actions are fetched anew at
    // each step, as their number and order change with the list.
    void recentMenu()
    {
        Workspace w(folder->path());
        QMenu &menu = *w.controller.recentProjectsMenu;
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions()[0]->text(), QStringLiteral("No Recent Transcriptions"));
        QVERIFY(!menu.actions()[0]->isEnabled());

        w.controller.rememberRecentProject(QUrl::fromLocalFile(w.path("Existing.scrlom")));
        QCOMPARE(menu.actions().size(), 3);
        QCOMPARE(menu.actions()[0]->text(), QStringLiteral("Existing.scrlom"));
        QVERIFY(menu.actions()[1]->isSeparator());
        QCOMPARE(menu.actions()[2]->text(), QStringLiteral("Clear Menu"));

        menu.actions()[0]->trigger();
        // Polled, because opening the project need not be complete when trigger returns.
        QTRY_COMPARE(w.title(), QStringLiteral("Scoreloom — Existing"));
        QCOMPARE(w.status(), QStringLiteral("Empty Bass project opened · record or import audio to begin"));

        // Index 2 is Clear Menu only while the list has one entry, so this step also depends on
        // the reopened project not being listed twice.
        menu.actions()[2]->trigger();
        QTRY_VERIFY(w.recent().isEmpty());
        QCOMPARE(menu.actions()[0]->text(), QStringLiteral("No Recent Transcriptions"));
    }

    // The MIDI reader's mido-written fixture, dropped or chosen from the menu,
    // lands on the beat map and the roll.
    void midiImport_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("from the menu") << false;
        QTest::newRow("dropped") << true;
    }

    // Takes the file through either entry point and checks the result against two references: a
    // second reading by MIDIFileReader and the values mido recorded in JSON. The drop has to skip
    // the open panel, and everything after that must be the same for both rows.
    void midiImport()
    {
        QFETCH(bool, dropped);
        Workspace w(folder->path());
        w.analyse();
        // Puts an edit on the undo stack. Without it, the count of 0 at the end would not show
        // that the import clears earlier edits.
        w.controller.registerEdit(w.controller.document().beatMap(), w.controller.document().beatMap(), "Nudge");
        const QString file = midiFixtures + "format1.mid";
        w.openChoice = file;
        if (dropped)
            w.controller.importDroppedFile(QUrl::fromLocalFile(file));
        else
            w.controller.importMIDI();

        const auto read = MIDIFileReader::read(file);
        // std::get throws if the reading ended in an error instead of a Result, so a broken
        // fixture cannot pass unnoticed.
        const auto &result = std::get<MIDIFileReader::Result>(read);
        QCOMPARE(w.asked, dropped ? QStringList{} : QStringList{"open panel: Import Pro Tools MIDI"});
        // These values come from another MIDI library, so the reader is not merely compared with
        // itself.
        const QJsonObject mido = QJsonDocument::fromJson([&] {
                                     QFile json(midiFixtures + "midi_fixtures.json");
                                     json.open(QIODevice::ReadOnly);
                                     return json.readAll();
                                 }()).object().value("format1.mid").toObject();
        const BeatMapState &map = w.controller.document().beatMap();
        const double duration = w.controller.waveform->snapshot()->duration;
        // Every beat of the file inside the audio, a bar at the meter change.
        QList<double> inside;
        for (double beat : result.beats) {
            // A beat up to 1e-6 s past the end still counts and is pulled back to it: with 4 s of
            // audio, 4.0000005 becomes 4 and 4.1 is dropped.
            if (beat <= duration + 1e-6)
                inside.append(std::min(beat, duration));
        }
        QCOMPARE(map.beats, inside);
        // Index 1 is the second meter event in the file. A beat must lie within 1e-6 s of its
        // time.
        const double meterChange = mido.value("meter").toArray()[1].toObject().value("time").toDouble();
        const auto bar = std::find_if(map.beats.begin(), map.beats.end(),
                                      [&](double beat) { return std::abs(beat - meterChange) < 1e-6; });
        QVERIFY(bar != map.beats.end());
        // barStarts holds positions in the beats list, not times, so the iterator is turned into
        // an index first.
        QVERIFY(map.barStarts.contains(int(bar - map.beats.begin())));
        QCOMPARE(map.meterNumerator, 4);
        QCOMPARE(w.controller.importedMIDIMeterEvents.size(), 2);
        QCOMPARE(w.controller.importedMIDITempoEvents.size(), mido.value("tempo").toArray().size());
        QCOMPARE(w.controller.tempo->text(), QStringLiteral("120.00"));

        // The roll holds mido's notes: each at its pitch, start and velocity.
        const QList<MIDINotePreview> roll = w.controller.document().notes();
        for (const QJsonValue &value : mido.value("notes").toArray()) {
            const QJsonObject expected = value.toObject();
            // Pitch and velocity must match exactly and the start within 1e-6 s. The order of the
            // roll does not matter, and a note that is not found is printed as JSON.
            QVERIFY2(std::any_of(roll.begin(), roll.end(),
                                 [&](const MIDINotePreview &n) {
                                     return n.pitch == expected.value("pitch").toInt()
                                            && std::abs(n.start - expected.value("start").toDouble()) < 1e-6
                                            && n.velocity == expected.value("velocity").toInt();
                                 }),
                     qPrintable(QJsonDocument(expected).toJson(QJsonDocument::Compact)));
        }
        QCOMPARE(w.controller.document().pedalEvents().size(), result.pedalEvents.size());
        // Controller 64 is the sustain pedal in the MIDI standard, so the lane on show is the one
        // for the imported pedal events.
        QCOMPARE(w.controller.selectedControllerLaneCC, 64);
        QVERIFY(w.controller.pianoRoll->annotationMode);
        QCOMPARE(w.controller.importedMIDIURL, QUrl::fromLocalFile(file));
        // A full import takes notes and grid from the file and sets both URLs; importing a tempo
        // map sets only this one.
        QCOMPARE(w.controller.importedTempoMapURL, QUrl::fromLocalFile(file));
        // The beat count in the message is that of the beats kept inside the audio, not of all the
        // beats in the file.
        QVERIFY2(w.status().startsWith(QStringLiteral("Imported %1 notes, %2 pedal events, and %3 beats from format1.mid · ")
                                           .arg(result.notes.size())
                                           .arg(result.pedalEvents.size())
                                           .arg(inside.size())),
                 qPrintable(w.status()));
        QVERIFY(w.edited());
        QCOMPARE(w.controller.undoManager()->count(), 0);
    }

    void aBadMIDIFileChangesNothing()
    {
        Workspace w(folder->path());
        w.analyse();
        w.controller.document().setNotes({editedNote("mine", 0.5, 1, 60)});
        const BeatMapState map = w.controller.document().beatMap();
        QFile bad(w.path("bad.mid"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The length is passed because the text contains zero bytes, at which a plain C string
        // would end. The ten bytes are the MThd tag, a header length of 6 and just two of those
        // six bytes, so the header is cut short.
        bad.write("MThd\0\0\0\6\0\1", 10);
        bad.close();
        // Both importers get the same file in one Workspace, and the log is cleared each time so
        // that each must report its own error.
        for (const bool tempoOnly : {false, true}) {
            w.asked.clear();
            if (tempoOnly)
                w.controller.importTempoMapFile(QUrl::fromLocalFile(bad.fileName()));
            else
                w.controller.importMIDIFile(QUrl::fromLocalFile(bad.fileName()));
            QVERIFY2(w.status().startsWith(tempoOnly ? "Could not import tempo map · " : "Could not import MIDI · "),
                     qPrintable(w.status()));
            // One entry, and it is the error: the tempo map import must fail before it asks about
            // replacing the beats.
            QCOMPARE(w.asked.size(), 1);
            QVERIFY(w.asked[0].startsWith("error: "));
            QCOMPARE(w.controller.document().beatMap(), map);
            QCOMPARE(w.controller.document().notes().size(), 1);
            QVERIFY(w.controller.importedMIDIURL.isEmpty() && w.controller.importedTempoMapURL.isEmpty());
            QVERIFY(!w.edited());
        }
    }

    // Only the grid changes, after the question about the beats there.
    void tempoMapImportKeepsNotes()
    {
        Workspace w(folder->path());
        w.analyse();
        const QList<MIDINotePreview> notes{editedNote("mine", 0.5, 1, 60)};
        w.controller.document().setNotes(notes);
        // confirms keeps its default of true, so the question is accepted and the import goes
        // through.
        w.controller.importTempoMapFile(QUrl::fromLocalFile(midiFixtures + "format1.mid"));
        QCOMPARE(w.asked, QStringList{"confirm: Replace the Current Tempo Map?"});
        QCOMPARE(w.controller.document().notes(), notes);
        QVERIFY(w.controller.importedMIDIURL.isEmpty());
        // With the check above, this shows that the file is remembered as the source of the grid
        // but not of the notes.
        QCOMPARE(w.controller.importedTempoMapURL, QUrl::fromLocalFile(midiFixtures + "format1.mid"));
        QVERIFY2(w.status().contains(" beats and 2 meter events from format1.mid · notes and pedal preserved"),
                 qPrintable(w.status()));
    }

    // No analysis has run, so both importers have to refuse. The fixture is the one that imports
    // well elsewhere, so the refusal comes from the lack of audio and not from the file; the two
    // messages differ, which shows that each importer makes its own check.
    void importsNeedAnalysedAudio()
    {
        Workspace w(folder->path());
        w.controller.importMIDIFile(QUrl::fromLocalFile(midiFixtures + "format1.mid"));
        QCOMPARE(w.status(), QStringLiteral("Import or record the matching audio first, then import its Pro Tools MIDI"));
        w.controller.importTempoMapFile(QUrl::fromLocalFile(midiFixtures + "format1.mid"));
        QCOMPARE(w.status(), QStringLiteral("Import or record the matching audio before importing its tempo map"));
        QVERIFY(w.controller.document().notes().isEmpty());
    }
};

QTEST_MAIN(ProjectCommandsTest)
#include "tst_projectcommands.moc"
