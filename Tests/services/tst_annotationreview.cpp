// Annotation review as the user runs it on the fake engine: opening a
// manifest, the clips' files, saving progress, stepping while a clip loads,
// approving (the MIDI read back by mido) and the question before unsaved
// review edits are dropped.
#include "app/AnimatedStatusTextField.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"
#include "FakeEngineWorkspace.h"
#include "../model/MidoReadback.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QMainWindow>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Parses one of the JSON texts below. Text that does not parse gives an empty object, and the
// check turns that into a recorded failure.
QJsonObject object(const char *json)
{
    const QJsonObject parsed = QJsonDocument::fromJson(QByteArray(json)).object();
    // QVERIFY leaves its function with a bare return, which does not compile in a function that
    // returns a value, so it sits in a lambda called on the spot. A failure is recorded, but the
    // caller still gets the empty object and goes on.
    [&] { QVERIFY(!parsed.isEmpty()); }();
    return parsed;
}

// Takes the clip by value, so the caller's object stays as it was. The clip texts leave out
// "audio" because each test names its own file.
QJsonObject withAudio(QJsonObject clip, const QString &audio)
{
    clip.insert("audio", audio);
    return clip;
}

// Notes in time order, no two of a pitch overlapping, one of them bent, and
// keys of the clip, a note and the rhythm that only other tools use.
const char *const bentClip = R"({
    "source_profile": "drums", "start": 10, "end": 14, "approved": false, "take": {"mic": "room"},
    "annotations": [
        {"id": "A", "start": 0.25, "end": 0.5, "pitch": 38, "velocity": 100, "status": "prediction",
         "pitch_bends": [], "source": "v8"},
        {"id": "B", "start": 1.125, "end": 1.875, "pitch": 36, "velocity": 64, "status": "edited",
         "pitch_bends": [{"position": 0, "semitones": 0}, {"position": 0.5, "semitones": -1.25}],
         "confidence": 0.8125},
        {"id": "C", "start": 2.5, "end": 3.0, "pitch": 42, "velocity": 90, "status": "prediction",
         "pitch_bends": []}
    ],
    "rhythm_annotation": {"beat_times": [0.5, 1.0, 1.5, 2.0, 2.5, 3.0], "downbeat_indices": [0, 3],
                          "downbeat_times": [0.5, 2.0], "meter_numerator": 3, "meter_denominator": 4,
                          "annotator": "kp"}
})";

// Has none of the optional-looking keys of bentClip, such as "approved" or "source_profile", and
// differs from it in beats and meter (2/4 against 3/4). A mix-up of the two clips therefore shows
// in the comparisons.
const char *const secondClip = R"({
    "annotations": [{"id": "D", "start": 0.5, "end": 1.0, "pitch": 40, "velocity": 80, "status": "prediction",
                     "pitch_bends": []}],
    "rhythm_annotation": {"beat_times": [0.25, 0.75, 1.25, 1.75], "downbeat_indices": [0, 2],
                          "downbeat_times": [0.25, 1.25], "meter_numerator": 2, "meter_denominator": 4}
})";

// A menu item of the nudge: its data is the shift in milliseconds.
std::unique_ptr<QAction> nudgeItem(int milliseconds)
{
    // The action has no parent, so the returned pointer owns it and the test must keep it until
    // the nudge call is over.
    auto item = std::make_unique<QAction>();
    item->setData(milliseconds);
    return item;
}

// The fake engine's workspace with a review folder "review" inside it; the
// manifest panel answers `chosen` and the unsaved-edits question `answer`.
struct Review {
    // The hooks capture this and read `chosen` and `answer` when they are called, so a test can
    // change both between two steps. For the same reason a Review must stay where it was built and
    // not be copied.
    explicit Review(const QString &behaviour) : workspace(behaviour)
    {
        QDir(workspace.folder.path()).mkpath("review/clips");
        controller.chooseAnnotationManifest = [this] { return chosen; };
        controller.projectPrompts.askToSaveChanges = [this](const QString &message) {
            asked << message;
            return answer;
        };
        // Each confirmation is answered with yes, so no panel waits for a user during a test.
        controller.projectPrompts.confirm = [](const ProjectPrompts::Confirmation &) { return true; };
    }

    QString path(const QString &name) const { return workspace.folder.filePath(name); }

    void writeManifest(const QString &name, const QList<QJsonObject> &clips)
    {
        QJsonArray array;
        for (const QJsonObject &clip : clips)
            array.append(clip);
        // A failed check returns from this method only. The test itself runs on and then fails at
        // its own comparisons as well.
        QVERIFY(writeFile(path(name), QJsonDocument(array).toJson()));
    }

    // Reads the file afresh on each call, so the tests compare what is on disk and not what the
    // controller remembers. Text that is not a JSON array gives an empty list; callers use
    // value(), which then returns an empty object instead of going out of range.
    QList<QJsonObject> manifest(const QString &name) const
    {
        QList<QJsonObject> clips;
        for (const QJsonValue &clip : QJsonDocument::fromJson(contents(path(name))).array())
            clips.append(clip.toObject());
        return clips;
    }

    // Opens `chosen` and waits until its first clip has been analysed.
    void open(const QString &choice)
    {
        // Has to be set before the call below, since the manifest panel hook returns it from
        // inside that call.
        chosen = choice;
        controller.openAnnotationReview();
        WAIT_UNTIL_IDLE(workspace);
    }

    // Declared before `controller`, because members are initialised in order of declaration and
    // the reference binds to a part of the workspace.
    FakeEngineWorkspace workspace;
    SCORELOOMAppDelegate &controller = workspace.controller;
    QString chosen;
    // With cancel as the default, a question that a test does not expect stops the action under
    // test instead of passing unnoticed.
    ProjectPrompts::UnsavedChangesAnswer answer = ProjectPrompts::UnsavedChangesAnswer::cancel;
    QStringList asked;
};

// Follows "Annotation n/m" in the status of a loaded clip. It is expected for secondClip too,
// although that clip names no source profile.
const QString drumLegend = QStringLiteral(" · green agreement · orange v8 · purple v9 · blue edited");

} // namespace

// Each test builds its own Review, so no folder, controller or answer is carried from one test or
// data row to the next. The usual course is to write a manifest, open it, act on the controller,
// and then compare the status text, the controller's state and the files on disk.
class AnnotationReviewTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first test, so the standard locations Qt hands out already point to test
    // folders when the first controller is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void clipAudioIsFoundBesideTheManifest_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("analysed");
        // Relative paths count from the manifest's folder "review", not from the workspace folder
        // or the working directory.
        QTest::newRow("relative") << "clips/one.wav" << "review/clips/one.wav";
        // The expected path is compared as plain text, so the ".." has to be resolved:
        // "review/../elsewhere/two.wav" must arrive as "elsewhere/two.wav".
        QTest::newRow("climbing") << "../elsewhere/two.wav" << "elsewhere/two.wav";
        QTest::newRow("absolute") << "<root>/elsewhere/three.wav" << "elsewhere/three.wav";
    }

    void clipAudioIsFoundBesideTheManifest()
    {
        QFETCH(QString, audio);
        QFETCH(QString, analysed);
        Review review("analysis");
        // The temporary folder is known only once the workspace exists, so the data row carries a
        // placeholder that is filled in here.
        audio.replace("<root>", review.workspace.folder.path());
        review.writeManifest("review/manifest.json", {withAudio(object(secondClip), audio)});
        // Opens the folder instead of the file; the manifest URL compared below shows that
        // manifest.json inside it was picked.
        review.open(review.path("review"));

        QCOMPARE(review.workspace.request(0).value("source_path").toString(), review.path(analysed));
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 1/1") + drumLegend);
        QCOMPARE(review.controller.annotationManifestURL.toLocalFile(), review.path("review/manifest.json"));
        // These are the beat_times of the clip's own rhythm_annotation.
        QCOMPARE(review.controller.document().beatMap().beats, (QList<double>{0.25, 0.75, 1.25, 1.75}));
    }

    void manifestWithoutClipsChangesNothing()
    {
        Review review("analysis");
        review.writeManifest("review/manifest.json", {});
        // The review is opened without open() and its wait, since the refusal is expected at once,
        // with no engine work to wait for.
        review.chosen = review.path("review");
        review.controller.openAnnotationReview();
        QCOMPARE(review.workspace.status(),
                 QStringLiteral("Could not open annotation review · The review manifest contains no clips."));
        // An unset index is how the controller shows that no review is open. The empty launch list
        // then proves that the engine was not started either.
        QVERIFY(!review.controller.annotationClipIndex);
        QVERIFY(review.workspace.checkout.launches().isEmpty());
    }

    // The clip goes back into the manifest exactly as it came: bends, the
    // rhythm, and every key the application has no use for.
    void savingProgressKeepsEveryValue()
    {
        Review review("analysis");
        const QJsonObject clip = withAudio(object(bentClip), "clips/one.wav");
        review.writeManifest("review/manifest.json", {clip});
        review.open(review.path("review/manifest.json"));
        // Makes sure the clip really reached the editors. Without this, a save that had nothing
        // loaded could leave the file alone and pass for the wrong reason.
        QCOMPARE(review.controller.document().notes().size(), 3);

        review.controller.saveAnnotationProgress();
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation progress saved · clip remains unapproved"));
        // JSON objects compare by keys and values, not by the order of keys in the file, so the
        // manifest may be laid out differently but must not lose, add or change a value.
        QCOMPARE(review.manifest("review/manifest.json"), QList<QJsonObject>{clip});
    }

    // While the next clip's analysis runs the editors still hold the clip
    // before it: nothing of theirs may reach the loading clip.
    void stepsAndSavesDuringALoadLeaveTheLoadingClipAlone()
    {
        // The slow variant keeps the engine busy while the steps below run. They depend on that,
        // which is why isBusy() is checked straight after the step.
        Review review("analysis,slow_analysis");
        const QJsonObject first = withAudio(object(bentClip), "clips/one.wav");
        const QJsonObject second = withAudio(object(secondClip), "clips/two.wav");
        review.writeManifest("review/manifest.json", {first, second});
        review.open(review.path("review"));

        review.controller.nextAnnotationClip();
        QVERIFY(review.controller.engine->isBusy());
        // At this moment the index already names clip two while the notes are still those of clip
        // one. A save that trusted the index alone would write the first clip's notes into the
        // second.
        review.controller.saveAnnotationProgress();
        QCOMPARE(review.manifest("review/manifest.json").value(1), second);
        review.controller.nextAnnotationClip();
        QCOMPARE(review.workspace.status(), QStringLiteral("Wait for the current process to finish"));
        review.controller.previousAnnotationClip();
        // The index counts from 0, so 1 is the second clip. Neither the refused step forward nor
        // the step back has moved it; -1 would mean that the review was lost.
        QCOMPARE(review.controller.annotationClipIndex.value_or(-1), 1);
        const auto later = nudgeItem(10);
        // While a clip loads, nudging and approving are refused with the same words as when no
        // review is open.
        review.controller.nudgeAnnotationAlignment(later.get());
        QCOMPARE(review.workspace.status(), QStringLiteral("Open an annotation review before adjusting alignment"));
        review.controller.approveAnnotationClip();
        QCOMPARE(review.workspace.status(), QStringLiteral("Open an annotation review before approving a clip"));
        QVERIFY(!QFile::exists(review.path("review/clips/two.corrected.mid")));
        // The controller's own list is checked besides the file, because a wrong value there would
        // reach the disk with the next save.
        QCOMPARE(review.controller.annotationClips.value(1), second);

        WAIT_UNTIL_IDLE(review.workspace);
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 2/2") + drumLegend);
        const BeatMapState &map = review.controller.document().beatMap();
        // Beats and meter now come from the second clip; the first has six beats in 3/4.
        QCOMPARE(map.beats, (QList<double>{0.25, 0.75, 1.25, 1.75}));
        QCOMPARE(map.meterNumerator, 2);
        // This save does write from the editors, as the load is over. Both clips must still equal
        // what was put in, which shows that the refused steps left nothing behind.
        review.controller.saveAnnotationProgress();
        const QList<QJsonObject> saved = review.manifest("review/manifest.json");
        QCOMPARE(saved.value(0), first);
        QCOMPARE(saved.value(1), second);
    }

    void approvalWritesTheReviewedNotes()
    {
        Review review("analysis");
        // The name has two dots on purpose: only the last suffix is replaced, so "take.one.wav"
        // gives "take.one.corrected.mid" and not "take.corrected.mid".
        review.writeManifest("review/manifest.json", {withAudio(object(bentClip), "clips/take.one.wav")});
        review.open(review.path("review"));
        const auto later = nudgeItem(10);
        review.controller.nudgeAnnotationAlignment(later.get());
        QCOMPARE(review.workspace.status(), QStringLiteral("MIDI alignment later by 10 ms · save when confirmed"));
        // Copied before the approval, so that the MIDI file is compared with the notes as the user
        // saw them, nudge included.
        const QList<MIDINotePreview> reviewed = review.controller.document().notes();
        // Note A starts at 0.25 s, and 10 ms later is 0.26 s.
        QCOMPARE(reviewed.value(0).start, 0.26);

        review.controller.approveAnnotationClip();
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 1 approved · 3 corrected note events saved"));
        const QString midi = review.path("review/clips/take.one.corrected.mid");
        QCOMPARE(review.controller.exportedMIDIURL, QUrl::fromLocalFile(midi));
        const QJsonObject clip = review.manifest("review/manifest.json").value(0);
        QCOMPARE(clip.value("approved"), QJsonValue(true));
        // The manifest stores both written files relative to its own folder, while exportedMIDIURL
        // above holds the full path.
        QCOMPARE(clip.value("midi").toString(), QStringLiteral("clips/take.one.corrected.mid"));
        QCOMPARE(clip.value("beat_fixture").toString(), QStringLiteral("clips/take.one.corrected.beats.json"));
        // Note A came in as a "prediction"; after the nudge and the approval it counts as edited.
        QCOMPARE(clip.value("annotations").toArray().at(0).toObject().value("status").toString(),
                 QStringLiteral("edited"));
        const QJsonObject beats =
            QJsonDocument::fromJson(contents(review.path("review/clips/take.one.corrected.beats.json"))).object();
        // keys() returns sorted names, hence the alphabetical list. The clip's "annotator" key is
        // not carried into this file.
        QCOMPARE(beats.keys(), (QStringList{"beat_times", "downbeat_indices", "downbeat_times", "meter_denominator",
                                            "meter_numerator"}));

        const std::optional<QJsonObject> read = midoSummary(midi);
        QVERIFY2(read, "mido could not read the corrected MIDI file");
        // One tempo at the very start, 500000 microseconds per quarter note, which is 120 BPM. The
        // tolerance for the times below rests on it.
        QCOMPARE(read->value("tempos").toArray(), (QJsonArray{QJsonArray{0, 500000}}));
        // Note B is the one with bends, so wheel messages in the file show that they were written
        // too.
        QVERIFY(read->value("pitchwheels").toInt() > 0);
        const QJsonArray notes = read->value("notes").toArray();
        QCOMPARE(notes.size(), reviewed.size());
        // Notes are paired by index, so both lists must be in the same order and, as checked
        // above, of the same length.
        for (qsizetype i = 0; i < notes.size(); ++i) {
            const QJsonArray note = notes.at(i).toArray(); // channel, pitch, velocity, ticks, seconds
            const MIDINotePreview &expected = reviewed.at(i);
            // Channels count from 0 here, and 9 is the percussion channel of General MIDI.
            QVERIFY2(note.at(0).toInt() != 9, "a drum clip is written as a melodic track");
            QCOMPARE(note.at(1).toInt(), expected.pitch);
            QCOMPARE(note.at(2).toInt(), expected.velocity);
            // Ticks cannot hit each time exactly. At 120 BPM, 1/960 s is one tick at 480 ticks per
            // quarter note: 0.26 s is 249.6 such ticks, and the nearest whole one, 250, lies about
            // 0.0004 s off. The 1e-9 absorbs floating-point noise.
            QVERIFY(std::abs(note.at(5).toDouble() - expected.start) <= 1.0 / 960 + 1e-9);
            QVERIFY(std::abs(note.at(6).toDouble() - expected.end) <= 1.0 / 960 + 1e-9);
        }
    }

    void everyEditWithdrawsTheApproval_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("status");
        // The shift is -5; the status gives the direction in words and the amount without its
        // sign.
        QTest::newRow("nudge") << "nudge" << "MIDI alignment earlier by 5 ms · save when confirmed";
        QTest::newRow("note edit") << "note" << "Annotation edited · save progress or approve when correct";
        QTest::newRow("beat edit") << "beats" << "All beat bars cleared · Undo restores the grid";
    }

    void everyEditWithdrawsTheApproval()
    {
        QFETCH(QString, edit);
        QFETCH(QString, status);
        Review review("analysis");
        review.writeManifest("review/manifest.json", {withAudio(object(bentClip), "clips/one.wav")});
        review.open(review.path("review"));
        review.controller.approveAnnotationClip();
        // Approving writes the manifest itself, so nothing is left to save.
        QVERIFY(!review.controller.hasUnsavedAnnotationReview());
        // With a single clip, stepping back stays on it and loads it again. That replaces the
        // approval message with the clip's normal status, where the APPROVED mark can be checked.
        review.controller.previousAnnotationClip();
        WAIT_UNTIL_IDLE(review.workspace);
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 1/1 · APPROVED") + drumLegend);

        if (edit == "nudge") {
            const auto earlier = nudgeItem(-5);
            review.controller.nudgeAnnotationAlignment(earlier.get());
        } else if (edit == "note") {
            // The selection is set by note ID, "A" being the first note of bentClip, in place of a
            // click in the piano roll.
            review.controller.pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};
            QVERIFY(review.controller.deleteSelectedNotes());
        } else {
            review.controller.clearAllBeats();
        }
        QCOMPARE(review.workspace.status(), status);
        // The approval is gone from the controller's list right after the edit, before anything is
        // saved.
        QCOMPARE(review.controller.annotationClips.value(0).value("approved"), QJsonValue(false));
        QVERIFY(review.controller.hasUnsavedAnnotationReview());
        // A trim or a MIDI import empties the undo history; the edits stay unsaved.
        review.controller.clearUndoHistory();
        QVERIFY(review.controller.hasUnsavedAnnotationReview());

        // Loading the clip again neither saves nor drops the edit: the mark stays away and the
        // review still counts as unsaved until the explicit save below.
        review.controller.previousAnnotationClip();
        WAIT_UNTIL_IDLE(review.workspace);
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 1/1") + drumLegend);
        QVERIFY(review.controller.hasUnsavedAnnotationReview());
        review.controller.saveAnnotationProgress();
        QVERIFY(!review.controller.hasUnsavedAnnotationReview());
        QCOMPARE(review.manifest("review/manifest.json").value(0).value("approved"), QJsonValue(false));
    }

    // Any analysis empties the editors; the clip shown comes back with its edits.
    void editsOutliveAnAnalysisOfTheClip()
    {
        Review review("analysis");
        review.writeManifest("review/manifest.json", {withAudio(object(bentClip), "clips/one.wav")});
        review.open(review.path("review"));
        const auto later = nudgeItem(30);
        review.controller.nudgeAnnotationAlignment(later.get());
        review.controller.clearAllBeats();
        // Taken after both edits, so it holds the notes shifted by 30 ms.
        const QList<MIDINotePreview> edited = review.controller.document().notes();

        review.controller.analyze(review.controller.sourceURL, true, false, true, false);
        // Checked before the wait: the notes are really gone, so finding them again afterwards
        // means they were restored and not merely left in place.
        QVERIFY(review.controller.document().notes().isEmpty());
        WAIT_UNTIL_IDLE(review.workspace);
        QCOMPARE(review.workspace.status(), QStringLiteral("Annotation 1/1") + drumLegend);
        QCOMPARE(review.controller.document().notes(), edited);
        // The cleared grid must stay cleared. Neither the beats stored in the manifest nor those
        // of the new analysis may fill it again.
        QVERIFY(review.controller.document().beatMap().beats.isEmpty());
    }

    void unsavedEditsAreAskedAboutBeforeAnotherManifest_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opensOther");
        QTest::addColumn<bool>("saved");
        using Answer = ProjectPrompts::UnsavedChangesAnswer;
        // The answer is cancel here too, so a question asked without need would keep the other
        // manifest from opening and fail the row.
        QTest::newRow("nothing edited: no question") << false << int(Answer::cancel) << true << false;
        QTest::newRow("cancel") << true << int(Answer::cancel) << false << false;
        QTest::newRow("save") << true << int(Answer::save) << true << true;
        QTest::newRow("don't save") << true << int(Answer::discard) << true << false;
    }

    void unsavedEditsAreAskedAboutBeforeAnotherManifest()
    {
        QFETCH(bool, edited);
        QFETCH(int, answer);
        QFETCH(bool, opensOther);
        QFETCH(bool, saved);
        Review review("analysis");
        const QJsonObject first = withAudio(object(bentClip), "clips/one.wav");
        review.writeManifest("review/manifest.json", {first});
        // This manifest lies in the workspace folder itself, so its audio path starts with
        // "review/", unlike that of the first.
        review.writeManifest("other.json", {withAudio(object(secondClip), "review/clips/two.wav")});
        review.open(review.path("review"));
        if (edited) {
            const auto earlier = nudgeItem(-30);
            review.controller.nudgeAnnotationAlignment(earlier.get());
        }
        // The data column holds the answer as an int, which is turned back into the enum here.
        review.answer = ProjectPrompts::UnsavedChangesAnswer(answer);
        review.open(review.path("other.json"));

        QCOMPARE(review.asked, edited ? QStringList{"Save annotation progress before opening another review?"}
                                      : QStringList{});
        QCOMPARE(review.controller.annotationManifestURL.toLocalFile(),
                 review.path(opensOther ? "other.json" : "review/manifest.json"));
        const QJsonObject onDisk = review.manifest("review/manifest.json").value(0);
        // Only the save answer may change the first manifest. After cancel or discard it must
        // still equal the clip as written, even though the nudge changed the notes in the editors.
        QCOMPARE(onDisk == first, !saved);
        if (saved) // the first note started at 0.25 s
            QCOMPARE(onDisk.value("annotations").toArray().at(0).toObject().value("start").toDouble(), 0.22);
    }

    void unsavedProjectEditsAreAskedAboutBeforeAReview()
    {
        Review review("analysis");
        review.writeManifest("review/manifest.json", {withAudio(object(bentClip), "clips/one.wav")});
        // Setting the window's modified flag stands for an unsaved edit of an ordinary project,
        // with no review open yet.
        review.controller.window->setWindowModified(true);
        review.answer = ProjectPrompts::UnsavedChangesAnswer::cancel;
        review.open(review.path("review"));
        QCOMPARE(review.asked, QStringList{"Save changes before opening an annotation review?"});
        QVERIFY(!review.controller.annotationClipIndex);
        // Cancelling must not clear the flag, or the project's edits would later be dropped
        // without a question.
        QVERIFY(review.controller.window->isWindowModified());
    }

    void unsavedEditsAreAskedAboutBeforeTheDocumentIsReplaced_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stillReviewing");
        QTest::newRow("cancel") << int(ProjectPrompts::UnsavedChangesAnswer::cancel) << true;
        QTest::newRow("don't save") << int(ProjectPrompts::UnsavedChangesAnswer::discard) << false;
    }

    void unsavedEditsAreAskedAboutBeforeTheDocumentIsReplaced()
    {
        QFETCH(int, answer);
        QFETCH(bool, stillReviewing);
        Review review("analysis");
        review.writeManifest("review/manifest.json", {withAudio(object(bentClip), "clips/one.wav")});
        review.open(review.path("review"));
        const auto later = nudgeItem(5);
        review.controller.nudgeAnnotationAlignment(later.get());
        review.answer = ProjectPrompts::UnsavedChangesAnswer(answer);
        review.controller.startFromScratch();

        QCOMPARE(review.asked, QStringList{"Save annotation progress before starting from scratch?"});
        // Index, piano roll mode and notes have to change together: cancel keeps all three as they
        // were, and discard ends the review and empties the document.
        QCOMPARE(review.controller.annotationClipIndex.has_value(), stillReviewing);
        QCOMPARE(review.controller.pianoRoll->annotationMode, stillReviewing);
        QCOMPARE(review.controller.document().notes().isEmpty(), !stillReviewing);
    }
};

QTEST_MAIN(AnnotationReviewTest)
#include "tst_annotationreview.moc"
