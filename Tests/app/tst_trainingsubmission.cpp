/*
 * Runs Qt Test cases against a real SCORELOOMAppDelegate, following a training submission from the
 * developer key prompt through the sheet to the files and settings it leaves behind. Before each
 * test a new controller gets a small source file, an empty training library and callbacks that
 * replace the key prompt, the alert, the project prompts and the training worker. The callbacks
 * count or record their calls in members of the test object, and the tests compare these with the
 * status text, the stored settings and the item read back from disk. Settings and library are
 * shared between tests, so the setup clears both before it launches the controller.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DeveloperKeyPrompt.h"
#include "app/NeutralPopUpButton.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/TrainingSubmissionDialog.h"
#include "NoteFixtures.h"
#include "../training/TrainingFiles.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"
#include "training/TrainingLibraryLocation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QString developerKey = QStringLiteral("4711");
const QString midiFixture = QStringLiteral(SCORELOOM_SOURCE_ROOT "/Tests/model/data/format1.mid");

// The name is taken as Latin-1 and joined with a forward slash, which Qt accepts as a separator on
// every platform.
QString itemFile(const ScoreloomTrainingSetRow &row, const char *name)
{
    return row.itemFolderPath() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

// One object serves the whole run, so its members outlive single tests. The setup resets the
// counters and the launch list but not `answer`, so a test that reaches the replaced prompt has to
// set `answer` first, directly or through openSheet().
class TrainingSubmissionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // One folder for the whole run: files written by one test are still there in the next, and the
    // source file is written anew before each.
    QTemporaryDir media;
    int prompts = 0;
    int alerts = 0;
    // What the replaced prompt returns. No value stands for Cancel, while an empty string stands
    // for an empty entry that was confirmed; the two lead to different results.
    std::optional<QString> answer;
    // Metadata URL and model title of each requested launch; recording them here means that no
    // worker is started.
    QList<std::pair<QUrl, QString>> workerLaunches;

    // Opens the sheet with the right key; the sheet, or null when none opened.
    TrainingSubmissionDialog *openSheet()
    {
        answer = developerKey;
        controller->submitForTraining();
        return controller->window->findChild<TrainingSubmissionDialog *>();
    }

    // Closes `sheet` as its button `response` would, with the rights confirmed
    // and the split at `split`.
    void finish(TrainingSubmissionDialog *sheet, TrainingSheetResponse response, int split = 0)
    {
        sheet->rightsBox()->setChecked(true);
        // Index 0 is the train split, 1 validation and 2 test, as the status texts expected below
        // show.
        sheet->splitPopUp()->setCurrentIndex(split);
        sheet->done(int(response));
        // Deferred deletions normally wait for the event loop, which does not run between these
        // calls. Delivering them here removes the closed sheet, so that a later findChild() in
        // openSheet() cannot return it in place of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Reads the library afresh through the controller. std::get throws if the listing is an error,
    // so a test that expects an unreadable library has to look at the variant itself.
    QList<ScoreloomTrainingSetRow> rows()
    {
        const auto listed = controller->trainingSetRows();
        return std::get<QList<ScoreloomTrainingSetRow>>(listed);
    }

    QString status() const { return controller->status->stringValue(); }

private slots:
    void initTestCase()
    {
        // Switched on before the application is configured, so that standard paths asked for from
        // then on lead to test locations and not to the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    // Runs before every test function and, for those with a data table, before every row, so no
    // row sees the items or settings of the one before.
    void init()
    {
        QSettings().clear();
        QSettings().setValue(QStringLiteral("trainingDeveloperKey"), developerKey);
        QDir(trainingLibraryRootPath()).removeRecursively();
        // removeRecursively() does nothing for a plain file. This call clears the one that
        // aLibraryThatCannotBeMadeIsReported() puts at the root, in case that test stopped before
        // removing it.
        QFile::remove(trainingLibraryRootPath());
        controller = launchedWithSteadyAnalysis();
        // The extension is in upper case on purpose: the tests expect the title "take" and read
        // the stored copy back as "audio.wav".
        controller->sourceURL = QUrl::fromLocalFile(media.filePath(QStringLiteral("take.WAV")));
        QVERIFY(writeBytes(controller->sourceURL.toLocalFile(), "source-audio"));
        prompts = alerts = 0;
        workerLaunches.clear();
        controller->promptDeveloperKey = [this] {
            ++prompts;
            return answer;
        };
        controller->showIncorrectDeveloperKeyAlert = [this] { ++alerts; };
        controller->launchTrainingWorkerForItem = [this](const QUrl &metadata, const QString &title) {
            workerLaunches.append({metadata, title});
        };
        // Every confirmation is accepted and errors are swallowed, so no dialog can stop the run
        // waiting for a user.
        controller->projectPrompts.confirm = [](const ProjectPrompts::Confirmation &) { return true; };
        controller->projectPrompts.showError = [](const QString &, const QString &) {};
    }

    // Members are destroyed in reverse order of declaration, so without this reset the last
    // controller would outlive the media folder and the other members its callbacks use.
    void cleanup() { controller.reset(); }

    // Each row pairs a stored key with an entry. A refused entry costs one alert and sets the
    // locked status; Cancel and success leave the earlier status alone.
    void theLockOpensOnlyForTheConfiguredKey_data()
    {
        QTest::addColumn<QVariant>("configured"); // invalid: no setting
        QTest::addColumn<std::optional<QString>>("typed"); // none: Cancel
        QTest::addColumn<bool>("unlocks");
        QTest::addColumn<int>("promptsShown");
        QTest::addColumn<int>("alertsShown");
        QTest::addColumn<QString>("statusAfter");

        const QString kept = QStringLiteral("earlier text");
        const QString locked = QStringLiteral("Training process remains locked");
        const std::optional<QString> none;
        // Without a configured key the lock stays shut before the prompt is shown, hence 0 prompts
        // and 0 alerts. The typed value is never asked for.
        QTest::newRow("no key configured") << QVariant() << std::optional<QString>(QString()) << false << 0 << 0
                                           << locked;
        // QVariant(QString()) is valid, so the test writes an empty setting here instead of
        // removing it. The entry is empty too: a plain comparison of the two would match, yet the
        // lock must stay shut.
        QTest::newRow("an empty key configured") << QVariant(QString()) << std::optional<QString>(QString()) << false
                                                 << 0 << 0 << locked;
        QTest::newRow("wrong key") << QVariant(developerKey) << std::optional<QString>("4712") << false << 1 << 1
                                   << locked;
        QTest::newRow("right key") << QVariant(developerKey) << std::optional<QString>(developerKey) << true << 1 << 0
                                   << kept;
        // The entry is compared as typed. Trimming the blank would turn this row into a match.
        QTest::newRow("right key and a blank") << QVariant(developerKey) << std::optional<QString>("4711 ") << false
                                               << 1 << 1 << locked;
        QTest::newRow("empty entry") << QVariant(developerKey) << std::optional<QString>(QString()) << false << 1 << 1
                                     << locked;
        QTest::newRow("cancel") << QVariant(developerKey) << none << false << 1 << 0 << kept;
    }

    void theLockOpensOnlyForTheConfiguredKey()
    {
        QFETCH(QVariant, configured);
        QFETCH(std::optional<QString>, typed);
        QFETCH(bool, unlocks);
        QFETCH(int, promptsShown);
        QFETCH(int, alertsShown);
        QFETCH(QString, statusAfter);

        if (configured.isValid())
            QSettings().setValue(QStringLiteral("trainingDeveloperKey"), configured);
        else
            QSettings().remove(QStringLiteral("trainingDeveloperKey"));
        // A known text makes "status untouched" visible: rows that expect it back would fail if
        // the controller wrote anything.
        controller->status->setStringValue(QStringLiteral("earlier text"));
        answer = typed;
        QCOMPARE(controller->authorizeTrainingProcess(), unlocks);
        QCOMPARE(prompts, promptsShown);
        QCOMPARE(alerts, alertsShown);
        QCOMPARE(status(), statusAfter);
        // Nothing the user typed is kept in the settings.
        QCOMPARE(QSettings().value(QStringLiteral("trainingDeveloperKey")), configured);
    }

    void thePromptIsAnsweredFromTheKeyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unlocks");
        QTest::newRow("Return presses Unlock") << developerKey << int(Qt::Key_Return) << true;
        QTest::newRow("Escape presses Cancel") << developerKey << int(Qt::Key_Escape) << false;
        QTest::newRow("a wrong key and Return") << QStringLiteral("47") << int(Qt::Key_Return) << false;
    }

    // Exercises the controller's own DeveloperKeyPrompt instead of the replacement, with real key
    // events sent to its field.
    void thePromptIsAnsweredFromTheKeyboard()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, unlocks);
        // With no callback set, the controller shows its own modal prompt.
        controller->promptDeveloperKey = nullptr;
        QPointer<QLineEdit> field;
        // Has to be queued before authorizeTrainingProcess(), which blocks in the prompt's event
        // loop. The timer fires inside that loop, when the prompt is the active modal widget.
        // Capturing locals by reference works because this function is still waiting in that call.
        QTimer::singleShot(0, this, [&] {
            auto *prompt = qobject_cast<DeveloperKeyPrompt *>(QApplication::activeModalWidget());
            QVERIFY(prompt);
            field = prompt->keyField();
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            QCOMPARE(field->placeholderText(), QStringLiteral("Developer key"));
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key(key));
        });
        QCOMPARE(controller->authorizeTrainingProcess(), unlocks);
        QVERIFY(field.isNull()); // the prompt, and the text in it, are gone
        // Escape after the right key gives no alert, as Cancel is not a wrong entry. Only the row
        // that confirms "47" expects one.
        QCOMPARE(alerts, typed == developerKey ? 0 : 1);
    }

    // Shows the order of the two checks: a cancelled prompt leaves the status alone even though no
    // audio is loaded, and the message about missing audio comes only after the right key.
    void theKeyIsAskedBeforeTheSourceIsChecked()
    {
        // Replaces the controller made by the setup with one that has no source. The callbacks
        // went with the old controller, so the prompt is installed again.
        controller.reset(new SCORELOOMAppDelegate);
        controller->applicationDidFinishLaunching();
        controller->promptDeveloperKey = [this] {
            ++prompts;
            return answer;
        };
        answer.reset();
        controller->status->setStringValue(QStringLiteral("earlier text"));
        controller->submitForTraining();
        QCOMPARE(prompts, 1);
        QCOMPARE(status(), QStringLiteral("earlier text"));

        answer = developerKey;
        controller->submitForTraining();
        QCOMPARE(prompts, 2); // every entry asks again
        QCOMPARE(status(), QStringLiteral("Load and annotate audio before submitting it for training"));
        QVERIFY(!controller->window->findChild<TrainingSubmissionDialog *>());
    }

    void theSheetStartsFromTheWorkspace()
    {
        // The source profile decides which model the sheet preselects. This one leads to the voice
        // model, whereas the untouched controller in trainingAtOnceHandsTheItemToTheWorker() ends
        // up with a piano model.
        controller->selectedSourceProfileValue = SourceProfile::Kind::vocalHarmonyRefined;
        TrainingSubmissionDialog *sheet = openSheet();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        // The setup cleared the stored set name, so the default is proposed. It is only the text
        // of the editable box: with an empty library the list behind it has 0 entries.
        QCOMPARE(sheet->setNameBox()->currentText(), QStringLiteral("Piano Recovery Set 01"));
        QCOMPARE(sheet->setNameBox()->count(), 0);
        QCOMPARE(sheet->trackField()->text(), QStringLiteral("take"));
        QCOMPARE(sheet->modelPopUp()->currentText(), QStringLiteral("Scoreloom Voice Model v1"));
        QCOMPARE(sheet->splitPopUp()->currentText(), QStringLiteral("Train"));
        QVERIFY(!sheet->rightsBox()->isChecked());
        QCOMPARE(sheet->aspectBoxes().size(), 6);
        for (const QCheckBox *box : sheet->aspectBoxes())
            QVERIFY(box->isChecked());
        QCOMPARE(sheet->groundTruthLine()->text(), QStringLiteral("Ground truth: current Scoreloom editor notes"));
        sheet->done(int(TrainingSheetResponse::cancel));
    }

    void addingToASetWritesOneItem()
    {
        // A stored empty name differs from a missing one: missing brings up the default name,
        // empty leaves the box blank.
        QSettings().setValue(QStringLiteral("lastScoreloomTrainingSet"), QString());
        controller->document().setNotes(threeNotes());
        TrainingSubmissionDialog *sheet = openSheet();
        QCOMPARE(sheet->setNameBox()->currentText(), QString()); // an empty setting is used as it is
        // The blanks and the line break around the name must be gone from the status, the setting
        // and the item, which all read "Set 2". Otherwise the same set could appear under several
        // spellings.
        sheet->setNameBox()->setEditText(QStringLiteral("  Set 2 \n"));
        finish(sheet, TrainingSheetResponse::addToSet, 2);

        QCOMPARE(status(), QStringLiteral("Added take to Set 2 · test split"));
        QCOMPARE(QSettings().value(QStringLiteral("lastScoreloomTrainingSet")).toString(), QStringLiteral("Set 2"));
        const QList<ScoreloomTrainingSetRow> listed = rows();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.front().setName(), QStringLiteral("Set 2"));
        QCOMPARE(listed.front().metadata["split"].toString(), QStringLiteral("test"));
        QCOMPARE(listed.front().metadata["status"].toString(), QStringLiteral("ready"));
        QCOMPARE(readBytes(itemFile(listed.front(), "audio.wav")), QByteArray("source-audio"));
        QVERIFY(workerLaunches.isEmpty());

        // The next sheet offers the set and proposes it.
        TrainingSubmissionDialog *next = openSheet();
        QCOMPARE(next->setNameBox()->itemText(0), QStringLiteral("Set 2"));
        QCOMPARE(next->setNameBox()->currentText(), QStringLiteral("Set 2"));
        next->done(int(TrainingSheetResponse::cancel));
    }

    void trainingAtOnceHandsTheItemToTheWorker()
    {
        // Split 0 is needed here, since held-out splits are refused for immediate training.
        finish(openSheet(), TrainingSheetResponse::addAndTrainNow, 0);
        QCOMPARE(status(), QStringLiteral("Queued take from Piano Recovery Set 01 for Piano - Model 1.3.3"));
        const QList<ScoreloomTrainingSetRow> listed = rows();
        QCOMPARE(listed.size(), 1);
        // Written ready: the launch marks it queued once a worker starts, so a
        // worker that cannot start leaves nothing busy.
        QCOMPARE(listed.front().metadata["status"].toString(), QStringLiteral("ready"));
        QCOMPARE(workerLaunches.size(), 1);
        QCOMPARE(workerLaunches.front().first, listed.front().metadataURL);
        QCOMPARE(workerLaunches.front().second, QStringLiteral("Piano - Model 1.3.3"));
    }

    // Each row has a single reason for the refusal. Cancel and Escape come with the rights
    // confirmed and the train split, the third row lacks only the rights, and the last has the
    // rights but picks validation.
    void refusedSheetsWriteNothing_data()
    {
        QTest::addColumn<int>("response");
        QTest::addColumn<int>("split");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("statusAfter");
        QTest::newRow("cancel") << int(TrainingSheetResponse::cancel) << 0 << true << "earlier text";
        QTest::newRow("escape") << int(QDialog::Rejected) << 0 << true << "earlier text";
        QTest::newRow("no rights") << int(TrainingSheetResponse::addToSet) << 0 << false
                                   << "Confirm ML training rights before adding this recording";
        QTest::newRow("validation trained at once")
            << int(TrainingSheetResponse::addAndTrainNow) << 1 << true
            << "Validation and test tracks are held out and cannot be trained immediately";
    }

    void refusedSheetsWriteNothing()
    {
        QFETCH(int, response);
        QFETCH(int, split);
        QFETCH(bool, rights);
        QFETCH(QString, statusAfter);
        // finish() is not used in this test because it always confirms the rights, which one row
        // must leave unconfirmed.
        TrainingSubmissionDialog *sheet = openSheet();
        // Set after the sheet has opened, so that the text compared below can only have been
        // changed by closing it.
        controller->status->setStringValue(QStringLiteral("earlier text"));
        sheet->rightsBox()->setChecked(rights);
        sheet->splitPopUp()->setCurrentIndex(split);
        sheet->done(response);
        QCOMPARE(status(), statusAfter);
        QVERIFY(rows().isEmpty());
        // A refused sheet must not change the name proposed next time. A failed write is
        // different: there the name has already been stored.
        QVERIFY(!QSettings().contains(QStringLiteral("lastScoreloomTrainingSet")));
        QVERIFY(workerLaunches.isEmpty());
    }

    // The sheet is open while the workspace changes: a new normalisation
    // deletes the working file, the notes and beats change, a MIDI file and a
    // project appear. The item holds what the sheet showed when it opened.
    void theItemKeepsTheStateOfTheMomentTheSheetOpened()
    {
        const QString normalized = media.filePath(QStringLiteral("Scoreloom-Normalized-1.wav"));
        QVERIFY(writeBytes(normalized, "normalised-audio"));
        // A normalised source takes the place of the original, so both the track title and the
        // stored audio are expected to come from this file.
        controller->normalizedSourceURL = QUrl::fromLocalFile(normalized);
        const QList<MIDINotePreview> shown = threeNotes();
        controller->document().setNotes(shown);
        const BeatMapState shownBeats = controller->document().beatMap();

        TrainingSubmissionDialog *sheet = openSheet();
        QCOMPARE(sheet->trackField()->text(), QStringLiteral("Scoreloom-Normalized-1"));

        // Deletes the working file while the sheet is open. The audio check below passes only if
        // the bytes were secured before this point, not read from the path when the sheet closes.
        controller->removeNormalizedSource();
        QVERIFY(!QFile::exists(normalized));
        controller->document().setNotes({note("later", 5, 6, 70)});
        BeatMapState laterBeats = shownBeats;
        // Two beats replace the grid the sheet was opened with; the last check compares the
        // written count with the earlier grid.
        laterBeats.beats = {0.25, 0.75};
        laterBeats.barStarts = {1};
        controller->document().setBeatMap(laterBeats);
        // These URLs were unset when the sheet opened, so the three source entries in the metadata
        // must be null although the controller has values for them by the time the item is
        // written.
        controller->importedMIDIURL = QUrl::fromLocalFile(midiFixture);
        controller->importedTempoMapURL = controller->importedMIDIURL;
        controller->transcriptionProjectURL = QUrl::fromLocalFile(media.filePath(QStringLiteral("Later.scrlom")));

        finish(sheet, TrainingSheetResponse::addToSet);
        QCOMPARE(status(), QStringLiteral("Added Scoreloom-Normalized-1 to Piano Recovery Set 01 · train split"));
        const QList<ScoreloomTrainingSetRow> listed = rows();
        QCOMPARE(listed.size(), 1);
        const ScoreloomTrainingSetRow &item = listed.front();
        QCOMPARE(readBytes(itemFile(item, "audio.wav")), QByteArray("normalised-audio"));
        QVERIFY(item.metadata["source_midi"].isNull());
        QVERIFY(item.metadata["tempo_map_midi"].isNull());
        QVERIFY(item.metadata["source_project"].isNull());
        const QJsonObject annotation = readObject(itemFile(item, "annotations.json"));
        QCOMPARE(annotation["ground_truth_source"].toString(), QStringLiteral("scoreloom_editor"));
        QList<MIDINotePreview> written;
        // Turns the JSON back into notes, so that the comparison covers whole notes in their order
        // and does not depend on how the file spells them.
        for (const QJsonValue &value : annotation["notes"].toArray())
            written.append(*MIDINotePreview::fromMapping(value.toObject()));
        QCOMPARE(written, shown);
        QCOMPARE(annotation["rhythm"].toObject()["beat_times"].toArray().size(), shownBeats.beats.size());
    }

    // Submits the same recording twice, first with the import untouched and then with a note
    // removed. The ground truth must change from the imported file to the editor, in the sheet as
    // well as in the annotations.
    void groundTruthIsTheImportUntilTheNotesAreEdited()
    {
        controller->importMIDIFile(QUrl::fromLocalFile(midiFixture));
        QVERIFY2(!controller->document().notes().isEmpty(), qPrintable(status()));

        TrainingSubmissionDialog *sheet = openSheet();
        QCOMPARE(sheet->groundTruthLine()->text(),
                 QStringLiteral("Ground truth: imported Pro Tools MIDI · notes, velocity, pedal, tempo, and meter"));
        finish(sheet, TrainingSheetResponse::addToSet);
        QList<ScoreloomTrainingSetRow> listed = rows();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.front().metadata["source_midi"].toString(), QStringLiteral("source.mid"));
        // The import supplies both the notes and the tempo map, so the two entries name the same
        // stored file.
        QCOMPARE(listed.front().metadata["tempo_map_midi"].toString(), QStringLiteral("source.mid"));
        QCOMPARE(readObject(itemFile(listed.front(), "annotations.json"))["ground_truth_source"].toString(),
                 QStringLiteral("imported_midi"));

        // Deleting one imported note is a correction of the imported truth.
        QList<MIDINotePreview> notes = controller->document().notes();
        // Dropping one note is enough to make the document differ from the import; the MIDI file
        // itself stays as it was.
        notes.removeLast();
        controller->document().setNotes(notes);
        sheet = openSheet();
        QCOMPARE(sheet->groundTruthLine()->text(), QStringLiteral("Ground truth: current Scoreloom editor notes"));
        // A second title tells the two items apart and sorts ahead of the first, so front() below
        // is the new one.
        sheet->trackField()->setText(QStringLiteral("edited"));
        finish(sheet, TrainingSheetResponse::addToSet);
        listed = rows();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.front().title(), QStringLiteral("edited")); // before "take"
        QCOMPARE(readObject(itemFile(listed.front(), "annotations.json"))["ground_truth_source"].toString(),
                 QStringLiteral("scoreloom_editor"));
    }

    void aLibraryThatCannotBeMadeIsReported()
    {
        // A file stands where the library folder belongs.
        const QString root = trainingLibraryRootPath();
        // The parent folder may not exist yet, and writing the blocking file would then fail.
        QVERIFY(QDir().mkpath(QFileInfo(root).absolutePath()));
        QVERIFY(writeBytes(root, "not a folder"));
        // The sheet still opens over the unreadable library, with no sets to offer and the default
        // name; the error is reported only on submission.
        TrainingSubmissionDialog *sheet = openSheet();
        QCOMPARE(sheet->setNameBox()->count(), 0);
        QCOMPARE(sheet->setNameBox()->currentText(), QStringLiteral("Piano Recovery Set 01"));
        finish(sheet, TrainingSheetResponse::addToSet);
        QVERIFY2(status().startsWith(QStringLiteral("Could not submit training item · ")), qPrintable(status()));
        // Asks the controller directly, because rows() would throw on the error alternative.
        QVERIFY(std::holds_alternative<ScoreloomError>(controller->trainingSetRows()));
        // The set name was stored before the write failed.
        QCOMPARE(QSettings().value(QStringLiteral("lastScoreloomTrainingSet")).toString(),
                 QStringLiteral("Piano Recovery Set 01"));
        QFile::remove(root);
    }

    void theFileMenuOffersTheSubmission()
    {
        QAction *item = nullptr;
        // Looks the action up by object name, so the test does not depend on which menu holds it
        // or where.
        for (QAction *action : controller->window->findChildren<QAction *>()) {
            if (action->objectName() == QLatin1String("submitForTraining"))
                item = action;
        }
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Submit for Training…"));
        // Brings the enabled state up to date with the loaded source before it is checked.
        controller->validateMainMenu();
        QVERIFY(item->isEnabled());
        // Cancelling ends the submission at the prompt, so no sheet is left open. The single
        // prompt is enough to show that the action reaches submitForTraining().
        answer.reset();
        item->trigger();
        QCOMPARE(prompts, 1);
    }
};

// Supplies main() with the QApplication that the widgets need. The moc file has to be included
// after the class, because a Q_OBJECT class defined in a source file has its meta-object code
// compiled here.
QTEST_MAIN(TrainingSubmissionTest)
#include "tst_trainingsubmission.moc"
