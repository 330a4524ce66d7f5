// The diagnostic report, the beat fixture and the about panel as the user
// runs them from the controller, with the dialogs answered by the test.
#include "app/AboutPanel.h"
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DiagnosticReviewDialog.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "../model/MidoReadback.h"
#include "model/EditDocument.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUuid>
#include <cmath>

namespace {

// The 90 and the "prediction" text are the same for all notes built here, so two notes with one id
// differ just in the arguments. That is how B comes to count as modified for its end alone.
MIDINotePreview note(const QString &id, double start, double end, int pitch = 60, QList<PitchBendPoint> bends = {})
{
    return {id, start, end, pitch, 90, QStringLiteral("prediction"), bends};
}

// The file as mido reads it: the notes' start and end seconds, the pedal values in order.
struct ReadMIDI {
    QList<QPair<double, double>> notes;
    QList<int> pedalValues;
};

// Gives no value when the summary cannot be had, so that a caller can tell an unreadable file from
// one without notes.
std::optional<ReadMIDI> readWithMido(const QString &path)
{
    const std::optional<QJsonObject> summary = midoSummary(path);
    if (!summary)
        return std::nullopt;
    ReadMIDI read;
    // Positions 5 and 6 of a note hold its start and end in seconds. Rounding to milliseconds
    // removes the small error of MIDI ticks, so 1.0004 reads as 1 and the lists can be compared
    // exactly.
    for (const QJsonValue &note : (*summary)["notes"].toArray())
        read.notes.append({std::round(note[5].toDouble() * 1000) / 1000, std::round(note[6].toDouble() * 1000) / 1000});
    for (const QJsonValue &event : (*summary)["pedal"].toArray())
        read.pedalValues.append(event[2].toInt());
    return read;
}

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails without a
// separate check.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs the export and fixture commands on a real controller. For each test init() builds a
// converted recording and replaces the dialogs with functions that log to asked and answer from
// the fields below. A test changes those fields or the controller, runs one command, then looks at
// the log, the status text and the files.
class DiagnosticReportCommandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // Made anew by init() for each data row, so no test sees the files of another.
    std::unique_ptr<QTemporaryDir> dir;
    // What the review dialog returns; no value stands for a cancelled dialog.
    std::optional<DiagnosticReviewAnswers> answers;
    // What both save panels return; an empty string stands for a cancelled panel.
    QString chosen;
    QStringList asked; // every dialog, in order
    // Not reset by init(), so a test that reaches the replace question sets its own answer.
    bool replaceAnswer = false;
    QList<ScoreloomError> alerts;
    // Addresses the controller asked the desktop to open, recorded instead of opened.
    QList<QUrl> opened;

    // Needs init() to have run. QtTest calls a _data slot before init(), so the rows hold bare
    // file names and the tests turn them into paths.
    QString path(const QString &name) const { return dir->filePath(name); }
    QString statusText() const { return controller->status->stringValue(); }

    // Creates missing parent folders too, so a test can put a file into a package that does not
    // exist yet. A failed QVERIFY marks the test as failed but returns from this helper alone, not
    // from its caller.
    void writeFile(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // A missing or malformed report gives an empty object, whose fields then fail the comparisons.
    QJsonObject report(const QString &package)
    {
        return QJsonDocument::fromJson(fileBytes(package + "/technical-report.json")).object();
    }

private slots:
    void initTestCase()
    {
        // Moves the QStandardPaths locations to separate test folders. It comes first so that the
        // setup and the controllers already look up the test paths.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        // Cleared before the controller is built, so that settings stored by an earlier test
        // cannot reach it.
        QSettings().clear();
        dir = std::make_unique<QTemporaryDir>();
        controller = std::make_unique<SCORELOOMAppDelegate>();
        controller->applicationDidFinishLaunching();
        // The bytes are no playable audio. The export is checked just for copying them, and the
        // upper-case extension shows how the copy is named.
        writeFile(path("Take.WAV"), "RIFF audio bytes");
        controller->sourceURL = QUrl::fromLocalFile(path("Take.WAV"));
        // The later checks show what this yields: 10 seconds with 20 beats, half a second apart,
        // and a downbeat on every fourth.
        controller->waveform->setSnapshot(steadyAnalysis(10, 4));
        controller->waveform->setTrimStart(1.0);
        controller->waveform->setTrimEnd(6.0);
        // A note ending at the range start and one starting at its end are
        // in no MIDI file but in every count.
        controller->generatedDiagnosticNotes = {note("A", 0.5, 1.0), note("B", 2, 3), note("C", 6.0, 7.0)};
        controller->generatedDiagnosticPedals = {{"p1", 0.5, 127}, {"p2", 1.0, 0}};
        // Compared by id with the generated notes, A is unchanged, B ends at 3.5 instead of 3, C
        // is gone and D is new. The correction counts rest on this difference.
        controller->document().setNotes({note("A", 0.5, 1.0), note("B", 2, 3.5), note("D", 4, 5)});
        answers = DiagnosticReviewQuestions::defaultAnswers();
        // Has no extension, so the export has to append its own.
        chosen = path("Out");
        asked.clear();
        alerts.clear();
        opened.clear();
        // The labels logged here and below have fixed prefixes, which the tests use to check the
        // order of dialogs or to filter out one kind.
        controller->promptDiagnosticReview = [this] {
            asked << "review";
            return answers;
        };
        controller->chooseDiagnosticReportPath = [this](const QString &proposed) {
            asked << "panel: " + proposed;
            return chosen;
        };
        controller->confirmDiagnosticReportReplace = [this](const QString &package) {
            asked << "replace: " + QFileInfo(package).fileName();
            return replaceAnswer;
        };
        // Recording the error keeps a message box from waiting for a user.
        controller->showDiagnosticReportAlert = [this](const ScoreloomError &error) { alerts << error; };
        // Returning true tells the controller that the address was opened.
        controller->openURLInDesktop = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // Shares chosen with the report panel, which works because a test uses one of the two
        // commands.
        controller->chooseBeatFixturePath = [this](const QString &proposed) {
            asked << "fixture panel: " + proposed;
            return chosen;
        };
    }

    // QtTest calls this after each data row, even a failed one. The controller goes here, before
    // the next init() removes the folder it worked in.
    void cleanup()
    {
        controller.reset();
    }

    // The rows carry functions instead of states, because the controller they change does not
    // exist yet when the rows are built.
    void guards_data()
    {
        QTest::addColumn<std::function<void(SCORELOOMAppDelegate &)>>("setup");
        QTest::addColumn<QString>("text");
        QTest::newRow("no analysis") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) { c.waveform->setSnapshot(std::nullopt); })
                                     << "Convert an audio recording before exporting a diagnostic report";
        QTest::newRow("no source") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) { c.sourceURL.clear(); })
                                   << "Convert an audio recording before exporting a diagnostic report";
        QTest::newRow("no converter notes") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) { c.generatedDiagnosticNotes.clear(); })
                                            << "Run a conversion first so the original generated MIDI can be preserved";
    }

    void guards()
    {
        QFETCH(std::function<void(SCORELOOMAppDelegate &)>, setup);
        QFETCH(QString, text);
        setup(*controller);
        controller->exportDiagnosticReport();
        QCOMPARE(statusText(), text);
        // The guards come before the review dialog, so a user answers no questions for an export
        // that cannot happen.
        QVERIFY(asked.isEmpty());
    }

    void cancelledDialogOrPanelWritesNothing_data()
    {
        QTest::addColumn<bool>("dialogCancelled");
        QTest::newRow("dialog") << true;
        QTest::newRow("panel") << false;
    }

    void cancelledDialogOrPanelWritesNothing()
    {
        QFETCH(bool, dialogCancelled);
        if (dialogCancelled)
            answers.reset();
        // Harmless in the dialog row, where the export ends before it reaches the panel.
        chosen.clear();
        controller->status->setStringValue("before");
        controller->exportDiagnosticReport();
        // A cancelled dialog leaves just "review" in the log; a cancelled panel leaves "review"
        // and the panel entry.
        QCOMPARE(asked.size(), dialogCancelled ? 1 : 2);
        QCOMPARE(statusText(), QStringLiteral("before"));
        // Take.WAV is a file and not listed, so any entry here would be a package folder.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("proposed");
        // The open project gives the name even though an audio file is set as well.
        QTest::newRow("project open") << "Song.scrlom" << "Song-diagnostic.scoreloom-report";
        QTest::newRow("audio only") << QString() << "Take-diagnostic.scoreloom-report";
    }

    void proposedName()
    {
        QFETCH(QString, project);
        QFETCH(QString, proposed);
        if (!project.isEmpty())
            controller->transcriptionProjectURL = QUrl::fromLocalFile(path(project));
        // Cancelling at the panel ends the export once the proposed path has been logged.
        chosen.clear();
        controller->exportDiagnosticReport();
        // Entry 0 is the review dialog, entry 1 the panel. value() gives an empty string if the
        // panel was not reached, so the comparison fails instead of reading past the end.
        QCOMPARE(asked.value(1), "panel: " + path(proposed));
    }

    // Follows one export from the answers to the files. Times in the MIDI files count from the
    // trim start at 1 s, while the report and its corrections keep the times of the recording.
    void writesThePackage()
    {
        answers->comments = QStringLiteral("bar 3");
        answers->overall = QStringLiteral("Good");
        // A fixed UTC time, so that the exact text in the report can be compared.
        controller->generatedDiagnosticDate = QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9), QTimeZone::utc());
        controller->exportDiagnosticReport();

        const QString package = path("Out.scoreloom-report");
        QCOMPARE(statusText(), QStringLiteral("Diagnostic report exported · Out.scoreloom-report"));
        QCOMPARE(alerts.size(), 0);
        // The folder that holds the package is opened, not the package itself.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir->path())});
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name),
                 (QStringList{"generated-original.mid", "review.txt", "source-audio.wav", "technical-report.json",
                              "user-corrected.mid"}));
        QCOMPARE(fileBytes(package + "/source-audio.wav"), QByteArray("RIFF audio bytes"));
        // Cut to 1...6 s: notes touching the range only at its ends are left out,
        // and the pedal state before the range comes first at time 0.
        const std::optional<ReadMIDI> generated = readWithMido(package + "/generated-original.mid");
        QVERIFY(generated);
        // Of the generated notes just B overlaps the range; its 2 to 3 s become 1 to 2 s after the
        // trim start is taken off.
        QCOMPARE(generated->notes, (QList<QPair<double, double>>{{1, 2}}));
        // p1 at 0.5 s lies before the range and is carried in as 127. p2 at exactly 1.0 s belongs
        // to the range and follows with 0.
        QCOMPARE(generated->pedalValues, (QList<int>{127, 0}));
        const std::optional<ReadMIDI> corrected = readWithMido(package + "/user-corrected.mid");
        QVERIFY(corrected);
        // B runs to 3.5 s here, which gives 1 to 2.5, and D moves from 4 to 5 s to 3 to 4.
        QCOMPARE(corrected->notes, (QList<QPair<double, double>>{{1, 2.5}, {3, 4}}));
        // The document was given no pedals, and the converter's own must not slip into the
        // corrected file.
        QCOMPARE(corrected->pedalValues, QList<int>());

        // In the rhythm block below, beat_count takes both ends of the range: 5 s / 0.5 s + 1 =
        // 11. The bar_count of 5 matches the downbeats of the whole map, at beats 0, 4, 8, 12 and
        // 16.
        const QJsonObject json = report(package);
        // Pins the number of top-level keys, so a field added or dropped has to be changed here as
        // well.
        QCOMPARE(json.size(), 13);
        QCOMPARE(QUuid::fromString(json["report_id"].toString()).isNull(), false);
        // 32 hex digits and 4 hyphens. QUuid also reads the form in braces, which has 38
        // characters, so the length is checked too.
        QCOMPARE(json["report_id"].toString().size(), 36);
        QVERIFY(QDateTime::fromString(json["created_at"].toString(), Qt::ISODate).isValid());
        QVERIFY(json["created_at"].toString().endsWith('Z'));
        QCOMPARE(json["conversion_created_at"].toString(), QStringLiteral("2026-03-01T14:05:09Z"));
        QCOMPARE(json["application"].toObject()["version"].toString(), QStringLiteral("1.0.0"));
        QVERIFY(!json["system"].toObject()["architecture"].toString().isEmpty());
        QCOMPARE(json["model"].toObject()["profile"].toString(), controller->selectedSourceProfileValue.rawValue());
        QCOMPARE(json["model"].toObject()["display_name"].toString(), controller->selectedSourceProfileValue.title());
        // Comparing the whole object makes an unexpected extra key fail as well.
        QCOMPARE(json["audio"].toObject(), (QJsonObject{{"duration_seconds", 10},
                                                        {"trim_start", 1},
                                                        {"trim_end", 6},
                                                        {"source_included", true}}));
        // Beats every 0.5 s from 1 s to 6 s in 4/4.
        QCOMPARE(json["rhythm"].toObject(), (QJsonObject{{"bpm", 120},
                                                         {"meter_numerator", 4},
                                                         {"meter_denominator", 4},
                                                         {"beat_count", 11},
                                                         {"bar_count", 5}}));
        // The counts take in notes outside the range: 3 and 3, although the cut files hold one and
        // two.
        QCOMPARE(json["midi"].toObject(), (QJsonObject{{"original_note_count", 3},
                                                       {"corrected_note_count", 3},
                                                       {"corrected_midi_included", true}}));
        // The corrections ignore the range too: C, from 6 to 7 s, is listed as deleted. The
        // modified B has its new end in recording time, 3.5, not the 2.5 of the cut file.
        const QJsonObject corrections = json["corrections"].toObject();
        QCOMPARE(corrections["added"].toArray().at(0).toObject()["id"].toString(), QStringLiteral("D"));
        QCOMPARE(corrections["deleted"].toArray().at(0).toObject()["id"].toString(), QStringLiteral("C"));
        QCOMPARE(corrections["modified"].toArray().at(0).toObject()["end"].toDouble(), 3.5);
        QCOMPARE(json["review"].toObject()["overall"].toString(), QStringLiteral("Good"));
        // The comments come last in the text, with nothing after them.
        QVERIFY(fileBytes(package + "/review.txt").endsWith("Corrections: 1 added, 1 deleted, 1 modified\n\nComments:\nbar 3"));
    }

    void meterScalesTheTempoAndOptionsOff()
    {
        // beatMap() is changed through a copy and set as a whole; the beats themselves stay half a
        // second apart.
        BeatMapState sixEight = controller->document().beatMap();
        sixEight.meterNumerator = 6;
        sixEight.meterDenominator = 8;
        controller->document().setBeatMap(sixEight);
        answers->includesCorrectedMIDI = false;
        answers->includesSourceAudio = false;
        // A foreign extension is kept and the package's own is added after it, giving
        // Out.txt.scoreloom-report.
        chosen = path("Out.txt");
        controller->exportDiagnosticReport();
        const QString package = path("Out.txt.scoreloom-report");
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name),
                 (QStringList{"generated-original.mid", "review.txt", "technical-report.json"}));
        const QJsonObject json = report(package);
        // Beats half a second apart make 120 a minute. In 6/8 each is an eighth, and counted in
        // quarters that is 120 * 4 / 8 = 60.
        QCOMPARE(json["rhythm"].toObject()["bpm"].toDouble(), 60.0);
        QCOMPARE(json["rhythm"].toObject()["meter_denominator"].toInt(), 8);
        QCOMPARE(json["audio"].toObject()["source_included"].toBool(), false);
        QCOMPARE(json["midi"].toObject()["corrected_midi_included"].toBool(), false);
    }

    void replacingAnOldPackage_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("replaced");
        // The panel has already asked about this exact name, so no second question comes. The
        // answer is false to show that it is not consulted.
        QTest::newRow("panel confirmed the name") << "Old.scoreloom-report" << false << QStringList() << true;
        // The panel saw "Old", not the name with the extension, so the controller has to ask about
        // the package itself.
        QTest::newRow("appended name, replace") << "Old" << true << QStringList{"replace: Old.scoreloom-report"} << true;
        QTest::newRow("appended name, keep") << "Old" << false << QStringList{"replace: Old.scoreloom-report"} << false;
    }

    void replacingAnOldPackage()
    {
        QFETCH(QString, choice);
        QFETCH(bool, answer);
        QFETCH(QStringList, questions);
        QFETCH(bool, replaced);
        writeFile(path("Old.scoreloom-report/stale.txt"), "old");
        chosen = path(choice);
        replaceAnswer = answer;
        controller->exportDiagnosticReport();
        QCOMPARE(asked.filter("replace: "), questions);
        // Replacing removes the old content instead of writing into it, so the stale file goes.
        // Keeping leaves it there and writes no review.txt.
        QCOMPARE(QFile::exists(path("Old.scoreloom-report/stale.txt")), !replaced);
        QCOMPARE(QFile::exists(path("Old.scoreloom-report/review.txt")), replaced);
    }

    // The recording lies inside the package to be replaced, so clearing the folder would destroy
    // the source before it could be copied. The export must stop first and leave the bytes as they
    // were.
    void refusesToReplaceThePackageHoldingTheAudio()
    {
        writeFile(path("Old.scoreloom-report/source-audio.wav"), "the only copy");
        controller->sourceURL = QUrl::fromLocalFile(path("Old.scoreloom-report/source-audio.wav"));
        chosen = path("Old.scoreloom-report");
        controller->exportDiagnosticReport();
        QVERIFY(statusText().startsWith("Could not export diagnostic report · "));
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(fileBytes(path("Old.scoreloom-report/source-audio.wav")), QByteArray("the only copy"));
        QVERIFY(opened.isEmpty());
    }

    void writerFailureIsReported()
    {
        controller->selectedSourceProfileValue = SourceProfile::Kind::drums;
        // A drum note with a pitch bend makes the export fail. It lies at 2 to 3 s, within the
        // range, so it is not simply cut away.
        controller->generatedDiagnosticNotes = {note("A", 2, 3, 38, {{0, 1}})};
        controller->exportDiagnosticReport();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(statusText(), "Could not export diagnostic report · " + alerts.front().message);
        QVERIFY(opened.isEmpty());
        // Holds whether the package folder is absent or empty: a failed export leaves no files
        // behind.
        QCOMPARE(QDir(path("Out.scoreloom-report")).entryList(QDir::Files), QStringList());
    }

    void dialogOpensWithTheDefaults()
    {
        DiagnosticReviewDialog dialog;
        // The dialog is never shown here. answers() reads the widgets' current state, so the same
        // call gives the defaults now and the edits later.
        QCOMPARE(dialog.answers(), DiagnosticReviewQuestions::defaultAnswers());
        QCOMPARE(dialog.ratings().size(), 5);
        QCOMPARE(dialog.ratings()[1]->count(), 5);
        dialog.ratings()[4]->setCurrentIndex(3);
        dialog.missedNoteBoxes()[0]->setChecked(false);
        dialog.ghostSourceBoxes()[2]->setChecked(true);
        dialog.comments()->setPlainText("a\nb");
        dialog.includesSourceAudio()->setChecked(false);
        const DiagnosticReviewAnswers read = dialog.answers();
        QCOMPARE(read.rhythmTempoDownbeats, QStringLiteral("Unusable"));
        // Boxes left alone keep their default state, so each list is the defaults with one box
        // changed.
        QCOMPARE(read.missedNoteContexts,
                 (QStringList{"high_register", "soft_notes", "short_staccato_notes", "repeated_notes"}));
        QCOMPARE(read.likelyGhostSources, (QStringList{"strong_harmonics", "pedal_or_mechanical_noise", "unknown"}));
        QCOMPARE(read.comments, QStringLiteral("a\nb"));
        QVERIFY(!read.includesSourceAudio);
    }

    void fixtureGuard_data()
    {
        QTest::addColumn<std::function<void(SCORELOOMAppDelegate &)>>("setup");
        QTest::newRow("no analysis") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) { c.waveform->setSnapshot(std::nullopt); });
        QTest::newRow("no beats") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) {
                // Beats and bar starts are cleared together, so the map is empty as a whole.
                BeatMapState empty = c.document().beatMap();
                empty.beats.clear();
                empty.barStarts.clear();
                c.document().setBeatMap(empty);
            });
        QTest::newRow("no source") << std::function<void(SCORELOOMAppDelegate &)>(
            [](SCORELOOMAppDelegate &c) { c.sourceURL.clear(); });
    }

    void fixtureGuard()
    {
        QFETCH(std::function<void(SCORELOOMAppDelegate &)>, setup);
        setup(*controller);
        controller->saveFixture();
        QCOMPARE(statusText(), QStringLiteral("Load and correct a beat map before saving a fixture"));
        QVERIFY(asked.isEmpty());
    }

    void fixtureIsSavedAsChosen()
    {
        // Unlike the report, a fixture keeps the chosen name as it is, with no extension appended.
        chosen = path("beats.fixture");
        controller->saveFixture();
        QCOMPARE(asked, QStringList{"fixture panel: " + path("Take.beats.json")});
        QCOMPARE(statusText(), QStringLiteral("Saved corrected beat fixture: beats.fixture"));
        const QJsonObject json = QJsonDocument::fromJson(fileBytes(path("beats.fixture"))).object();
        QCOMPARE(json["source_file"].toString(), QStringLiteral("Take.WAV"));
        QCOMPARE(json["source_path"].toString(), path("Take.WAV"));
        QCOMPARE(json["trim"].toObject(), (QJsonObject{{"start", 1}, {"end", 6}}));
        // All beats of the recording are saved, not just the 11 within the trim range, which is
        // stored beside them.
        QCOMPARE(json["beats"].toArray().size(), 20);
        QCOMPARE(json["downbeat_indices"].toArray(), (QJsonArray{0, 4, 8, 12, 16}));
        QCOMPARE(json["meter"].toObject(), (QJsonObject{{"numerator", 4}, {"denominator", 4}}));
    }

    void fixtureFailureAndCancel()
    {
        // The folder does not exist and is not created, so opening the file for writing fails.
        chosen = path("missing/folder/x.json");
        controller->saveFixture();
        QVERIFY(statusText().startsWith("Could not save fixture: "));
        // The status must give a reason after the fixed text, whatever the system's wording.
        QVERIFY(statusText().size() > QStringLiteral("Could not save fixture: ").size());
        chosen.clear();
        controller->status->setStringValue("before");
        controller->saveFixture();
        QCOMPARE(statusText(), QStringLiteral("before"));
    }

    void aboutPanelContents_data()
    {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("buildLine");
        QTest::newRow("both") << std::optional<QString>("1.2.0") << std::optional<QString>("7") << "1.2.0" << "Build 7";
        // Without version information the contents fall back to fixed values.
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << "0.3.0" << "Build 38";
    }

    void aboutPanelContents()
    {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        // The leading :: picks the free function, since this slot has the same name and would hide
        // it.
        const AboutPanelContents contents = ::aboutPanelContents({shortVersion, build});
        QCOMPARE(contents.applicationName, QStringLiteral("Scoreloom"));
        QTEST(contents.applicationVersion, "version");
        QTEST(contents.version, "buildLine");
        QVERIFY(contents.credits.startsWith("Audio-to-MIDI Transcriber\n\n"));
    }

    void aboutPanelIsShownOnce()
    {
        QPixmap icon(128, 128);
        icon.fill(Qt::magenta);
        // Set before the panel is built, so that there is an icon for its label to show.
        QApplication::setWindowIcon(QIcon(icon));
        controller->showAboutPanel();
        // A QPointer turns null when its widget is deleted, which the last check relies on.
        QPointer<QWidget> first = controller->aboutPanel;
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->findChild<QLabel *>("name")->text(), QStringLiteral("Scoreloom"));
        QVERIFY(first->findChild<QLabel *>("version")->text().startsWith("Version 1.0.0 ("));
        QVERIFY(first->findChild<QLabel *>("icon"));
        controller->showAboutPanel();
        QCOMPARE(controller->aboutPanel, first);
        first->close();
        // Closing deletes the panel, possibly not until the event loop runs. QTRY_VERIFY keeps the
        // loop running while it waits.
        QTRY_VERIFY(!first);
    }
};

// Builds the application object that widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(DiagnosticReportCommandTest)
#include "tst_diagnosticreport.moc"
