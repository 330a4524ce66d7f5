/*
 * Runs the project writer and opener against real files in one temporary directory, saving to
 * package directories and to plain JSON files and then reading both back. A baseline save input
 * names a few short media files; each test alters its copy of that input, saves it under a target
 * name of its own, and compares the bytes on disk, the stored paths and the decoded project. The
 * save accepts a callback that is consulted at its steps, which is how tests make a chosen step
 * fail or end the save there. Helpers that return a value abort the whole program when a save or
 * open they expect to succeed does not.
 */
#include "ProjectFixture.h"
#include "documents/ProjectInstrumentState.h"
#include "documents/ProjectOpening.h"
#include "documents/ProjectWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The data table further down carries both enums as QVariant values, so the meta-type system has
// to know them.
Q_DECLARE_METATYPE(ProjectSaveStep)
Q_DECLARE_METATYPE(ProjectSaveFault)

namespace {

// QFile does not create directories, so the parent path is made first. WriteOnly truncates an
// existing file, and the bytes are flushed when the QFile goes out of scope.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing with
// non-empty text therefore also proves that the file exists.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QtTest check macros leave a function with a plain return, so they cannot be used where a
// value is returned. qFatal ends the run with the message instead.
OpenedProject openOrFail(const QString &path)
{
    ProjectOpening::Outcome outcome = ProjectOpening::open(path);
    if (auto *error = std::get_if<ScoreloomError>(&outcome))
        qFatal("open failed: %s", qPrintable(error->message));
    return std::get<OpenedProject>(outcome);
}

} // namespace

class ProjectPackageTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Gives a path inside the temporary directory, which is deleted with its contents when the
    // test object is destroyed.
    QString path(const QString &name) const { return dir_.filePath(name); }

    // The effective source equals the source here, meaning that no trimmed working audio is in
    // play. The result is returned by value, so a test can change paths, notes or offset without
    // affecting the others.
    ProjectSaveInput input() const
    {
        ProjectSaveInput in;
        in.project = fullProjectFixture();
        in.sourcePath = path("Take 3.WAV");
        in.effectiveSourcePath = in.sourcePath;
        in.importedMIDIPath = path("song.MID");
        in.importedTempoMapPath = path("tempo.mid");
        in.instrumentState = pianoStateFixture();
        return in;
    }

    // Only an error outcome aborts. A result that carries a copyFailure still counts as saved, so
    // tests that care must look at that field themselves. Tests that expect an error call
    // ProjectWriter::save directly.
    static ProjectSaveResult saved(const QString &target, const ProjectSaveInput &in, const ProjectSaveFaults &faults = {})
    {
        ProjectWriter::Outcome outcome = ProjectWriter::save(target, in, faults);
        if (auto *error = std::get_if<ScoreloomError>(&outcome))
            qFatal("save failed: %s", qPrintable(error->message));
        return std::get<ProjectSaveResult>(outcome);
    }

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths lookups to separate test locations, so that a run does not read or
        // write the user's own application data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        // The four files hold different bytes, so a later comparison shows which of them ended up
        // in a package.
        writeFile(path("Take 3.WAV"), "RIFF source audio");
        writeFile(path("song.MID"), "MThd song");
        writeFile(path("tempo.mid"), "MThd tempo");
        writeFile(path("trimmed"), "RIFF trimmed audio");
    }

    void packageHoldsCopiesAndReopensFieldByField()
    {
        const QString package = path("Song.scrlom");
        const ProjectSaveResult result = saved(package, input());
        // A save can succeed and still report a copy that failed, so a good outcome alone does not
        // prove that the media was copied.
        QVERIFY(!result.copyFailure);
        QCOMPARE(contents(package + "/Media/source.wav"), QByteArray("RIFF source audio"));
        QCOMPARE(contents(package + "/MIDI/source.mid"), QByteArray("MThd song"));
        QCOMPARE(contents(package + "/MIDI/tempo-map.mid"), QByteArray("MThd tempo"));
        QCOMPARE(result.importedMIDIPath, std::optional(package + "/MIDI/source.mid"));
        QCOMPARE(result.importedTempoMapPath, std::optional(package + "/MIDI/tempo-map.mid"));
        // Hidden files are counted too, so a dot-named temporary left beside source.wav would push
        // the size above 1.
        QVERIFY(QDir(package + "/Media").entryList(QDir::Hidden | QDir::Files).size() == 1);

        const OpenedProject opened = openOrFail(package);
        TranscriptionProject expected = fullProjectFixture();
        // The save writes the instrument state into the package and records its file name, so the
        // expected project needs it for the comparison of whole projects below.
        expected.audioUnitStatePath = QStringLiteral("AudioUnitState.plist");
        QCOMPARE(opened.project.sourcePath, std::optional<QString>("Media/source.wav"));
        QCOMPARE(opened.project.midiSourcePath, std::optional<QString>("MIDI/source.mid"));
        QCOMPARE(opened.project.tempoMapSourcePath, std::optional<QString>("MIDI/tempo-map.mid"));
        // Comparing the larger fields one by one first makes a mismatch point at its field; the
        // whole-project check after them only says that something differs.
        QCOMPARE(opened.project.notes, expected.notes);
        QCOMPARE(opened.project.pedalEvents, expected.pedalEvents);
        QCOMPARE(opened.project.rhythm, expected.rhythm);
        QCOMPARE(opened.project.midiMeterEvents, expected.midiMeterEvents);
        QVERIFY(opened.project == expected);
        // The project keeps paths relative to the package, while the opened result resolves them:
        // "Media/source.wav" becomes the package path plus "/Media/source.wav".
        QCOMPARE(opened.sourcePath, std::optional(package + "/Media/source.wav"));
        QCOMPARE(opened.statePath, std::optional(package + "/AudioUnitState.plist"));
        QCOMPARE(ProjectInstrumentState::readFile(*opened.statePath), std::optional(pianoStateFixture()));

        // Saved again from the reopened package, nothing needs copying.
        ProjectSaveInput again = input();
        // Both paths must name the package's own copy. If the effective path named another file,
        // the save would have audio to copy, as in trimmedAudioReplacesTheCopyOnlyOnceComplete.
        again.sourcePath = again.effectiveSourcePath = *opened.sourcePath;
        again.importedMIDIPath = opened.midiPath;
        again.importedTempoMapPath = opened.tempoMapPath;
        bool copied = false;
        // Returning none lets each step go ahead, so the callback only observes. The flag goes up
        // if the save reaches the audio or the MIDI copy step.
        saved(package, again, [&](ProjectSaveStep step) {
            copied = copied || step == ProjectSaveStep::copySource || step == ProjectSaveStep::copyMIDI;
            return ProjectSaveFault::none;
        });
        QVERIFY(!copied);
        QCOMPARE(openOrFail(package).project, expected);
    }

    void tempoMapFromTheImportedFileIsOneCopy()
    {
        ProjectSaveInput in = input();
        // With the same path for both roles the save keeps one file: the tempo map entry points at
        // MIDI/source.mid and no tempo-map.mid appears.
        in.importedTempoMapPath = in.importedMIDIPath;
        const QString package = path("One.scrlom");
        const ProjectSaveResult result = saved(package, in);
        QCOMPARE(result.written.tempoMapSourcePath, std::optional<QString>("MIDI/source.mid"));
        QCOMPARE(result.importedTempoMapPath, result.importedMIDIPath);
        QCOMPARE(QDir(package + "/MIDI").entryList(QDir::Files), QStringList{"source.mid"});
    }

    void plainFileStoresAbsolutePathsOnTheSourceAxis()
    {
        ProjectSaveInput in = input();
        in.effectiveSourcePath = path("trimmed");
        // Project times count from the start of the working audio, here 2.0 into the original. A
        // plain file refers to the original, so stored times grow by the offset: a pedal event at
        // 0.5 is written as 2.5.
        in.effectiveSourceOffset = 2.0;
        const QString target = path("song.json");
        const ProjectSaveResult result = saved(target, in);
        QCOMPARE(result.written.sourcePath, std::optional(path("Take 3.WAV")));
        QVERIFY(!result.written.audioUnitStatePath);
        // A JSON target copies no media, so no Media directory may appear beside it in the
        // temporary directory.
        QVERIFY(!QFileInfo::exists(path("Media")));
        const OpenedProject opened = openOrFail(target);
        QCOMPARE(opened.midiPath, std::optional(path("song.MID")));
        QCOMPARE(opened.project.notes[0].start, fullProjectFixture().notes[0].start + 2.0);
        QCOMPARE(opened.project.pedalEvents[0].time, 2.5);
        QCOMPARE(opened.project.rhythm->beats.first(), 2.5);
        QCOMPARE(opened.project.rhythm->trimStart, 2.25);
        // The diagnostic notes are the exception to the shift: they come back with the times they
        // had before the save.
        QCOMPARE(opened.project.generatedDiagnosticNotes, fullProjectFixture().generatedDiagnosticNotes);
    }

    void trimmedAudioReplacesTheCopyOnlyOnceComplete()
    {
        // A reopened package whose source is its own copy; the trimmed working
        // audio fails to copy. The old copy stays and is still referenced.
        const QString package = path("Trim.scrlom");
        saved(package, input());
        const OpenedProject opened = openOrFail(package);
        ProjectSaveInput in = input();
        in.sourcePath = *opened.sourcePath;
        in.importedMIDIPath = opened.midiPath;
        in.importedTempoMapPath = opened.tempoMapPath;
        // The source already lies inside the package, but the working audio is a different file,
        // so this save sets out to replace Media/source.wav with it.
        in.effectiveSourcePath = path("trimmed");
        in.effectiveSourceOffset = 1.5;
        const ProjectSaveResult result = saved(package, in, [](ProjectSaveStep step) {
            return step == ProjectSaveStep::copySource ? ProjectSaveFault::fail : ProjectSaveFault::none;
        });
        // The save still goes through because the package already holds a source to refer to.
        // Compare failedCopyOfAnOutsideSourceFailsTheSave, where a failed copy makes the whole
        // save an error.
        QVERIFY(result.copyFailure);
        QCOMPARE(result.copyFailure->code, 6);
        QCOMPARE(contents(package + "/Media/source.wav"), QByteArray("RIFF source audio"));
        const OpenedProject reopened = openOrFail(package);
        QCOMPARE(reopened.project.sourcePath, std::optional<QString>("Media/source.wav"));
        // The project still refers to the untrimmed copy, so its notes are moved by 1.5 onto that
        // file's axis. Without the shift they would sound 1.5 too early.
        QCOMPARE(reopened.project.notes[0].start, fullProjectFixture().notes[0].start + 1.5);
        QVERIFY(!reopened.project.audioUnitStatePath);

        // Without a failure the trimmed audio becomes the copy, on its own axis.
        saved(package, in);
        QCOMPARE(contents(package + "/Media/source.wav"), QByteArray("RIFF trimmed audio"));
        // The same input is saved again, but now the copy is the trimmed audio itself, so the
        // offset is not added and the notes match the fixture.
        QCOMPARE(openOrFail(package).project.notes, fullProjectFixture().notes);
    }

    void failedCopyOfAnOutsideSourceFailsTheSave()
    {
        const QString package = path("Outside.scrlom");
        saved(package, input());
        const QByteArray before = contents(package + "/project.json");
        ProjectSaveInput in = input();
        // Dropping the notes makes the new project differ from the stored one. The unchanged
        // project.json at the end then proves that it was not rewritten.
        in.project.notes.clear();
        const ProjectWriter::Outcome outcome = ProjectWriter::save(package, in, [](ProjectSaveStep step) {
            return step == ProjectSaveStep::copyMIDI ? ProjectSaveFault::fail : ProjectSaveFault::none;
        });
        QVERIFY(std::holds_alternative<ScoreloomError>(outcome));
        QCOMPARE(contents(package + "/project.json"), before);
    }

    void previousPackageOpensWhereverTheSaveEnds_data()
    {
        QTest::addColumn<ProjectSaveStep>("step");
        QTest::addColumn<ProjectSaveFault>("fault");
        // Eleven steps with two faults each give 22 rows. The list is kept by hand, so a step
        // added to the enum is covered only once it is added here.
        const std::pair<ProjectSaveStep, const char *> steps[] = {
            {ProjectSaveStep::createPackage, "create package"}, {ProjectSaveStep::createMedia, "create Media"},
            {ProjectSaveStep::copySource, "copy source"},       {ProjectSaveStep::createMIDI, "create MIDI"},
            {ProjectSaveStep::copyMIDI, "copy MIDI"},           {ProjectSaveStep::copyTempoMap, "copy tempo map"},
            {ProjectSaveStep::replaceSource, "replace source"}, {ProjectSaveStep::replaceMIDI, "replace MIDI"},
            {ProjectSaveStep::replaceTempoMap, "replace tempo map"}, {ProjectSaveStep::writeState, "write state"},
            {ProjectSaveStep::writeProject, "write project"},
        };
        for (const auto &[step, name] : steps) {
            QTest::addRow("%s fails", name) << step << ProjectSaveFault::fail;
            QTest::addRow("killed at %s", name) << step << ProjectSaveFault::stop;
        }
    }

    void previousPackageOpensWhereverTheSaveEnds()
    {
        QFETCH(ProjectSaveStep, step);
        QFETCH(ProjectSaveFault, fault);
        // QtTest calls this function once for each row, so the static counter gives every row a
        // fresh package, from Kill1 upwards, untouched by the previous fault.
        static int round = 0;
        const QString original = path(QStringLiteral("Kill%1.scrlom").arg(++round));
        saved(original, input());

        ProjectSaveInput next = input();
        // Audio, notes and instrument state all differ from the first save, so the second one has
        // something to replace in each of them.
        next.effectiveSourcePath = path("trimmed");
        next.project.notes.removeLast();
        next.instrumentState = QVariantMap{{"plugin", "other"}};
        // The outcome is ignored, since an interrupted save may report an error or a partial
        // success. What counts is the state of the package on disk afterwards.
        ProjectWriter::save(original, next, [&](ProjectSaveStep at) { return at == step ? fault : ProjectSaveFault::none; });

        const OpenedProject opened = openOrFail(original);
        // Either the old notes or the new ones are acceptable, depending on whether project.json
        // was replaced before the save ended. A mixture or an empty list is not.
        QVERIFY(opened.project.notes == fullProjectFixture().notes || opened.project.notes == next.project.notes);
        QVERIFY(QFileInfo(*opened.sourcePath).isFile());
        QVERIFY(QFileInfo(*opened.midiPath).isFile());
        QVERIFY(QFileInfo(*opened.tempoMapPath).isFile());
        // A project may be stored without a state path after a fault, but a path that is given
        // must lead to a readable state.
        if (opened.statePath)
            QVERIFY(ProjectInstrumentState::readFile(*opened.statePath));
    }

    void emptyPackageHasEighteenKeysAndOpensEmpty()
    {
        const QString package = path("New.scrlom");
        TranscriptionProject project;
        project.primaryInstrument = QStringLiteral("Piano - Model 1.3.3");
        project.rhythm = ProjectRhythm{{}, 0, 0.0, {}, 4, 4};
        project.editor = ProjectEditorSettings{};
        // The call returns an error on failure and nothing on success, hence the negation.
        QVERIFY(!ProjectWriter::createEmptyPackage(package, project, pianoStateFixture()));
        const QJsonObject object = QJsonDocument::fromJson(contents(package + "/project.json")).object();
        QCOMPARE(object.size(), 18);
        // A missing key would read as Undefined, for which isNull() is false. This therefore
        // proves that an absent source is written as an explicit null.
        QVERIFY(object.value("source_path").isNull());
        QCOMPARE(object.value("audio_unit_state_path").toString(), QStringLiteral("AudioUnitState.plist"));
        const OpenedProject opened = openOrFail(package);
        QVERIFY(!opened.sourcePath);
        QVERIFY(!QFileInfo::exists(package + "/Media"));
    }

    void openFailsBeforeAnythingWhenTheSourceIsGone()
    {
        const QString target = path("moved.json");
        ProjectSaveInput in = input();
        // A plain JSON save records this path without needing the file, so the save succeeds and
        // the missing audio is first noticed on opening.
        in.sourcePath = path("gone.wav");
        saved(target, in);
        const ProjectOpening::Outcome outcome = ProjectOpening::open(target);
        const auto *error = std::get_if<ScoreloomError>(&outcome);
        QVERIFY(error);
        QCOMPARE(error->code, 2);
        QCOMPARE(error->message, "The source audio could not be found at " + path("gone.wav"));

        const ProjectOpening::Outcome missing = ProjectOpening::open(path("None.scrlom"));
        // A project that is itself missing gives code 3, distinct from code 2 for a project whose
        // audio is gone. std::get throws if the open unexpectedly succeeded.
        QCOMPARE(std::get<ScoreloomError>(missing).code, 3);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ProjectPackageTest)
#include "tst_projectpackage.moc"
