/*
 * Checks the two stages that bring an opened project back into the application, using a set of
 * callbacks that only record what they are asked to do. The first stage settles the profile,
 * instrument and preview mode, then either starts the source analysis and returns a pending
 * project, or opens an empty project and returns nothing. The second stage takes the pending
 * project and the analysed length, and hands over the beat map, notes, pedal events and final
 * status. The order of the recorded calls is part of what is tested, so no audio or plug-in is
 * needed.
 */
#include "ProjectFixture.h"
#include "documents/ProjectRestore.h"

#include <QStandardPaths>
#include <QTest>

namespace {

// Records every call the restore makes, in order.
struct RecordingTarget {
    // Holds callback names, with the argument appended for setPreviewMode and analyseSource, as in
    // "setPreviewMode both". Expected lists have to use the same spelling.
    QStringList calls;
    // The answer loadInstrument gives. Setting it to false plays the case of an Audio Unit that is
    // not installed.
    bool installed = true;
    // Stays empty both when no state was passed and when loadInstrument was not called, so the
    // call list is needed to tell the two apart.
    std::optional<QVariantMap> loadedState;
    BeatMapState beatMap;
    QList<PedalEvent> pedal;
    // Written by openEmpty as well as by finishRestore; the later call wins.
    QString status;
    QString profile;
    QString primaryInstrument;

    // The callbacks keep a pointer to this recorder, so it must outlive the returned target and
    // stay where it is in memory.
    ProjectRestoreTarget target()
    {
        ProjectRestoreTarget t;
        // The other lambdas capture this helper by copy, which keeps them valid after target() has
        // returned.
        auto note = [this](const QString &call) { calls.append(call); };
        t.cancelRunningJob = [=] { note("cancelRunningJob"); };
        t.setSourceProfile = [=, this](const SourceProfile &p) {
            note("setSourceProfile");
            profile = p.rawValue();
        };
        t.setPrimaryInstrument = [=, this](const QString &name) {
            note("setPrimaryInstrument");
            primaryInstrument = name;
        };
        // Takes arguments of whatever number and type, since only the fact and the position of the
        // call are recorded.
        t.setImportedMIDI = [=](auto &&...) { note("setImportedMIDI"); };
        t.updateInstrumentMenuState = [=] { note("updateInstrumentMenuState"); };
        t.closeInstrumentEditor = [=] { note("closeInstrumentEditor"); };
        t.setPreviewMode = [=](const QString &mode) { note("setPreviewMode " + mode); };
        t.loadInstrument = [=, this](const ProjectAudioUnit &, const std::optional<QVariantMap> &state) {
            note("loadInstrument");
            loadedState = state;
            return installed;
        };
        t.unloadInstrument = [=] { note("unloadInstrument"); };
        t.analyseSource = [=](const QString &path) { note("analyseSource " + path); };
        t.openEmpty = [=, this](const QString &text) {
            note("openEmpty");
            status = text;
        };
        t.applyBeatMap = [=, this](const BeatMapState &state) {
            note("applyBeatMap");
            beatMap = state;
        };
        t.loadNotes = [=](const QList<MIDINotePreview> &) { note("loadNotes"); };
        t.setGeneratedTranscription = [=](auto &&...) { note("setGeneratedTranscription"); };
        t.setPedalEvents = [=, this](const QList<PedalEvent> &events) {
            note("setPedalEvents");
            pedal = events;
        };
        t.enableProjectAnnotationEditing = [=] { note("enableProjectAnnotationEditing"); };
        t.applyEditorSettings = [=](const ProjectEditorSettings &) { note("applyEditorSettings"); };
        t.applyVisibility = [=] { note("applyVisibility"); };
        t.finishRestore = [=, this](const QString &text) {
            note("finishRestore");
            status = text;
        };
        return t;
    }
};

// The paths need not exist, because analyseSource only records its argument. No state path is set,
// so the instrument is loaded without a saved state.
OpenedProject openedFixture()
{
    OpenedProject opened;
    opened.projectPath = QStringLiteral("/p/Song.scrlom");
    opened.project = fullProjectFixture();
    opened.sourcePath = QStringLiteral("/p/Song.scrlom/Media/source.wav");
    return opened;
}

// The six calls that open the first stage whatever the project holds. Tests use the length of this
// list as the offset at which the variable part begins.
const QStringList atOnceStart{"cancelRunningJob", "setSourceProfile", "setPrimaryInstrument", "setImportedMIDI",
                              "updateInstrumentMenuState", "closeInstrumentEditor"};

} // namespace

class ProjectRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void stagesRunInOrder()
    {
        RecordingTarget recorder;
        const ProjectRestoreTarget target = recorder.target();
        const std::optional<PendingProject> pending = ProjectRestore::applyAtOnce(openedFixture(), target);
        // A pending project is returned because there is a source to analyse; without one the
        // restore ends in openEmpty.
        QVERIFY(pending);
        QCOMPARE(recorder.calls, atOnceStart + QStringList({"setPreviewMode both", "loadInstrument",
                                                           "analyseSource /p/Song.scrlom/Media/source.wav"}));
        QVERIFY(!recorder.loadedState); // no state file: the default state

        // Clears the log so that the second stage is compared on its own.
        recorder.calls.clear();
        TranscriptionProject project = pending->project;
        // Two events share time 2 and come in as B, A. The expected order is C, A, B, so a stable
        // sort on time alone would not be enough.
        project.pedalEvents = {{"B", 2, 0}, {"A", 2, 127}, {"C", 1, 64}};
        // With an analysed length of 10, the end of 1e300 is cut to 10, and the start of 20 is
        // then held to that end, giving 10 for both.
        project.rhythm->trimStart = 20;
        project.rhythm->trimEnd = 1e300;
        ProjectRestore::applyAfterAnalysis({project, std::nullopt}, 10, target);
        QCOMPARE(recorder.calls,
                 (QStringList{"applyBeatMap", "loadNotes", "setGeneratedTranscription", "setPedalEvents",
                              "enableProjectAnnotationEditing", "applyEditorSettings", "applyVisibility",
                              "finishRestore"}));
        QCOMPARE(recorder.beatMap.trimEnd, 10.0);
        QCOMPARE(recorder.beatMap.trimStart, 10.0);
        QCOMPARE(recorder.beatMap.meterDenominator, 8);
        QCOMPARE(recorder.beatMap.barStarts, (QSet<int>{0, 4}));
        QCOMPARE(recorder.pedal, (QList<PedalEvent>{{"C", 1, 64}, {"A", 2, 127}, {"B", 2, 0}}));
        QCOMPARE(recorder.status, QStringLiteral("Transcription restored · 3 MIDI notes"));
    }

    void trimEndDefaultsToTheAnalysis()
    {
        RecordingTarget recorder;
        TranscriptionProject project = fullProjectFixture();
        // Without a stored end the analysed length takes its place, here 7.5, and a start of -4 is
        // raised to 0.
        project.rhythm->trimEnd.reset();
        project.rhythm->trimStart = -4;
        ProjectRestore::applyAfterAnalysis({project, std::nullopt}, 7.5, recorder.target());
        QCOMPARE(recorder.beatMap.trimStart, 0.0);
        QCOMPARE(recorder.beatMap.trimEnd, 7.5);
    }

    void missingInstrumentIsNamedInTheFinalStatus()
    {
        RecordingTarget recorder;
        recorder.installed = false;
        const ProjectRestoreTarget target = recorder.target();
        const std::optional<PendingProject> pending = ProjectRestore::applyAtOnce(openedFixture(), target);
        // When loadInstrument returns false, the restore unloads the current instrument and
        // switches the preview to the original audio, overriding the stored mode "both" that was
        // set just before.
        QCOMPARE(recorder.calls.mid(atOnceStart.size(), 4),
                 (QStringList{"setPreviewMode both", "loadInstrument", "unloadInstrument", "setPreviewMode original"}));
        // This stage receives only the pending project, the length and the target, so the note
        // about the missing instrument has to travel inside the pending project.
        ProjectRestore::applyAfterAnalysis(*pending, 10, target);
        QCOMPARE(recorder.status, QStringLiteral("Transcription restored · 3 MIDI notes · Project Audio Unit is not "
                                                 "installed · using original audio"));

        OpenedProject empty = openedFixture();
        empty.sourcePath.reset();
        // No analysis follows when there is no source, so the first stage reports the whole status
        // itself, including the note about the instrument.
        QVERIFY(!ProjectRestore::applyAtOnce(empty, target));
        QCOMPARE(recorder.status, QStringLiteral("Empty Piano - Model 1.3.2 project opened · record or import audio "
                                                 "to begin · Project Audio Unit is not installed · using original "
                                                 "audio"));
    }

    void audioUnitKeyDecidesTheInstrument_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QStringList>("calls");
        // For this row mid(6, 0) is an empty list, so the deciding check is the later one that
        // loadInstrument was not called.
        QTest::newRow("missing keeps the current one") << int(ProjectAudioUnitEntry::keepCurrent) << QStringList{};
        QTest::newRow("null unloads") << int(ProjectAudioUnitEntry::none)
                                      << QStringList{"unloadInstrument", "setPreviewMode original"};
    }

    void audioUnitKeyDecidesTheInstrument()
    {
        QFETCH(int, entry);
        QFETCH(QStringList, calls);
        RecordingTarget recorder;
        OpenedProject opened = openedFixture();
        opened.project.audioUnitEntry = ProjectAudioUnitEntry(entry);
        // A stored preview mode would add a setPreviewMode call right after the common start, as
        // in stagesRunInOrder, and shift the calls compared below.
        opened.project.midiPreviewMode.reset();
        ProjectRestore::applyAtOnce(opened, recorder.target());
        QCOMPARE(recorder.calls.mid(atOnceStart.size(), calls.size()), calls);
        QVERIFY(!recorder.calls.contains("loadInstrument"));
    }

    void profileOpensAsTheProjectSays_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("withPrimaryInstrument");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("primaryInstrument");
        // With no stored instrument name, the name follows from the profile that was actually
        // opened. A stored "guitar" becomes "piano" and takes that profile's name.
        QTest::newRow("guitar opens as piano") << "guitar" << false << "piano" << QString::fromUtf8("Basic Pitch · Offline");
        // A value that does not form a valid profile falls back to piano_ai instead of failing the
        // restore.
        QTest::newRow("punctuation is no profile") << "Piano!" << false << "piano_ai" << "Piano - Model 1.3.3";
        // A stored instrument name is kept even though the profile is a different one.
        QTest::newRow("stored primary instrument") << "drums" << true << "drums" << "Piano - Model 1.3.2";
    }

    void profileOpensAsTheProjectSays()
    {
        QFETCH(QString, stored);
        QFETCH(bool, withPrimaryInstrument);
        RecordingTarget recorder;
        OpenedProject opened = openedFixture();
        opened.project.sourceProfile = stored;
        if (!withPrimaryInstrument)
            opened.project.primaryInstrument.reset();
        ProjectRestore::applyAtOnce(opened, recorder.target());
        // QTEST compares with the current row's column of that name, which is why these two
        // columns are not fetched above.
        QTEST(recorder.profile, "profile");
        QTEST(recorder.primaryInstrument, "primaryInstrument");
    }
};

QTEST_GUILESS_MAIN(ProjectRestoreTest)
#include "tst_projectrestore.moc"
