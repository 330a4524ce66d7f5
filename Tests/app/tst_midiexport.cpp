// The MIDI export as the user runs it: options, file name, the file written
// (read back by mido), the outcome's texts, the drag-out, sharing and revealing.
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/FileDropTarget.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "../model/MidoReadback.h"
#include "app/ToolButton.h"
#include "model/AnalysisSnapshot.h"
#include "model/EditDocument.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>

// Lets MIDIExportOptions serve as a QTest column type, which addColumn and QFETCH below depend on.
// The macro has to stand at global scope, so it cannot move into the namespace that follows.
Q_DECLARE_METATYPE(MIDIExportOptions)

namespace {

// The id is built from the pitch, so note(0.5, 1.5, 60, 80) becomes "N60". Two notes of equal
// pitch in one list would share an id.
MIDINotePreview note(double start, double end, int pitch, int velocity, QList<PitchBendPoint> bends = {})
{
    return {QStringLiteral("N%1").arg(pitch), start, end, pitch, velocity, QStringLiteral("edited"), bends};
}

// The export range is 1 s to 6 s of ten seconds at 120 BPM.
// Two notes outside the range; one cut at each end; a bent one inside.
const QList<MIDINotePreview> transcription{
    note(0.2, 1.0, 41, 50), note(0.5, 1.5, 60, 80), note(1.26, 1.74, 64, 100, {{0, 0}, {0.5, 1.0}}),
    note(2.13, 2.6, 67, 90), note(5.5, 7.0, 72, 110), note(6.0, 6.5, 40, 70)};
// Against the range of 1 s to 6 s these test three cases: a press at 0.5 s that is still held when
// the range begins, a release inside it, and a press exactly on its end.
const QList<PedalEvent> pedal{{QStringLiteral("a"), 0.5, 127}, {QStringLiteral("b"), 3.0, 0}, {QStringLiteral("c"), 6.0, 127}};

} // namespace

// The dialogs, the drag and the desktop are reached through function members of the controller.
// init() replaces most of them with lambdas that answer from the fields below and record what they
// were asked, so a test sets the answers, calls the controller and then reads the records.
class MIDIExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // Each test gets its own folder; assigning a new one in init() deletes the old one with its
    // files.
    std::unique_ptr<QTemporaryDir> dir;
    // What the options prompt returns. An empty optional stands for a cancelled dialog.
    std::optional<MIDIExportOptions> answer;
    // The values the export last passed to the options prompt, empty as long as it has not asked.
    std::optional<MIDIExportOptions> offered;
    // What the file dialog returns. An empty string stands for a cancelled dialog.
    QString chosen;
    QStringList replaceQuestions;
    bool replaceAnswer = false;
    QStringList alerts;
    QList<QUrl> opened;

    QString path(const char *name) const { return dir->filePath(QString::fromLatin1(name)); }
    QString statusText() const { return controller->status->stringValue(); }

    // The bytes reach the disk when the QFile closes at the end of the scope, so the file is
    // complete before the export looks at it.
    void writeFile(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // A file that cannot be opened reads as empty, so a missing target never compares equal to the
    // text a test wrote into it.
    QByteArray contents(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        // Redirects the QStandardPaths locations to test folders, so the user's own data stays out
        // of the run.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        // Has to come before the controller is built: the tempo saved by one test would otherwise
        // be there for the next, and optionsOfferedAndKept() expects the defaults on its first
        // export.
        QSettings().clear();
        dir = std::make_unique<QTemporaryDir>();
        controller = std::make_unique<SCORELOOMAppDelegate>();
        controller->applicationDidFinishLaunching();
        // No take.wav is written to the folder; these tests need just its URL, as the source the
        // export asks for.
        controller->sourceURL = QUrl::fromLocalFile(path("take.wav"));
        controller->waveform->setSnapshot(steadyAnalysis(10, 3));
        // The expected times in the tests count from this start, so the note at 1.26 s is expected
        // at 0.26 s and the range is 5 s long.
        controller->waveform->setTrimStart(1.0);
        controller->waveform->setTrimEnd(6.0);
        controller->document().setNotes(transcription);
        controller->document().setPedalEvents(pedal);
        // Variable tempo, no quantization (grid 0) and full strength. Tests that need other
        // options assign them before they export.
        answer = MIDIExportOptions{true, QStringLiteral("120"), 0, 100};
        offered.reset();
        chosen = path("take.mid");
        replaceQuestions.clear();
        alerts.clear();
        opened.clear();
        // The lambda reads answer when it is called, so a test can change it between two exports
        // without installing the hook again.
        controller->promptMIDIExportOptions = [this](const MIDIExportOptions &initial) {
            offered = initial;
            return answer;
        };
        // The proposed path is ignored; the test decides the name through chosen.
        controller->chooseMIDIExportPath = [this](const QString &) { return chosen; };
        controller->confirmMIDIReplace = [this](const QString &file) {
            replaceQuestions.append(file);
            return replaceAnswer;
        };
        controller->showMIDIExportAlert = [this](const QString &message, const QString &text, bool) {
            alerts.append(message + QStringLiteral(" | ") + text);
        };
        controller->openURLInDesktop = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
    }

    // Destroys the controller while its folder still exists, as the next init() replaces the
    // folder first.
    void cleanup() { controller.reset(); }

    // The third option counts grid steps per beat: at 120 BPM a beat lasts 0.5 s, so 2 gives 0.25
    // s and 8 gives 0.0625 s. 0 leaves the timing alone and -1 picks a grid automatically. Tempos
    // are microseconds per beat, so 90 BPM is 60,000,000 / 90, rounded to 666667.
    void exportsWhatTheOptionsSay_data()
    {
        QTest::addColumn<MIDIExportOptions>("options");
        QTest::addColumn<bool>("drums");
        QTest::addColumn<int>("tempoEvents");
        QTest::addColumn<int>("tempo");
        // Negative values are markers for the checks, not distances: -0.25 means a half-strength
        // pull towards a 0.25 s grid, and -1 means the automatic grid.
        QTest::addColumn<double>("grid"); // seconds between grid points; 0: as played

        // The "90" must have no effect while the tempo is variable: the expected 500000 is the 120
        // BPM of the beat map.
        QTest::newRow("variable, as played") << MIDIExportOptions{true, "90", 0, 100} << false << 11 << 500000 << 0.0;
        QTest::newRow("steady 90, as played") << MIDIExportOptions{false, "90", 0, 100} << false << 1 << 666667 << 0.0;
        QTest::newRow("variable, 1/4") << MIDIExportOptions{true, "90", 1, 100} << false << 11 << 500000 << 0.5;
        QTest::newRow("variable, 1/8") << MIDIExportOptions{true, "90", 2, 100} << false << 11 << 500000 << 0.25;
        QTest::newRow("variable, 1/8 triplets")
            << MIDIExportOptions{true, "90", 3, 100} << false << 11 << 500000 << 0.5 / 3;
        QTest::newRow("variable, 1/16") << MIDIExportOptions{true, "90", 4, 100} << false << 11 << 500000 << 0.125;
        QTest::newRow("variable, 1/32") << MIDIExportOptions{true, "90", 8, 100} << false << 11 << 500000 << 0.0625;
        // Starts 0.26 and 1.13 s off the 0.25 s grid by 0.01 and 0.12: a half-strength pull halves that.
        QTest::newRow("variable, 1/8 at 50%") << MIDIExportOptions{true, "90", 2, 50} << false << 11 << 500000 << -0.25;
        // At 60 BPM a beat lasts a full second, so the 0.125 s steps checked for this row are
        // eighths of a beat, or 1/32 notes.
        QTest::newRow("steady 60, automatic") << MIDIExportOptions{false, "60", -1, 100} << false << 1 << 1000000 << -1.0;
    }

    void exportsWhatTheOptionsSay()
    {
        QFETCH(MIDIExportOptions, options);
        QFETCH(int, tempoEvents);
        QFETCH(int, tempo);
        QFETCH(double, grid);
        answer = options;
        // Copies the beat map, changes the numerator and sets it back, which keeps the beats as
        // they are. The 3 must then turn up in the time signature of the file.
        controller->document().setBeatMap([&] {
            BeatMapState map = controller->document().beatMap();
            map.meterNumerator = 3;
            return map;
        }());
        controller->exportMIDI();

        // Four of the six notes count. The one ending at 1.0 s and the one starting at 6.0 s
        // merely touch the range and are left out.
        QCOMPARE(statusText(), QStringLiteral("Exported current edits · 4 notes · take.mid"));
        QCOMPARE(controller->exportedMIDIURL, QUrl::fromLocalFile(path("take.mid")));
        QVERIFY(!controller->dragMIDIButton->isHidden());
        QVERIFY(controller->dragMIDIButton->isReadyPulseRunning());
        // The pattern appends ".00" to the typed text, so "90" is expected as "90.00". A row with
        // a fractional tempo would need another pattern.
        const QString tempoText = options.variableTempo ? QStringLiteral("Variable tempo from edited beat map")
                                                        : QStringLiteral("Steady tempo at %1.00 BPM").arg(options.steadyBPMText);
        // Comparing the whole list also proves that the export showed a single alert.
        QCOMPARE(alerts, QStringList{QStringLiteral("MIDI Export Complete | ") + tempoText
                                     + QStringLiteral("\nSaved 4 edited notes to:\n") + path("take.mid")});

        // The file is read by mido rather than by the code that wrote it, so a mistake shared by
        // writer and reader cannot hide. The QVERIFY has to precede the first read-> because the
        // summary may be empty.
        const std::optional<QJsonObject> read = midoSummary(path("take.mid"));
        QVERIFY(read);
        const QJsonArray tempos = read->value("tempos").toArray();
        // The sum comes to tempoEvents itself: 11 gives 1 + 10 and 1 gives 1 + 0.
        QCOMPARE(tempos.size(), 1 + (tempoEvents > 1 ? tempoEvents - 1 : 0));
        // The beats are evenly spaced, so the variable rows must repeat one tempo in all their
        // events.
        for (const QJsonValue &value : tempos)
            QCOMPARE(value.toArray()[1].toInt(), tempo);
        QCOMPARE(read->value("time_signatures").toArray()[0].toArray()[1].toInt(), 3);
        QCOMPARE(read->value("time_signatures").toArray()[0].toArray()[2].toInt(), 4);
        QCOMPARE(read->value("pitchwheels").toInt() > 0, true);
        // The pedal carried in at 0, released at 2 s, pressed at the range end, on both channels used.
        const auto tick = [tempo](double seconds) { return qRound(seconds * 480e6 / tempo); };
        // With 480 ticks per beat, the release 2 s into the range falls on tick 1920 at 120 BPM,
        // 1440 at 90 and 960 at 60. The expected times are the same in the quantized rows, so the
        // pedal must not be pulled to the grid with the notes.
        QCOMPARE(read->value("pedal").toArray(),
                 (QJsonArray{QJsonArray{0, 0, 127}, QJsonArray{0, 1, 127}, QJsonArray{tick(2), 0, 0},
                             QJsonArray{tick(2), 1, 0}, QJsonArray{tick(5), 0, 127}, QJsonArray{tick(5), 1, 127}}));

        const QJsonArray notes = read->value("notes").toArray(); // channel, pitch, velocity, on, off, on s, off s
        QCOMPARE(notes.size(), 4);
        const QList<int> pitches{60, 64, 67, 72};
        const QList<int> velocities{80, 100, 90, 110};
        // Start times minus the range start of 1 s. The first note began at 0.5 s and is cut, so
        // it starts at 0 and not at -0.5.
        const QList<double> starts{0, 0.26, 1.13, 4.5};
        for (int i = 0; i < 4; ++i) {
            const QJsonArray got = notes[i].toArray();
            QCOMPARE(got[1].toInt(), pitches[i]);
            QCOMPARE(got[2].toInt(), velocities[i]);
            const double start = got[5].toDouble();
            // Times in the file are whole ticks, about 1.04 ms long at 120 BPM and 1.39 ms at 90,
            // so the 2 ms tolerance leaves room for rounding.
            if (grid == 0) {
                QVERIFY2(std::abs(start - starts[i]) < 0.002, qPrintable(QString::number(start)));
            } else if (grid > 0) {
                // Checks that the start is on some grid point: 0.26 s pulled to 0.25 s is one step
                // of 0.25. The tolerance is a hundredth of a step, so it shrinks with the grid.
                const double steps = start / grid;
                QVERIFY2(std::abs(steps - std::round(steps)) < 0.01, qPrintable(QString::number(start)));
            } else if (grid == -0.25) {
                // For 1.13 s the nearest grid point is 1.25 s, so half strength must give 1.19 s;
                // 0.26 s goes to 0.255 s, and 4.5 s is on the grid already and stays.
                const double target = std::round(starts[i] / 0.25) * 0.25;
                QVERIFY2(std::abs(start - (starts[i] + target) / 2) < 0.002, qPrintable(QString::number(start)));
            }
        }
        // The automatic grid sees starts too scattered for eighths or sixteenths at 60 BPM steady.
        if (grid == -1.0) {
            // The controller keeps the choice "automatic", not the grid that was found for this
            // export.
            QCOMPARE(controller->quantizeGrid, std::optional<int>(-1));
            for (int i = 0; i < 4; ++i) {
                // 1.13 s, for example, belongs on 1.125 s, which is nine steps.
                const double steps = notes[i].toArray()[5].toDouble() / 0.125;
                QVERIFY(std::abs(steps - std::round(steps)) < 0.01);
            }
        }
    }

    void optionsOfferedAndKept()
    {
        // Shows that launching the controller in init() has not opened the options prompt by
        // itself.
        QCOMPARE(offered, std::nullopt);
        auto *eighths = new QAction(QStringLiteral("1/8 Notes"), controller.get());
        // The action's data carries the grid, in the same numbers as the export options; the
        // strength action carries its percentage. The actions are children of the controller and
        // are deleted with it.
        eighths->setData(2);
        auto *none = new QAction(QStringLiteral("Preserve Original Timing"), controller.get());
        none->setData(0);
        auto *half = new QAction(QStringLiteral("50%"), controller.get());
        half->setData(50);
        // Puts the test's own actions in place of the menu items, so their check marks can be
        // followed through the exports.
        controller->quantizationMenuItems = {eighths, none};
        controller->strengthMenuItems = {half};

        // "abc" is no number. The export still goes through, and the tempo saved is the estimated
        // 120 that the prompt had offered.
        answer = MIDIExportOptions{false, QStringLiteral("abc"), 2, 50};
        controller->exportMIDI();
        // The estimate from every beat, not those of the range: 120.
        QCOMPARE(offered, (MIDIExportOptions{true, QStringLiteral("120.00"), -1, 100}));
        QCOMPARE(controller->quantizeGrid, std::optional<int>(2));
        // Options hold the strength in percent, the controller as a fraction: 50 becomes 0.5.
        QCOMPARE(controller->quantizeStrength, 0.5);
        QVERIFY(eighths->isChecked() && !none->isChecked() && half->isChecked());
        QCOMPARE(QSettings().value("exportSteadyBPM").toDouble(), 120.0);

        // A tempo of 1000 is saved as 400, the upper limit, and it is saved even though this
        // export uses the variable tempo.
        answer = MIDIExportOptions{true, QStringLiteral("1000"), 0, 100};
        controller->exportMIDI();
        // The prompt now starts from the previous answer: steady tempo, grid 2 and 50%.
        QCOMPARE(offered, (MIDIExportOptions{false, QStringLiteral("120.00"), 2, 50}));
        QCOMPARE(QSettings().value("exportSteadyBPM").toDouble(), 400.0);
        // Grid 0 is kept as an empty optional, which is what "Preserve Original Timing" being
        // checked stands for.
        QCOMPARE(controller->quantizeGrid, std::nullopt);
        QVERIFY(!eighths->isChecked() && none->isChecked() && !half->isChecked());

        // Cancelling either dialog changes nothing.
        answer = MIDIExportOptions{false, QStringLiteral("5"), 4, 25};
        // Here the options are accepted and the file dialog is cancelled, so tempo, grid and
        // strength must not be stored before a path is known.
        chosen.clear();
        controller->exportMIDI();
        // Now the options prompt itself is cancelled.
        answer.reset();
        controller->exportMIDI();
        QCOMPARE(controller->quantizeGrid, std::nullopt);
        QCOMPARE(QSettings().value("exportSteadyBPM").toDouble(), 400.0);
        QVERIFY(none->isChecked());

        // The menu handlers take the action that was triggered, and the text of that action
        // appears in the status.
        controller->setQuantizeStrength(half);
        QCOMPARE(statusText(), QStringLiteral("Quantization strength set to 50%"));
        controller->setQuantizeModeFromMenu(eighths);
        QCOMPARE(statusText(), QStringLiteral("Quantization set to 1/8 Notes"));
        QCOMPARE(controller->quantizeGrid, std::optional<int>(2));
    }

    // The extension is put right after the file dialog, which asked only
    // about the name it was given.
    void neverReplacesAFileTheDialogDidNotConfirm_data()
    {
        // "written" is the name the export must use and "asks" tells whether it differs from the
        // name given to the dialog. ".midi" is replaced and a missing extension is added, while
        // ".MID" already counts as a MIDI extension and needs no second question.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("asks");
        QTest::newRow("other extension") << "take.midi" << "take.mid" << true;
        QTest::newRow("no extension") << "take" << "take.mid" << true;
        QTest::newRow("upper case kept") << "Take.MID" << "Take.MID" << false;
    }

    void neverReplacesAFileTheDialogDidNotConfirm()
    {
        QFETCH(QString, name);
        QFETCH(QString, written);
        QFETCH(bool, asks);
        chosen = dir->filePath(name);
        const QString target = dir->filePath(written);
        // The target exists before the export, with contents that show whether it was touched.
        writeFile(target, "keep me");

        replaceAnswer = false;
        controller->exportMIDI();
        QCOMPARE(replaceQuestions, asks ? QStringList{target} : QStringList{});
        // One comparison covers both cases: after a refused replacement the old text must still be
        // there, and where no question was due it must be gone.
        QCOMPARE(contents(target) == "keep me", asks);
        QCOMPARE(controller->exportedMIDIURL.isEmpty(), asks);

        replaceAnswer = true;
        controller->exportMIDI();
        // "MThd" is the tag at the start of the header of a standard MIDI file.
        QVERIFY(contents(target).startsWith("MThd"));
        QCOMPARE(controller->exportedMIDIURL, QUrl::fromLocalFile(target));
    }

    void refusedExportsWriteNothing_data()
    {
        // "refusal" selects the broken condition in the test, and "text" is the beginning of the
        // expected status. The folder row stops after the colon because the reason that follows
        // comes from the system.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing transcribed") << "no snapshot" << "Load audio before exporting MIDI";
        QTest::newRow("no source") << "no source" << "Load audio before exporting MIDI";
        QTest::newRow("a time that is not a number")
            << "nan" << "MIDI export failed: Invalid MIDI note or pitch-bend curve.";
        QTest::newRow("bends in a drum export") << "drums" << "MIDI export failed: Pitch bends require melodic MIDI export.";
        QTest::newRow("a folder that cannot be written") << "folder" << "MIDI export failed: Could not write take.mid: ";
    }

    void refusedExportsWriteNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, text);
        if (refusal == "no snapshot")
            controller->waveform->setSnapshot(std::nullopt);
        if (refusal == "no source")
            controller->sourceURL.clear();
        // A quiet NaN compares false with everything, so a plain range test could let it through
        // or drop the note without a word; the export has to report it.
        if (refusal == "nan")
            controller->document().setNotes({note(std::numeric_limits<double>::quiet_NaN(), 2, 60, 90)});
        // The transcription from init() contains a bent note, which a drum export must refuse
        // rather than flatten.
        if (refusal == "drums")
            controller->selectedSourceProfileValue = SourceProfile::Kind::drums;
        // The folder "missing" is never created, so opening the file for writing fails.
        if (refusal == "folder")
            chosen = path("missing/take.mid");
        controller->exportMIDI();
        QVERIFY2(statusText().startsWith(text), qPrintable(statusText()));
        QVERIFY(!QFile::exists(chosen));
        QVERIFY(controller->exportedMIDIURL.isEmpty());
        QVERIFY(controller->dragMIDIButton->isHidden());
        // Missing audio is reported in the status; a failed export must also raise exactly one
        // alert. The size test comes first, so alerts[0] is not read from an empty list.
        if (text.startsWith(QStringLiteral("MIDI export failed")))
            QVERIFY(alerts.size() == 1 && alerts[0].startsWith(QStringLiteral("MIDI Export Failed | ")));
    }

    void dragCarriesTheFileToADropTarget()
    {
        controller->showDragMIDIHint();
        // Nothing is exported yet and runMIDIFileDrag is not replaced, so this call has to stop
        // before it starts a drag.
        controller->beginMIDIFileDrag(controller->dragMIDIButton);
        QCOMPARE(statusText(), QStringLiteral("Export a MIDI file before dragging it into a DAW"));

        controller->exportMIDI();
        controller->showDragMIDIHint();
        QCOMPARE(statusText(), QStringLiteral("Drag this file tile into your DAW · take.mid"));

        // The drop target that opens files in this application accepts it as any other would.
        FileDropTarget<QWidget> target;
        // The events below are aimed at (50, 50), which has to lie inside the target.
        target.resize(100, 100);
        QList<QUrl> dropped;
        target.onFile = [&dropped](const QUrl &file) { dropped.append(file); };
        QSize tile;
        // Takes the place of running the drag, which would wait for a real mouse. The events are
        // sent from inside the hook, where the drag and its mime data are alive, and enter comes
        // before drop as in a real drag.
        controller->runMIDIFileDrag = [&](QDrag &drag) {
            // The size in device-independent pixels stays 60 by 70 on screens with a higher pixel
            // ratio too.
            tile = drag.pixmap().deviceIndependentSize().toSize();
            QDragEnterEvent enter(QPoint(50, 50), ToolButton::draggingSourceOperation, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(50, 50), ToolButton::draggingSourceOperation, drag.mimeData(), Qt::LeftButton, {});
            QApplication::sendEvent(&target, &drop);
            QVERIFY(drop.isAccepted());
            // A copy leaves the exported file in place; with a move the receiver could take it
            // away.
            QCOMPARE(drop.dropAction(), Qt::CopyAction);
        };
        controller->beginMIDIFileDrag(controller->dragMIDIButton);
        QCOMPARE(dropped, QList<QUrl>{QUrl::fromLocalFile(path("take.mid"))});
        QCOMPARE(tile, QSize(60, 70));
        QCOMPARE(statusText(), QStringLiteral("Dragging take.mid"));
        // The pulse invites the user to drag, so it ends once a drag has been made.
        QVERIFY(!controller->dragMIDIButton->isReadyPulseRunning());
    }

    void shareAndRevealOpenTheFolder()
    {
        controller->shareLastMIDI();
        QCOMPARE(statusText(), QStringLiteral("Export a MIDI file before sharing"));
        controller->revealLastMIDI();
        QCOMPARE(statusText(), QStringLiteral("Export a MIDI file before revealing it in Finder"));
        QVERIFY(opened.isEmpty());

        controller->exportMIDI();
        controller->shareLastMIDI();
        controller->revealLastMIDI();
        // Both commands open the folder that holds the file, not the file itself.
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(dir->path()), QUrl::fromLocalFile(dir->path())}));

        // The file vanishes behind the controller's back, so both commands must look at the disk
        // each time they are called.
        QFile::remove(path("take.mid"));
        controller->shareLastMIDI();
        QCOMPARE(statusText(), QStringLiteral("Export a MIDI file before sharing"));
        controller->revealLastMIDI();
        QCOMPARE(statusText(), QStringLiteral("Export a MIDI file before revealing it in Finder"));
        QCOMPARE(opened.size(), 2);
        // The URL outlives the file, so a URL that is set does not prove that the file is still
        // there.
        QCOMPARE(controller->exportedMIDIURL, QUrl::fromLocalFile(path("take.mid")));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
QTEST_MAIN(MIDIExportTest)
#include "tst_midiexport.moc"
