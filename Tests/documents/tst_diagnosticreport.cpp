/*
 * Checks the diagnostic report from the comparison of notes up to the finished package folder.
 * Generated and current notes are first sorted into added, deleted and modified ones; that result
 * and the report input then feed both the JSON report and the readable review text. The package
 * tests write real folders with MIDI files, texts and optional audio, and also look at what
 * remains after a failure. They share one temporary directory, so each uses package names of its
 * own.
 */
#include "documents/DiagnosticReport.h"
#include "documents/DiagnosticReportPackage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

// Lets QList<MIDINotePreview> serve as a column type in the test data.
Q_DECLARE_METATYPE(MIDINotePreview)

namespace {

// The annotation status keeps its default, so two notes built here with the same arguments differ
// in nothing that a comparison could see.
MIDINotePreview note(const QString &id, double start, double end, int pitch = 60, int velocity = 90,
                     QList<PitchBendPoint> bends = {})
{
    MIDINotePreview n;
    n.id = id;
    n.start = start;
    n.end = end;
    n.pitch = pitch;
    n.velocity = velocity;
    n.pitchBends = bends;
    return n;
}

// Keeps the order of the list, so comparing ids also checks the order in which the corrections are
// reported.
QStringList ids(const QList<MIDINotePreview> &notes)
{
    QStringList list;
    for (const MIDINotePreview &n : notes)
        list.append(n.id);
    return list;
}

// A file that cannot be read gives an empty array, just like an empty file. Comparing it with
// contents that are not empty therefore also proves that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY can only stand in a function that returns void, so this helper has no result to hand
// back.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Conversion date, model identifier and application build stay unset, so the report has to show
// its substitutes for them. The notes give one correction of each kind: A ends later, B is gone
// and C is new.
DiagnosticReport::Input reportInput()
{
    DiagnosticReport::Input input;
    input.reportID = QStringLiteral("0F8B3C1A-7D2E-4F59-9A61-2B3C4D5E6F70");
    // One hour ahead of UTC and with 750 ms, so the report has to convert the time and drop the
    // fraction.
    input.createdAt = QDateTime(QDate(2026, 3, 1), QTime(15, 5, 9, 750), QTimeZone(3600));
    input.applicationVersion = QStringLiteral("1.0.0");
    input.systemVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    input.architecture = QStringLiteral("x86_64");
    input.profileTitle = QStringLiteral("Piano");
    input.profileRawValue = QStringLiteral("piano");
    input.duration = 12.5;
    input.rangeStart = 1;
    input.rangeEnd = 10;
    input.bpm = 120;
    input.meterNumerator = 6;
    input.meterDenominator = 8;
    input.beatCount = 18;
    input.barCount = 4;
    input.generatedNotes = {note("A", 1, 2), note("B", 2, 3)};
    input.currentNotes = {note("A", 1, 2.5), note("C", 4, 5)};
    input.answers = DiagnosticReviewQuestions::defaultAnswers();
    return input;
}

} // namespace

class DiagnosticReportTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The directory outlives the single tests, and with it everything written there.
    QString path(const QString &name) const { return dir_.filePath(name); }

    // The smallest complete package: one note in each MIDI version and no source audio. The
    // pitches differ, 60 and 62, so the two files cannot come out the same.
    static DiagnosticReportPackage::Contents packageContents()
    {
        DiagnosticReportPackage::Contents contents;
        contents.generated = {{{0, 1, 60, 90, {}}}, {}};
        contents.corrected = DiagnosticReportPackage::MIDIVersion{{{0, 2, 62, 80, {}}}, {}};
        contents.technicalReport = "{}\n";
        contents.review = QStringLiteral("Scoreloom Diagnostic Report\n");
        return contents;
    }

private slots:
    // Notes are matched by id first, and only matched notes are compared by value. An id found on
    // one side only makes the note added or deleted.
    void corrections_data()
    {
        QTest::addColumn<QList<MIDINotePreview>>("generated");
        QTest::addColumn<QList<MIDINotePreview>>("current");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QStringList>("modified");

        const MIDINotePreview a = note("A", 1, 2);
        MIDINotePreview statusOnly = a;
        statusOnly.annotationStatus = QStringLiteral("approved");
        // The annotation status is not part of the comparison, so approving a note is no
        // correction.
        QTest::newRow("unchanged, status alone changed")
            << QList{a} << QList{statusOnly} << QStringList() << QStringList() << QStringList();
        // This row and the next enclose the tolerance: a shift of 5e-7 s is ignored, one of 2e-6 s
        // counts.
        QTest::newRow("start moved within 1e-6 s")
            << QList{a} << QList{note("A", 1 + 5e-7, 2)} << QStringList() << QStringList() << QStringList();
        QTest::newRow("start moved by 2e-6 s")
            << QList{a} << QList{note("A", 1 + 2e-6, 2)} << QStringList() << QStringList() << QStringList{"A"};
        QTest::newRow("end, pitch and velocity")
            << QList{a, note("B", 2, 3), note("C", 3, 4)}
            << QList{note("A", 1, 2.1), note("B", 2, 3, 61), note("C", 3, 4, 60, 91)} << QStringList()
            << QStringList() << QStringList{"A", "B", "C"};
        // A has an extra bend point, while B has as many points as before but one with another
        // value. Either is enough to count as modified.
        QTest::newRow("bend curve length and point")
            << QList{note("A", 1, 2, 60, 90, {{0, 1}}), note("B", 1, 2, 60, 90, {{0, 1}})}
            << QList{note("A", 1, 2, 60, 90, {{0, 1}, {0.5, 0}}), note("B", 1, 2, 60, 90, {{0, 2}})}
            << QStringList() << QStringList() << QStringList{"A", "B"};
        // N has the same times and pitch as A, but only the id decides, so this is one deletion
        // and one addition.
        QTest::newRow("deleted and drawn again under a new id")
            << QList{a, note("B", 2, 3)} << QList{note("B", 2, 3), note("N", 1, 2)} << QStringList{"N"}
            << QStringList{"A"} << QStringList();
        // Both current notes are compared with the one generated note. The first equals it and the
        // second ends at 3 instead of 2, so A is listed once as modified and nothing as added.
        QTest::newRow("two current notes share one generated id")
            << QList{a} << QList{note("A", 1, 2), note("A", 1, 3)} << QStringList() << QStringList()
            << QStringList{"A"};
        // The current note equals the second generated A but is compared with the first, hence
        // modified. The unused second A is not reported as deleted, since its id is still present.
        QTest::newRow("a repeated generated id matches its first note")
            << QList{a, note("A", 5, 6)} << QList{note("A", 5, 6)} << QStringList() << QStringList()
            << QStringList{"A"};
    }

    void corrections()
    {
        QFETCH(QList<MIDINotePreview>, generated);
        QFETCH(QList<MIDINotePreview>, current);
        const DiagnosticReport::Corrections changes = DiagnosticReport::corrections(generated, current);
        QTEST(ids(changes.added), "added");
        QTEST(ids(changes.deleted), "deleted");
        QTEST(ids(changes.modified), "modified");
    }

    void noteJSONHasNoStatus()
    {
        const QJsonObject object = DiagnosticReport::noteJSON(note("A", 1.25, 2.5, 64, 100, {{0, 0}, {0.5, -1.5}}));
        // QJsonObject returns its keys sorted. The status is left out, in line with the
        // comparison, which ignores it.
        QCOMPARE(object.keys(), (QStringList{"end", "id", "pitch", "pitch_bends", "start", "velocity"}));
        QCOMPARE(object["start"].toDouble(), 1.25);
        QCOMPARE(object["end"].toDouble(), 2.5);
        QCOMPARE(object["pitch"].toInt(), 64);
        QCOMPARE(object["velocity"].toInt(), 100);
        const QJsonArray bends = object["pitch_bends"].toArray();
        QCOMPARE(bends.size(), 2);
        QCOMPARE(bends[1].toObject(), (QJsonObject{{"position", 0.5}, {"semitones", -1.5}}));
    }

    void technicalReportFields()
    {
        DiagnosticReport::Input input = reportInput();
        // Replaces the five default contexts, so the report has to show an empty list instead of
        // falling back to them.
        input.answers.missedNoteContexts = {};
        input.answers.comments = QStringLiteral("bar 12\nbar 13");
        // Only the answer is switched off here, and the audio section below has to follow it.
        input.answers.includesSourceAudio = false;
        const QJsonObject report =
            DiagnosticReport::technicalReport(input, DiagnosticReport::corrections(input.generatedNotes, input.currentNotes));

        // Counts the top-level fields, so one that is added without a check here fails the test.
        QCOMPARE(report.size(), 13);
        QCOMPARE(report["format"].toString(), QStringLiteral("Scoreloom Diagnostic Report"));
        // toInt alone would give 0 for a version stored as text; this states directly that it is a
        // number.
        QVERIFY(report["format_version"].isDouble());
        QCOMPARE(report["format_version"].toInt(), 1);
        QCOMPARE(report["report_id"].toString(), input.reportID);
        // 15:05:09.750 at one hour ahead becomes 14:05:09 in UTC, with the milliseconds cut off
        // and not rounded up to 10.
        QCOMPARE(report["created_at"].toString(), QStringLiteral("2026-03-01T14:05:09Z"));
        // A missing date is written as null and the key stays, so a reader finds the same fields
        // in every report.
        QVERIFY(report["conversion_created_at"].isNull());
        QCOMPARE(report["application"].toObject(),
                 (QJsonObject{{"version", "1.0.0"}, {"build", "unknown"}}));
        // The key "macos" carries the system version text whatever the system is, here a Linux
        // one.
        QCOMPARE(report["system"].toObject(),
                 (QJsonObject{{"macos", "Debian GNU/Linux 12 (bookworm)"}, {"architecture", "x86_64"}}));
        QCOMPARE(report["model"].toObject(),
                 (QJsonObject{{"display_name", "Piano"}, {"profile", "piano"}, {"identifier", QJsonValue()}}));
        // The trim values are the range of the input, 1 to 10 s, while the duration is that of the
        // whole file.
        QCOMPARE(report["audio"].toObject(),
                 (QJsonObject{{"duration_seconds", 12.5}, {"trim_start", 1}, {"trim_end", 10}, {"source_included", false}}));
        QCOMPARE(report["rhythm"].toObject(), (QJsonObject{{"bpm", 120},
                                                           {"meter_numerator", 6},
                                                           {"meter_denominator", 8},
                                                           {"beat_count", 18},
                                                           {"bar_count", 4}}));
        // Two notes on each side: B was removed and C added, so the totals alone would not reveal
        // any correction.
        QCOMPARE(report["midi"].toObject(), (QJsonObject{{"original_note_count", 2},
                                                         {"corrected_note_count", 2},
                                                         {"corrected_midi_included", true}}));
        QCOMPARE(report["review"].toObject(),
                 (QJsonObject{{"overall", "Excellent"},
                              {"missing_notes", "None"},
                              {"repeated_notes", "Accurate"},
                              {"false_or_ghost_notes", "None"},
                              {"rhythm_tempo_downbeats", "Perfect / unchanged"},
                              {"missed_note_contexts", QJsonArray()},
                              {"likely_ghost_sources", QJsonArray{"strong_harmonics", "pedal_or_mechanical_noise"}},
                              {"comments", "bar 12\nbar 13"}}));
        // Each kind appears both as a count and as a list of notes.
        const QJsonObject corrections = report["corrections"].toObject();
        QCOMPARE(corrections["added_count"].toInt(), 1);
        QCOMPARE(corrections["deleted_count"].toInt(), 1);
        QCOMPARE(corrections["modified_count"].toInt(), 1);
        QCOMPARE(corrections["added"].toArray(), QJsonArray{DiagnosticReport::noteJSON(note("C", 4, 5))});
        QCOMPARE(corrections["deleted"].toArray(), QJsonArray{DiagnosticReport::noteJSON(note("B", 2, 3))});
        // A modified note is written in its current state, with its end at 2.5 instead of the
        // generated 2.
        QCOMPARE(corrections["modified"].toArray(), QJsonArray{DiagnosticReport::noteJSON(note("A", 1, 2.5))});
    }

    void conversionDateAndModelIdentifier()
    {
        DiagnosticReport::Input input = reportInput();
        input.conversionCreatedAt = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), QTimeZone::utc());
        input.modelIdentifier = QStringLiteral("piano_ai");
        input.applicationBuild = QStringLiteral("7");
        // Empty corrections are enough, as only the fields that were unset in the shared input are
        // looked at.
        const QJsonObject report = DiagnosticReport::technicalReport(input, {});
        // Already in UTC, so the time one second before midnight has to keep its day.
        QCOMPARE(report["conversion_created_at"].toString(), QStringLiteral("2026-02-28T23:59:59Z"));
        QCOMPARE(report["model"].toObject()["identifier"].toString(), QStringLiteral("piano_ai"));
        QCOMPARE(report["application"].toObject()["build"].toString(), QStringLiteral("7"));
    }

    void reviewText_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("ending");
        // The heading stays even without a comment, and the text then ends with the line break
        // after it.
        QTest::newRow("empty comment") << QString() << QStringLiteral("\n\nComments:\n");
        QTest::newRow("several lines") << QStringLiteral("bars 3–4\nlow E missing")
                                       << QStringLiteral("\n\nComments:\nbars 3–4\nlow E missing");
    }

    void reviewText()
    {
        QFETCH(QString, comments);
        QFETCH(QString, ending);
        DiagnosticReport::Input input = reportInput();
        input.answers.overall = QStringLiteral("Fair");
        input.answers.comments = comments;
        // The corrections are passed in and not worked out again, so the text and the JSON report
        // can be built from the same result.
        const QString text =
            DiagnosticReport::reviewText(input, DiagnosticReport::corrections(input.generatedNotes, input.currentNotes));
        QCOMPARE(text, QStringLiteral("Scoreloom Diagnostic Report\n"
                                      "Model: Piano\n"
                                      "Overall transcription: Fair\n"
                                      "Missing notes: None\n"
                                      "Repeated notes: Accurate\n"
                                      "False / ghost notes: None\n"
                                      "Rhythm, tempo and downbeats: Perfect / unchanged\n"
                                      "Corrections: 1 added, 1 deleted, 1 modified")
                           + ending);
    }

    void defaultAnswers()
    {
        const DiagnosticReviewAnswers answers = DiagnosticReviewQuestions::defaultAnswers();
        // These identifiers go into the report as they stand, and their order is compared as well.
        QCOMPARE(answers.missedNoteContexts, (QStringList{"low_register", "high_register", "soft_notes",
                                                          "short_staccato_notes", "repeated_notes"}));
        QCOMPARE(answers.likelyGhostSources, (QStringList{"strong_harmonics", "pedal_or_mechanical_noise"}));
        QVERIFY(answers.includesCorrectedMIDI);
        QVERIFY(answers.includesSourceAudio);
        QVERIFY(answers.comments.isEmpty());
    }

    // An ending that already matches, in upper or lower case, is left as typed. Any other
    // extension counts as part of the name, so Take.txt gains the ending and does not lose .txt.
    void packageNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("package");
        QTest::newRow("extension in another case") << "/r/Take.SCORELOOM-REPORT" << "/r/Take.SCORELOOM-REPORT";
        QTest::newRow("other extension") << "/r/Take.txt" << "/r/Take.txt.scoreloom-report";
        QTest::newRow("no extension") << "/r/Take" << "/r/Take.scoreloom-report";
    }

    void packageNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, package);
        QCOMPARE(DiagnosticReportPackage::packagePath(chosen), package);
    }

    void proposedAndAudioNames()
    {
        QCOMPARE(DiagnosticReportPackage::proposedName("/p/Song.scrlom"), QStringLiteral("Song-diagnostic.scoreloom-report"));
        QCOMPARE(DiagnosticReportPackage::proposedName("/a/Take.m4a"), QStringLiteral("Take-diagnostic.scoreloom-report"));
        // The copy always gets the same base name and keeps only the extension, in lower case.
        // Without an extension it is named as wav.
        QCOMPARE(DiagnosticReportPackage::sourceAudioName("/a/Take.WAV"), QStringLiteral("source-audio.wav"));
        QCOMPARE(DiagnosticReportPackage::sourceAudioName("/a/Take.MOV"), QStringLiteral("source-audio.mov"));
        QCOMPARE(DiagnosticReportPackage::sourceAudioName("/a/Take"), QStringLiteral("source-audio.wav"));
    }

    void liesInside()
    {
        QVERIFY(DiagnosticReportPackage::liesInside("/r/Old.scoreloom-report/source-audio.wav", "/r/Old.scoreloom-report"));
        // The package folder itself counts as inside.
        QVERIFY(DiagnosticReportPackage::liesInside("/r/Old.scoreloom-report", "/r/Old.scoreloom-report"));
        // A plain prefix test would accept this path. The match has to end at a folder boundary,
        // and "Old.scoreloom-report2" is a different folder.
        QVERIFY(!DiagnosticReportPackage::liesInside("/r/Old.scoreloom-report2/a.wav", "/r/Old.scoreloom-report"));
        QVERIFY(!DiagnosticReportPackage::liesInside("/r/Take.wav", "/r/Old.scoreloom-report"));
    }

    void writesEveryFileAndReplacesAnOldPackage()
    {
        const QString package = path("Full.scoreloom-report");
        QDir().mkpath(package);
        // A leftover from an earlier package; the file list below would show it if the folder were
        // merely written over.
        writeBytes(package + "/stale.txt", "old");
        // 3145728 equal bytes and then "end", so a copy that drops its last, shorter piece does
        // not match. The upper-case extension has to become lower case in the package.
        writeBytes(path("Take.WAV"), QByteArray(3 << 20, 'a') + "end");
        DiagnosticReportPackage::Contents contents = packageContents();
        contents.sourceAudioPath = path("Take.WAV");

        QCOMPARE(DiagnosticReportPackage::write(package, contents), std::nullopt);
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name),
                 (QStringList{"generated-original.mid", "review.txt", "source-audio.wav", "technical-report.json",
                              "user-corrected.mid"}));
        QCOMPARE(fileBytes(package + "/source-audio.wav"), fileBytes(path("Take.WAV")));
        QCOMPARE(fileBytes(package + "/technical-report.json"), QByteArray("{}\n"));
        QCOMPARE(fileBytes(package + "/review.txt"), QByteArray("Scoreloom Diagnostic Report\n"));
        // "MThd" opens every standard MIDI file.
        QVERIFY(fileBytes(package + "/generated-original.mid").startsWith("MThd"));
        QVERIFY(fileBytes(package + "/generated-original.mid") != fileBytes(package + "/user-corrected.mid"));
    }

    void optionsOffWriteThreeFiles()
    {
        const QString package = path("Plain.scoreloom-report");
        // A plain file occupies the chosen path, and writing has to replace it with a folder.
        writeBytes(package, "a file in the way");
        DiagnosticReportPackage::Contents contents = packageContents();
        // Without a corrected version the file user-corrected.mid is left out altogether, not
        // written empty.
        contents.corrected.reset();
        QCOMPARE(DiagnosticReportPackage::write(package, contents), std::nullopt);
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name),
                 (QStringList{"generated-original.mid", "review.txt", "technical-report.json"}));
    }

    void stopsAtTheFailingStep_data()
    {
        QTest::addColumn<bool>("correctedFails");
        QTest::addColumn<QStringList>("left");
        // The generated MIDI file is written first, so a failure there leaves an empty folder. If
        // the corrected one fails, the generated file is already in place.
        QTest::newRow("generated file") << false << QStringList();
        QTest::newRow("corrected file") << true << QStringList{"generated-original.mid"};
    }

    void stopsAtTheFailingStep()
    {
        QFETCH(bool, correctedFails);
        QFETCH(QStringList, left);
        // The flag is turned into 0 or 1, which gives each row its own folder and keeps the first
        // row's files out of the second row's list.
        const QString package = path(QStringLiteral("Bent-%1.scoreloom-report").arg(correctedFails));
        DiagnosticReportPackage::Contents contents = packageContents();
        contents.percussion = true;
        // A bent note in a percussion export is what makes the writing fail. The line below puts
        // it into either the corrected or the generated version, and the other one stays writable.
        const MIDIExportNote bent{0, 1, 38, 90, {{0, 1}}};
        (correctedFails ? contents.corrected->notes : contents.generated.notes) = {bent};
        const std::optional<ScoreloomError> error = DiagnosticReportPackage::write(package, contents);
        QVERIFY(error);
        QVERIFY(!error->message.isEmpty());
        // What was written before the failure is not removed, so the list shows exactly how far
        // the writing got.
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name), left);
    }

    // Only the two MIDI files remain, which fixes the order: audio comes after them and before the
    // technical report and the review text, neither of which is written once the audio has failed.
    void missingAudioFailsAfterTheMIDIFiles()
    {
        const QString package = path("NoAudio.scoreloom-report");
        DiagnosticReportPackage::Contents contents = packageContents();
        contents.sourceAudioPath = path("gone.wav");
        const std::optional<ScoreloomError> error = DiagnosticReportPackage::write(package, contents);
        QVERIFY(error);
        QCOMPARE(error->domain, QStringLiteral("Scoreloom.DiagnosticReport"));
        QCOMPARE(QDir(package).entryList(QDir::Files, QDir::Name),
                 (QStringList{"generated-original.mid", "user-corrected.mid"}));
    }
};

QTEST_GUILESS_MAIN(DiagnosticReportTest)
#include "tst_diagnosticreport.moc"
