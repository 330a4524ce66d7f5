/*
 * Runs the training set manager and the training queue against library records on disk, with
 * dialogs, prompts and desktop calls replaced by hooks that record what they were given. A test
 * writes records with put or putReady, hands a list of button presses to runManager, then checks
 * the recorded views, the status text and the files. Hooks and records are reset in init, which
 * also installs a checkout without a worker; tests that train call useCheckout with a script first
 * and waitForWorkerEnd before they read results.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DarkLook.h"
#include "app/NeutralPopUpButton.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/ScoreloomTrainingSetTableModel.h"
#include "app/TrainingItemEditDialog.h"
#include "app/TrainingSetManagerDialog.h"
#include "../training/FakeTrainingCheckout.h"
#include "../training/TrainingFiles.h"
#include "training/TrainingLibraryLocation.h"
#include "training/TrainingTargets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// Stored in the settings by init and returned by the prompt hook; the two have to agree for the
// manager to open.
const QString developerKey = QStringLiteral("4711");

// Malformed JSON gives an empty object instead of an error, so a typing slip in a test record
// shows up as missing members.
QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A training item record of `members` (a JSON object's inside).
QJsonObject item(const QByteArray &members)
{
    // No members at all still make valid JSON, "{}", and so a record that holds nothing but its
    // format.
    QJsonObject record = parsed("{" + members + "}");
    // Inserted after parsing, so a format given among the members would be overwritten.
    record.insert(QStringLiteral("format"), QStringLiteral("Scoreloom Training Item"));
    return record;
}

// Joins the cell texts in the model's own column order, so one string comparison checks contents
// and order together.
QString rowTexts(const ScoreloomTrainingSetRow &row)
{
    QStringList texts;
    for (const TrainingSetColumn &column : ScoreloomTrainingSetTableModel::columns())
        texts.append(ScoreloomTrainingSetTableModel::text(column.identifier, row));
    return texts.join(QLatin1Char('|'));
}

// A worker that writes the id and queue time of every queued item to "seen"
// in the library, in id order, and gives each the verdict "accepted".
const QByteArray acceptingWorker = R"(
import json, os, sys
library = sys.argv[sys.argv.index("--library") + 1]
seen = []
for folder, _, files in os.walk(library):
    if "metadata.json" in files:
        path = os.path.join(folder, "metadata.json")
        record = json.load(open(path))
        if record.get("status") == "queued":
            seen.append(record["id"] + " " + record["training_updated_at"])
            record["status"] = "accepted"
            json.dump(record, open(path, "w"))
open(os.path.join(library, "seen"), "w").write("\n".join(sorted(seen)))
)";

// What one opening of the manager showed.
struct ManagerView {
    QStringList rows;    // set/title of each row
    int selected = -1;
    QString note;
    QStringList enabled; // the titles of the enabled buttons
};

// A press of a manager button, with the row selected first (-1: none).
struct ManagerPress {
    TrainingSetManagerResponse response;
    // Defaults to the first row, so a press written with a response alone acts on whatever sorts
    // first.
    int select = 0;
};

} // namespace

// Every test works on the members below through the hooks that init installs. The hooks capture
// this object and append to its lists, so a test reads what happened after the call into the
// controller has returned.
class TrainingSetsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    std::unique_ptr<FakeTrainingCheckout> checkout;
    QString root;
    int prompts = 0;
    // One entry for each time the manager opened. It reopens after most presses, so n presses
    // usually leave n + 1 entries, the last one answered with Done.
    QList<ManagerView> views;
    QList<ManagerPress> presses; // consumed in order; then "Done"
    QList<ProjectPrompts::Confirmation> confirmations;
    // The answer given to every confirmation; a test sets it to false to play a user who backs
    // out.
    bool confirmAnswer = true;
    QStringList errors;
    QList<QUrl> opened;
    int edits = 0;
    // Fills in the edit dialog and returns true to accept it. While unset, the dialog counts as
    // cancelled.
    std::function<bool(TrainingItemEditDialog &)> edit;

    QString status() const { return controller->status->stringValue(); }

    // A record file below the library root; its path.
    QString put(const QString &relative, const QJsonObject &record)
    {
        const QString path = root + QLatin1Char('/') + relative;
        // QVERIFY contains a plain return, which a function returning a QString cannot hold; the
        // lambda gives it a void function to return from.
        [&] { QVERIFY(writeBytes(path, QJsonDocument(record).toJson())); }();
        return path;
    }

    // A ready, rights-cleared piano item of the train split in `set`.
    QString putReady(const QString &id, const QString &set, const QJsonObject &changes = {})
    {
        QJsonObject record{{"format", "Scoreloom Training Item"}, {"id", id},         {"title", id},
                           {"training_set", set},                 {"split", "train"}, {"status", "ready"},
                           {"rights_cleared", true},              {"model", "scoreloom-piano-v1.3.3"},
                           {"audio", "audio.wav"}};
        // The changes go in last and replace the defaults, so a caller names just the member that
        // sets its item apart.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            record.insert(it.key(), it.value());
        // The id names the folder, so two items with the same id would overwrite each other. The
        // model folder is fixed, even where a change gives the record another model.
        return put(QStringLiteral("piano/scoreloom-piano-v1.3.3/") + id + QStringLiteral("/metadata.json"), record);
    }

    // Returns when the manager closes. The hook answers Done once the presses are used up, so a
    // script needs no closing press.
    void runManager(QList<ManagerPress> scripted)
    {
        presses = std::move(scripted);
        controller->manageTrainingSets();
    }

    void useCheckout(const QByteArray &worker)
    {
        checkout = std::make_unique<FakeTrainingCheckout>();
        // With no worker given the script is not written, and the controller reports the local
        // worker as unavailable.
        if (!worker.isEmpty())
            checkout->writeScript(QStringLiteral("local_training_worker.py"), worker);
        LocalTrainingSetup setup = checkout->setup();
        // Points the setup at the library the tests write to, so that worker and controller handle
        // the same records.
        setup.libraryRoot = root;
        controller->useLocalTrainingSetup(setup);
    }

    // The end comes in two stages: the process stops, then the launcher notices and sets the final
    // status. Without the second wait a test could still read the text shown at the start of
    // training.
    void waitForWorkerEnd()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!controller->localTrainingWorker->isRunning(), 20000);
        QTest::qWait(600); // the launcher's poll notices the end
    }

    // Where the Trash keeps moved files: the data folder's "Trash", which the
    // test harness keeps in a home folder of its own.
    static QString trashFiles()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    }

    // Reads the file again, so it reports what was saved and not what the controller holds in
    // memory.
    static QString recordedStatus(const QString &path) { return readObject(path)["status"].toString(); }

private slots:
    void initTestCase()
    {
        // Has to come first, so that paths asked for from here on lie in the test locations of
        // QStandardPaths.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        // Settings outlive a controller, so they are cleared and the key stored again before the
        // new controller launches.
        QSettings().clear();
        QSettings().setValue(QStringLiteral("trainingDeveloperKey"), developerKey);
        root = trainingLibraryRootPath();
        // Empties the library of the previous test's items, then creates it again, since tests
        // write and list records below it.
        QDir(root).removeRecursively();
        QVERIFY(QDir().mkpath(root));
        controller = std::make_unique<SCORELOOMAppDelegate>();
        // Launching comes before the hooks and the checkout are set, so that these replace
        // whatever launching put in place.
        controller->applicationDidFinishLaunching();
        useCheckout({}); // never the checkout this test was built from
        prompts = edits = 0;
        views.clear();
        confirmations.clear();
        errors.clear();
        opened.clear();
        confirmAnswer = true;
        edit = nullptr;
        controller->promptDeveloperKey = [this]() -> std::optional<QString> {
            ++prompts;
            return developerKey;
        };
        // Does nothing, so that no alert can halt an unattended run.
        controller->showIncorrectDeveloperKeyAlert = [] {};
        // Stands in for the user at the manager. It records the view first and applies the press
        // afterwards, so the recorded selection is the one the manager made itself. The returned
        // response is what the controller then acts on.
        controller->runTrainingSetManager = [this](TrainingSetManagerDialog &manager) {
            ManagerView view;
            for (const ScoreloomTrainingSetRow &row : manager.model()->rows())
                view.rows.append(row.setName() + QLatin1Char('/') + row.title());
            view.selected = manager.selectedRow();
            view.note = manager.noteLabel()->text();
            for (QPushButton *button : manager.findChildren<QPushButton *>()) {
                if (button->isEnabled())
                    view.enabled.append(button->text());
            }
            views.append(view);
            if (presses.isEmpty())
                return int(TrainingSetManagerResponse::done);
            const ManagerPress press = presses.takeFirst();
            // Cleared first because the manager opens with a row selected; a press with -1 then
            // really has no selection.
            manager.table()->clearSelection();
            if (press.select >= 0)
                manager.table()->selectRow(press.select);
            return int(press.response);
        };
        // Counts the dialogs even when they are cancelled, so a test can tell a refusal before the
        // dialog from one after it.
        controller->runTrainingItemEdit = [this](TrainingItemEditDialog &dialog) {
            ++edits;
            return edit ? edit(dialog) : false;
        };
        controller->projectPrompts.confirm = [this](const ProjectPrompts::Confirmation &confirmation) {
            confirmations.append(confirmation);
            return confirmAnswer;
        };
        controller->projectPrompts.showError = [this](const QString &message, const QString &) {
            errors.append(message);
        };
        controller->openURLInDesktop = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
    }

    void cleanup()
    {
        // The controller goes first, while the checkout folder that its training setup points to
        // still exists.
        controller.reset();
        checkout.reset();
    }

    // ---- The table ----

    void columnTexts_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QString>("texts"); // set|title|instrument|split|status|aspects|midi|rights

        QTest::newRow("complete")
            << QByteArray(R"("training_set": "Set A", "title": "Etude", "instrument": "piano", "split": "validation",
                             "status": "accepted", "training_aspects": ["notes", "pedal"], "source_midi": "take.mid",
                             "rights_cleared": true)")
            << "Set A|Etude|Piano|Validation|Accepted|notes, pedal|Imported|Cleared";
        // Shows the fallback of each column. An absent status counts as Ready and an absent split
        // as Train, while rights count as cleared only when the record says so.
        QTest::newRow("nothing but the format") << QByteArray() << "Unsorted|Untitled|—|Train|Ready||Editor|Not cleared";
        // Each word is lowered before its first letter is raised, so "ELECTRIC guitar" becomes
        // "Electric Guitar"; underscores turn into spaces.
        QTest::newRow("words capitalised")
            << QByteArray(R"("instrument": "ELECTRIC guitar", "split": "TEST", "status": "needs_manual_review")")
            << "Unsorted|Untitled|Electric Guitar|Test|Needs Manual Review||Editor|Not cleared";
        // A value of the wrong type is treated as missing: the set 3 becomes Unsorted, and the
        // null title falls back to the id. The string "true" does not clear rights; that takes the
        // JSON value true.
        QTest::newRow("values of other types")
            << QByteArray(R"("training_set": 3, "title": null, "id": "item-7", "instrument": 1, "split": false,
                             "status": 2, "training_aspects": "notes", "source_midi": null, "rights_cleared": "true")")
            << "Unsorted|item-7|—|Train|Ready||Editor|Not cleared";
        // One number among the aspects blanks the whole column; the valid "notes" is not shown by
        // itself.
        QTest::newRow("aspects that are not all strings")
            << QByteArray(R"("training_set": "", "training_aspects": ["notes", 4])") << "|Untitled|—|Train|Ready||Editor|Not cleared";
    }

    void columnTexts()
    {
        QFETCH(QByteArray, members);
        QFETCH(QString, texts);
        const ScoreloomTrainingSetRow row{{}, item(members)};
        QCOMPARE(rowTexts(row), texts);
        // An identifier that no column has gives an empty text.
        QCOMPARE(ScoreloomTrainingSetTableModel::text(QStringLiteral("other"), row), QString());

        const ScoreloomTrainingSetTableModel model({row});
        QCOMPARE(model.rowCount(), 1);
        QStringList shown;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.index(0, column);
            // The tooltip repeats the cell text, so a value too long for its column can still be
            // read in full.
            QCOMPARE(model.data(cell, Qt::ToolTipRole), model.data(cell, Qt::DisplayRole));
            shown.append(model.data(cell).toString());
        }
        QCOMPARE(shown.join(QLatin1Char('|')), texts);
        // Row 1 lies past the single row, so index() returns an invalid index and data() has to
        // answer with an empty variant.
        QVERIFY(!model.data(model.index(1, 0)).isValid());
    }

    void rowsAreColouredByStatus_data()
    {
        QTest::addColumn<QByteArray>("members");
        QTest::addColumn<QColor>("colour"); // invalid: the normal label colour

        QTest::newRow("failed") << QByteArray(R"("status": "failed")") << DarkLook::systemRed();
        QTest::newRow("rejected") << QByteArray(R"("status": "rejected")") << DarkLook::systemOrange();
        QTest::newRow("ready") << QByteArray(R"("status": "ready")") << QColor();
        QTest::newRow("no status") << QByteArray() << QColor();
        QTest::newRow("another status") << QByteArray(R"("status": "accepted")") << QColor();
        // The status is matched exactly, so "FAILED" gets no colour even though the table would
        // print it like "failed".
        QTest::newRow("failed in another case") << QByteArray(R"("status": "FAILED")") << QColor();
    }

    void rowsAreColouredByStatus()
    {
        QFETCH(QByteArray, members);
        QFETCH(QColor, colour);
        const ScoreloomTrainingSetTableModel model({ScoreloomTrainingSetRow{{}, item(members)}});
        // Where the model gives no colour, the empty variant converts to an invalid QColor, which
        // equals the QColor() in the data.
        for (int column = 0; column < model.columnCount(); ++column)
            QCOMPARE(model.data(model.index(0, column), Qt::ForegroundRole).value<QColor>(), colour);
    }

    // ---- The manager ----

    void managerShowsTheLibrarySorted()
    {
        // The records are chosen so that plain string order would fail: it puts "Set 10" before
        // "Set 2" and "Take 10" before "take 9". The expected order compares numbers by value and
        // ignores case.
        putReady(QStringLiteral("b"), QStringLiteral("Set 10"));
        putReady(QStringLiteral("c"), QStringLiteral("Set 2"), {{"title", "Take 10"}});
        putReady(QStringLiteral("d"), QStringLiteral("Set 2"), {{"title", "take 9"}});
        // A record of another format lies in the same library and must not appear as a row.
        put(QStringLiteral("piano/x/annotation/metadata.json"), parsed(R"({"format": "Scoreloom Training Annotation"})"));
        runManager({});

        QCOMPARE(prompts, 1);
        QCOMPARE(views.size(), 1);
        QCOMPARE(views[0].rows, (QStringList{"Set 2/take 9", "Set 2/Take 10", "Set 10/b"}));
        QCOMPARE(views[0].selected, 0);
        QVERIFY(views[0].note.startsWith(QStringLiteral("Prepared, held-out, queued, accepted, and rejected")));
        // The five responses edit, queue, remove, reveal and done each have their button; an empty
        // library leaves two of them enabled.
        QCOMPARE(views[0].enabled.size(), 5);

        // trainingSetRows() returns a variant; std::get throws if it does not hold the rows, which
        // fails the test at this line.
        TrainingSetManagerDialog manager(std::get<QList<ScoreloomTrainingSetRow>>(controller->trainingSetRows()));
        QHeaderView *header = manager.table()->horizontalHeader();
        QStringList columns;
        // Leaves out the last column, Rights, whose title is checked on its own below and whose
        // width is not.
        for (int column = 0; column < header->count() - 1; ++column)
            columns.append(manager.model()->headerData(column, Qt::Horizontal).toString() + QLatin1Char(' ')
                           + QString::number(header->sectionSize(column)));
        QCOMPARE(columns, (QStringList{"Training Set 150", "Track 175", "Instrument 75", "Split 72", "Status 88",
                                       "Training Aspects 210", "MIDI 70"}));
        QCOMPARE(manager.model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Rights"));
        QCOMPARE(manager.table()->size(), QSize(930, 390));
        QCOMPARE(manager.table()->verticalHeader()->defaultSectionSize(), 26);
        QCOMPARE(manager.table()->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void anEmptyLibraryOffersOnlyDoneAndReveal()
    {
        // Nothing can be selected in an empty table, and Reveal works without a selection. The
        // manager then opens again under the same key entry, hence two views and one prompt.
        runManager({{TrainingSetManagerResponse::reveal, -1}});
        QCOMPARE(views.size(), 2); // opened again after Reveal
        for (const ManagerView &view : views) {
            QVERIFY(view.rows.isEmpty());
            QCOMPARE(view.selected, -1);
            QCOMPARE(view.note, QStringLiteral("No training items yet. Import matching audio and MIDI, edit them, then "
                                               "use File → Submit for Training."));
            QCOMPARE(view.enabled, (QStringList{"Reveal Library", "Done"}));
        }
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(root)});
        QCOMPARE(prompts, 1);
    }

    void theKeyIsAskedOncePerOpening()
    {
        const QString path = putReady(QStringLiteral("a"), QStringLiteral("Set"), {{"status", "draft"}});
        // The declined confirmation keeps the item in the library, so it is still there for the
        // presses that follow and for the file check.
        confirmAnswer = false;
        runManager({{TrainingSetManagerResponse::edit},
                    {TrainingSetManagerResponse::queue},
                    {TrainingSetManagerResponse::remove},
                    {TrainingSetManagerResponse::reveal}});
        // Four presses and the final Done make five openings for a single key prompt.
        QCOMPARE(views.size(), 5);
        QCOMPARE(prompts, 1);
        QCOMPARE(edits, 1);
        QCOMPARE(confirmations.size(), 1);
        QCOMPARE(confirmations[0].message, QStringLiteral("Remove a from Set?"));
        QCOMPARE(confirmations[0].confirmButton, QStringLiteral("Move Item to Trash"));
        QVERIFY(QFile::exists(path));

        runManager({});
        QCOMPARE(prompts, 2);

        controller->promptDeveloperKey = [this]() -> std::optional<QString> {
            ++prompts;
            return std::nullopt;
        };
        // The prompt is shown and counted, but without a key the views stay at the six from
        // before: five, and one from the second opening.
        runManager({});
        QCOMPARE(prompts, 3);
        QCOMPARE(views.size(), 6); // a cancelled key opens no manager
    }

    void aButtonWithoutSelectionAsksForOne()
    {
        putReady(QStringLiteral("a"), QStringLiteral("Set"));
        runManager({{TrainingSetManagerResponse::edit, -1}});
        QCOMPARE(status(), QStringLiteral("Select a training item first"));
        QCOMPARE(edits, 0);
        QCOMPARE(views.size(), 2);
        // The first row is selected again on reopening; the cleared selection does not carry over.
        QCOMPARE(views[1].selected, 0);
    }

    // ---- Editing ----

    void editRefusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("storedStatus");
        QTest::addColumn<QString>("setName");
        QTest::addColumn<QString>("title");
        // An index into the readiness pop-up: 0 is Draft, 1 is Ready.
        QTest::addColumn<int>("readiness");
        QTest::addColumn<bool>("rights");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<QString>("statusText");

        const QString wait = QStringLiteral("Wait for this item to finish before editing its training metadata");
        // An item the worker may be using is refused on its stored status, before any dialog
        // appears; the valid entries in the other columns therefore never matter.
        for (const char *busy : {"queued", "training", "evaluating"})
            QTest::newRow(busy) << busy << "S" << "T" << 1 << true << false << wait;
        const QString names = QStringLiteral("Training set and track names are required");
        // Names made of white space count as missing, because the text is trimmed before it is
        // checked.
        QTest::newRow("blank set") << "ready" << " \t " << "T" << 1 << true << true << names;
        QTest::newRow("blank title") << "ready" << "S" << "\n" << 1 << true << true << names;
        const QString rights = QStringLiteral("Ready items require ML training-rights clearance");
        QTest::newRow("ready without rights") << "ready" << "S" << "T" << 1 << false << true << rights;
        // The rule looks at the status the item is about to get, not the stored one, so a draft
        // cannot become Ready without rights either.
        QTest::newRow("draft made ready without rights") << "draft" << "S" << "T" << 1 << false << true << rights;
    }

    void editRefusalsWriteNothing()
    {
        QFETCH(QString, storedStatus);
        QFETCH(QString, setName);
        QFETCH(QString, title);
        QFETCH(int, readiness);
        QFETCH(bool, rights);
        QFETCH(bool, dialogShown);
        QFETCH(QString, statusText);
        const QString path = putReady(QStringLiteral("a"), QStringLiteral("Set"), {{"status", storedStatus}});
        // The bytes are compared, not the parsed values, so a rewrite that merely refreshed the
        // update time would fail as well.
        const QByteArray before = readBytes(path);
        // The lambda holds references to this function's locals. It runs inside runManager below,
        // while they still exist, and init drops it before the next test.
        edit = [&](TrainingItemEditDialog &dialog) {
            dialog.setField()->setText(setName);
            dialog.titleField()->setText(title);
            dialog.readinessPopUp()->setCurrentIndex(readiness);
            dialog.rightsBox()->setChecked(rights);
            return true;
        };
        runManager({{TrainingSetManagerResponse::edit}});
        QCOMPARE(edits, dialogShown ? 1 : 0);
        QCOMPARE(status(), statusText);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(views.size(), 2); // the manager stays open
    }

    void editWritesTheChosenValues_data()
    {
        QTest::addColumn<QByteArray>("stored");    // members besides format, audio and model
        QTest::addColumn<int>("readiness");        // -1: left as the dialog started
        // An index into the split pop-up, where 0 is Train and 1 is Validation.
        QTest::addColumn<int>("split");            // -1: left as the dialog started
        QTest::addColumn<bool>("rights");
        QTest::addColumn<QString>("writtenStatus");
        QTest::addColumn<QString>("writtenSplit");

        const QByteArray ready = R"("status": "ready", "split": "test", "rights_cleared": true)";
        QTest::newRow("ready item renamed") << ready << -1 << -1 << true << "ready" << "test";
        QTest::newRow("ready item made draft") << ready << 0 << 1 << false << "draft" << "validation";
        // Saved without rights, since clearance is demanded for Ready items and a draft stays a
        // draft.
        QTest::newRow("draft without rights") << QByteArray(R"("status": "draft")") << -1 << -1 << false << "draft"
                                              << "train";
        QTest::newRow("draft made ready") << QByteArray(R"("status": "draft")") << 1 << 0 << true << "ready" << "train";
        // The dialog shows these three verdicts as Ready. Leaving the pop-up alone must keep the
        // verdict, so renaming a failed item does not turn it back to Ready; choosing Draft does
        // replace it.
        for (const char *verdict : {"failed", "rejected", "accepted"}) {
            const QByteArray stored = QByteArray(R"("rights_cleared": true, "status": ")") + verdict + "\"";
            QTest::newRow(qPrintable(QStringLiteral("%1 item renamed").arg(verdict)))
                << stored << -1 << -1 << true << verdict << "train";
            QTest::newRow(qPrintable(QStringLiteral("%1 item made draft").arg(verdict)))
                << stored << 0 << -1 << true << "draft" << "train";
        }
        // The pop-up shows Ready here, yet the status written is still "failed", so the missing
        // rights do not block the edit.
        QTest::newRow("failed item, rights withdrawn, kept") << QByteArray(R"("status": "failed")") << -1 << -1
                                                             << false << "failed" << "train";
        QTest::newRow("no status") << QByteArray(R"("rights_cleared": true)") << -1 << -1 << true << "ready" << "train";
        // The pop-up has no entry for "holdout" and starts without a choice; saving it that way
        // writes "train".
        QTest::newRow("unknown split unchosen") << QByteArray(R"("status": "draft", "split": "holdout")") << -1 << -1
                                                << false << "draft" << "train";
    }

    void editWritesTheChosenValues()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, readiness);
        QFETCH(int, split);
        QFETCH(bool, rights);
        QFETCH(QString, writtenStatus);
        QFETCH(QString, writtenSplit);
        QJsonObject record = item(stored);
        record.insert(QStringLiteral("id"), QStringLiteral("a"));
        record.insert(QStringLiteral("audio"), QStringLiteral("audio.wav"));
        record.insert(QStringLiteral("model"), QStringLiteral("scoreloom-piano-v1.3.3"));
        record.insert(QStringLiteral("notes"), QStringLiteral("old"));
        const QString path = put(QStringLiteral("piano/m/a/metadata.json"), record);
        edit = [&](TrainingItemEditDialog &dialog) {
            // The three texts carry surrounding white space to show that it is trimmed before
            // saving: "  Set 3 \n" is written as "Set 3", and notes of nothing but spaces replace
            // "old" with an empty text.
            dialog.setField()->setText(QStringLiteral("  Set 3 \n"));
            dialog.titleField()->setText(QStringLiteral("\tEtude "));
            dialog.notesField()->setText(QStringLiteral("   "));
            // The index is set only when the row asks for it, because an untouched pop-up is a
            // case of its own: it keeps a stored verdict.
            if (readiness >= 0)
                dialog.readinessPopUp()->setCurrentIndex(readiness);
            if (split >= 0)
                dialog.splitPopUp()->setCurrentIndex(split);
            dialog.rightsBox()->setChecked(rights);
            return true;
        };
        runManager({{TrainingSetManagerResponse::edit}});

        QCOMPARE(status(), QStringLiteral("Updated Etude in Set 3"));
        const QJsonObject written = readObject(path);
        QCOMPARE(written["status"].toString(), writtenStatus);
        QCOMPARE(written["split"].toString(), writtenSplit);
        QCOMPARE(written["training_set"].toString(), QStringLiteral("Set 3"));
        QCOMPARE(written["title"].toString(), QStringLiteral("Etude"));
        // Comparing JSON values tells an empty string from a missing member; toString() would
        // return the same for both.
        QCOMPARE(written["notes"], QJsonValue(QString()));
        QCOMPARE(written["rights_cleared"], QJsonValue(rights));
        // The update time is in UTC with whole seconds, in the form 2024-01-31T09:05:00Z.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(written["training_updated_at"].toString())
                    .hasMatch());
        // The edit changes the stored record in place of building a new one, so members that the
        // dialog does not offer have to survive.
        for (const char *kept : {"format", "id", "audio", "model"})
            QCOMPARE(written[kept], record[kept]);
        QCOMPARE(views.size(), 2);
        // The reopened manager lists the new names, so its rows are made again after the edit.
        QCOMPARE(views[1].rows, QStringList{"Set 3/Etude"});
    }

    void theEditDialogStartsFromTheRecord()
    {
        const QJsonObject record = item(R"("training_set": "S", "title": "T", "split": "validation",
                                          "status": "failed", "notes": "n", "rights_cleared": true,
                                          "source_project": "/music/Etude.scrlom")");
        TrainingItemEditDialog dialog(ScoreloomTrainingSetRow{{}, record});
        QCOMPARE(dialog.setField()->text(), QStringLiteral("S"));
        QCOMPARE(dialog.titleField()->text(), QStringLiteral("T"));
        QCOMPARE(dialog.splitPopUp()->currentText(), QStringLiteral("Validation"));
        // The pop-up knows no "failed"; a status that is not a draft, such as this verdict,
        // appears as Ready.
        QCOMPARE(dialog.readinessPopUp()->currentText(), QStringLiteral("Ready"));
        QCOMPARE(dialog.notesField()->text(), QStringLiteral("n"));
        QVERIFY(dialog.rightsBox()->isChecked());
        QCOMPARE(dialog.sourceLabel()->text(), QStringLiteral("Source project: /music/Etude.scrlom"));

        TrainingItemEditDialog bare(ScoreloomTrainingSetRow{{}, item(R"("status": "draft", "split": "holdout")")});
        // An unknown split leaves the pop-up without a choice, so that it does not claim a value
        // the record never had.
        QCOMPARE(bare.splitPopUp()->currentIndex(), -1);
        QCOMPARE(bare.readinessPopUp()->currentText(), QStringLiteral("Draft"));
        QVERIFY(!bare.rightsBox()->isChecked());
        QCOMPARE(bare.sourceLabel()->text(), QStringLiteral("Source project: Not linked"));
    }

    void aCancelledEditWritesNothing()
    {
        const QString path = putReady(QStringLiteral("a"), QStringLiteral("Set"));
        const QByteArray before = readBytes(path);
        // A marker text: if it is still there at the end, the cancelled edit reported nothing.
        controller->status->setStringValue(QStringLiteral("earlier"));
        runManager({{TrainingSetManagerResponse::edit}});
        QCOMPARE(edits, 1);
        QCOMPARE(readBytes(path), before);
        QCOMPARE(status(), QStringLiteral("earlier"));
    }

    // ---- Removing ----

    void removalMovesTheItemFolderToTheTrash()
    {
        const QString path = putReady(QStringLiteral("item-1"), QStringLiteral("Set"), {{"status", "failed"}});
        putReady(QStringLiteral("item-2"), QStringLiteral("Set"));
        const QString folder = QFileInfo(path).absolutePath();
        // A second file in the folder shows that the whole item goes to the Trash, not just its
        // record.
        QVERIFY(writeBytes(folder + QStringLiteral("/audio.wav"), "audio"));
        runManager({{TrainingSetManagerResponse::remove, 0}});

        QCOMPARE(status(), QStringLiteral("Removed item-1 from Set · item moved to Trash"));
        QVERIFY(!QFileInfo::exists(folder));
        const QString trashed = trashFiles() + QStringLiteral("/item-1");
        QCOMPARE(readBytes(trashed + QStringLiteral("/audio.wav")), QByteArray("audio"));
        QCOMPARE(views.size(), 2);
        QCOMPARE(views[1].rows, QStringList{"Set/item-2"});
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/piano/scoreloom-piano-v1.3.3/item-2/metadata.json")));
    }

    void removalRefusesBusyItemsAndFoldersThatAreNotOneItem_data()
    {
        QTest::addColumn<QString>("record"); // the listed record the first row is
        QTest::addColumn<QString>("storedStatus");
        QTest::addColumn<QString>("statusText");

        const QString busy = QStringLiteral("An active training item cannot be removed");
        for (const char *status : {"queued", "training", "evaluating"})
            QTest::newRow(status) << "piano/m/a/metadata.json" << status << busy;
        const QString notOne = QStringLiteral("Only a training item's own folder can be moved to Trash");
        // An item lies three folders below the root: instrument, model, item. A record any higher
        // sits in a folder shared with others; moving the folder of "piano/m/metadata.json" would
        // take "piano/m/b" along.
        QTest::newRow("record at the library root") << "metadata.json" << "ready" << notOne;
        QTest::newRow("record at the instrument level") << "piano/metadata.json" << "ready" << notOne;
        QTest::newRow("record at the model level") << "piano/m/metadata.json" << "ready" << notOne;
    }

    void removalRefusesBusyItemsAndFoldersThatAreNotOneItem()
    {
        QFETCH(QString, record);
        QFETCH(QString, storedStatus);
        QFETCH(QString, statusText);
        // "A" sorts before "B": the record under test is the first row.
        put(record, item("\"training_set\": \"A\", \"status\": \"" + storedStatus.toUtf8() + "\""));
        // Lies below the folder of each misplaced record, so moving such a folder would make this
        // item vanish too.
        const QString other = put(QStringLiteral("piano/m/b/metadata.json"), item(R"("training_set": "B")"));
        // Other tests leave folders in the Trash, so the listing is compared with its earlier
        // state and not expected to be empty.
        const QStringList trashedBefore = QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        runManager({{TrainingSetManagerResponse::remove, 0}});

        QCOMPARE(status(), statusText);
        QVERIFY(QFileInfo::exists(root + QLatin1Char('/') + record));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(QDir(trashFiles()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), trashedBefore);
        QCOMPARE(views.size(), 2);
    }

    void aRecordNoLongerAnItemIsNotRemoved()
    {
        const QString path = putReady(QStringLiteral("a"), QStringLiteral("Set"));
        // The record changes while the confirmation is open. The refusal shows that the file is
        // read again after the answer, and that the row listed earlier is not relied on.
        controller->projectPrompts.confirm = [&](const ProjectPrompts::Confirmation &) {
            writeBytes(path, R"({"format": "Scoreloom Training Annotation"})");
            return true;
        };
        runManager({{TrainingSetManagerResponse::remove, 0}});
        QCOMPARE(status(), QStringLiteral("Only a training item's own folder can be moved to Trash"));
        QVERIFY(QFileInfo::exists(path));
    }

    // ---- Queueing ----

    void aSetQueuesItsQueueableItemsForTheWorker()
    {
        useCheckout(acceptingWorker);
        const QString first = putReady(QStringLiteral("a1"), QStringLiteral("Set A"));
        const QString second = putReady(QStringLiteral("a2"), QStringLiteral("Set A"));
        const QString draft = putReady(QStringLiteral("a3"), QStringLiteral("Set A"), {{"status", "draft"}});
        // Each of these differs from a queueable item of the set in one respect: rights, split,
        // model, the case of the set name, or the set itself. A wrongly queued one would come back
        // as "accepted".
        const QList<QString> kept{
            putReady(QStringLiteral("a4"), QStringLiteral("Set A"), {{"rights_cleared", false}}),
            putReady(QStringLiteral("a5"), QStringLiteral("Set A"), {{"split", "validation"}}),
            putReady(QStringLiteral("a6"), QStringLiteral("Set A"), {{"model", "scoreloom-guitar-v1"}}),
            putReady(QStringLiteral("a7"), QStringLiteral("set a")),
            putReady(QStringLiteral("b1"), QStringLiteral("Set B")),
        };
        // A copy of a1 without a status. The table would show it as Ready, but queueing wants the
        // status written in the record, so the item stays as it is.
        QJsonObject noStatus = readObject(first);
        noStatus.remove(QStringLiteral("status"));
        noStatus.insert(QStringLiteral("id"), QStringLiteral("a8"));
        const QString unstated = put(QStringLiteral("piano/scoreloom-piano-v1.3.3/a8/metadata.json"), noStatus);
        runManager({{TrainingSetManagerResponse::queue, 0}});

        // The queue press selects row 0, and the set of that row decides what is queued; this
        // makes sure that it is "Set A".
        QCOMPARE(views[0].rows.first(), QStringLiteral("Set A/a1"));
        QCOMPARE(status(), QStringLiteral("Local training started for Piano model"));
        waitForWorkerEnd();
        QCOMPARE(status(), QStringLiteral("Piano model training accepted and installed"));
        // The worker's own list of what it found queued, one "id time" line for each item. It
        // proves what the records said while the worker ran, which their final status no longer
        // shows.
        const QStringList seen = QString::fromUtf8(readBytes(root + QStringLiteral("/seen"))).split(QLatin1Char('\n'));
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].startsWith(QStringLiteral("a1 ")));
        QVERIFY(seen[1].startsWith(QStringLiteral("a2 ")));
        // Skipping three characters, as in "a1 ", leaves the queue time.
        QCOMPARE(seen[0].mid(3), seen[1].mid(3)); // one queue time for the set
        QCOMPARE(recordedStatus(first), QStringLiteral("accepted"));
        QCOMPARE(recordedStatus(second), QStringLiteral("accepted"));
        QCOMPARE(recordedStatus(draft), QStringLiteral("draft"));
        for (const QString &path : kept)
            QCOMPARE(recordedStatus(path), QStringLiteral("ready"));
        QVERIFY(!readObject(unstated).contains(QStringLiteral("status")));
        QVERIFY(QFileInfo::exists(root + QStringLiteral("/local-training-worker.log")));
    }

    void aSetWithNothingQueueableSaysSo()
    {
        const QString draft = putReady(QStringLiteral("a"), QStringLiteral("Set A"), {{"status", "draft"}});
        const QByteArray before = readBytes(draft);
        // The set's one item is a draft, so there is nothing to start; the message names the set,
        // the record keeps its bytes and the manager opens again.
        runManager({{TrainingSetManagerResponse::queue, 0}});
        QCOMPARE(status(), QStringLiteral("Set A has no rights-cleared Ready items in the Train split"));
        QCOMPARE(readBytes(draft), before);
        QCOMPARE(views.size(), 2);
    }

    void withoutAWorkerNothingStaysQueued()
    {
        const QString path = putReady(QStringLiteral("a"), QStringLiteral("Set A"));
        runManager({{TrainingSetManagerResponse::queue, 0}});
        QCOMPARE(status(), QStringLiteral("Training not queued · local worker is unavailable in this build"));
        // The item met all conditions for queueing. Left as "queued" it would count as busy, and
        // could be neither edited nor removed.
        QCOMPARE(recordedStatus(path), QStringLiteral("ready"));
        QCOMPARE(views.size(), 2);
    }

    void aRecordThatCannotBeQueuedEndsTheManager()
    {
        useCheckout(acceptingWorker);
        const QString first = putReady(QStringLiteral("a1"), QStringLiteral("Set A"));
        const QString second = putReady(QStringLiteral("a2"), QStringLiteral("Set A"));
        // Replaces the hook from init to get at the moment between listing and queueing. The empty
        // view it adds serves only to count the openings.
        controller->runTrainingSetManager = [&](TrainingSetManagerDialog &) {
            views.append(ManagerView{});
            QFile::remove(second); // gone between the listing and the button
            return int(TrainingSetManagerResponse::queue);
        };
        controller->manageTrainingSets();
        // Just the start is compared, as the rest of the text describes the error itself.
        QVERIFY2(status().startsWith(QStringLiteral("Could not manage training sets · ")), qPrintable(status()));
        QCOMPARE(errors.size(), 1);
        // A single view shows that this error closes the manager, unlike the refusals, which open
        // it again.
        QCOMPARE(views.size(), 1);
        QCOMPARE(recordedStatus(first), QStringLiteral("ready")); // put back as it was
        QVERIFY(!controller->localTrainingWorker->isRunning());
    }

    void theLibraryQueueTakesEveryQueueablePianoItem()
    {
        useCheckout(acceptingWorker);
        putReady(QStringLiteral("a1"), QStringLiteral("Set A"));
        putReady(QStringLiteral("b1"), QStringLiteral("Set B"));
        const QString uncleared = putReady(QStringLiteral("c1"), QStringLiteral("Set C"), {{"rights_cleared", false}});
        // A copy of the uncleared record with rights granted, so its format is the one thing that
        // keeps it out of the queue.
        QJsonObject foreign = readObject(uncleared);
        foreign.insert(QStringLiteral("format"), QStringLiteral("Scoreloom Training Annotation"));
        foreign.insert(QStringLiteral("rights_cleared"), true);
        const QString annotation = put(QStringLiteral("piano/other/metadata.json"), foreign);
        // Queues across all sets without the manager: a1 and b1 come from different sets and reach
        // the worker in the same run.
        controller->trainReadyItemsLocally();
        QCOMPARE(prompts, 1);
        QCOMPARE(status(), QStringLiteral("Local training started for Piano model"));
        waitForWorkerEnd();
        const QStringList seen = QString::fromUtf8(readBytes(root + QStringLiteral("/seen"))).split(QLatin1Char('\n'));
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0].startsWith(QStringLiteral("a1 ")));
        QVERIFY(seen[1].startsWith(QStringLiteral("b1 ")));
        QCOMPARE(recordedStatus(uncleared), QStringLiteral("ready"));
        QCOMPARE(recordedStatus(annotation), QStringLiteral("ready"));
    }

    void theLibraryQueueWithNothingQueueableSaysSo()
    {
        // The item is ready and cleared but belongs to the test split, so it does not count as
        // ready for training.
        putReady(QStringLiteral("a"), QStringLiteral("Set A"), {{"split", "test"}});
        controller->trainReadyItemsLocally();
        QCOMPARE(status(), QStringLiteral("No ready piano training items"));

        controller->status->setStringValue(QStringLiteral("earlier"));
        controller->promptDeveloperKey = []() -> std::optional<QString> { return std::nullopt; };
        // This item could be queued, so the unchanged status below is due to the cancelled key and
        // not to an empty queue.
        putReady(QStringLiteral("b"), QStringLiteral("Set A"));
        controller->trainReadyItemsLocally();
        QCOMPARE(status(), QStringLiteral("earlier"));
    }

    void theMonitorIsOpenedBehindTheKey()
    {
        controller->openTrainingMonitor();
        QCOMPARE(prompts, 1);
        // The key is asked for first; the message that the monitor is unavailable comes only after
        // it.
        QCOMPARE(status(), QStringLiteral("Local training monitor is unavailable in this build"));

        controller->status->setStringValue(QStringLiteral("earlier"));
        controller->promptDeveloperKey = []() -> std::optional<QString> { return std::nullopt; };
        controller->openTrainingMonitor();
        QCOMPARE(status(), QStringLiteral("earlier"));
    }

    void aSubmissionTrainedAtOnceStaysReadyWithoutAWorker()
    {
        QTemporaryDir media;
        TrainingItemState state;
        state.audioPath = media.filePath(QStringLiteral("take.wav"));
        QVERIFY(writeBytes(state.audioPath, "audio"));
        TrainingItemChoices choices;
        choices.target = pianoTrainingTarget();
        choices.trainingSet = QStringLiteral("Set A");
        choices.itemTitle = QStringLiteral("take");
        choices.split = QStringLiteral("train");
        choices.rightsCleared = true;
        choices.trainNow = true;
        // Submits directly, without the manager or a dialog. The item is saved first and queued
        // second, so the missing worker costs the training start but not the submission.
        controller->createTrainingSubmission(state, choices);

        QCOMPARE(status(), QStringLiteral("Training not queued · local worker is unavailable in this build"));
        const auto rows = std::get<QList<ScoreloomTrainingSetRow>>(controller->trainingSetRows());
        // The list is read back through the controller: exactly one item exists, and it can be
        // queued later because its status is "ready".
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().metadata["status"].toString(), QStringLiteral("ready"));
    }
};

QTEST_MAIN(TrainingSetsTest)
#include "tst_trainingsets.moc"
