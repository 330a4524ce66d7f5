/*
 * Drives a launched controller through beat, meter and note edits and checks what undo and redo
 * restore. A beat edit goes through the waveform, which hands a before and after state to its
 * onEdit hook; a note edit is registered with its two note lists. The checks then read the
 * document, the waveform, the piano roll, the labels and the window's modified mark, so a restore
 * that reached just one of them would fail. The later tests cover when history must go, when it
 * must stay, how an edit affects a clip under review, and a controller that has no window.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "NoteFixtures.h"
#include "SteadyAnalysis.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>

class UndoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // Clock text for the playhead that init() sets. Tests overwrite the clock and compare with
    // this to see whether undo or redo refreshed it.
    QString clockAtPlayhead;

    // An edit as the waveform makes it: the view changes, then reports both states.
    WaveformView::EditState editBeats(const QString &name, const std::function<void(WaveformView &)> &change)
    {
        // The state has to be taken before the change runs, since the change alters the waveform
        // in place and the earlier beats could not be read afterwards.
        const WaveformView::EditState before = controller->waveform->editState();
        change(*controller->waveform);
        const WaveformView::EditState after = controller->waveform->editState();
        // The report is made by hand, one per call, so one editBeats() gives one undo step. The
        // name is just the step's label and need not match what the change does.
        controller->waveform->onEdit(BeatMapEdit{name, before, after});
        return after;
    }

    // Replaces one entry in a copy of the beats and hands the whole list back. The index must name
    // an existing beat, because QList's operator[] does not append.
    static void moveBeat(WaveformView &view, int index, double to)
    {
        QList<double> beats = view.beats();
        beats[index] = to;
        view.setBeats(beats);
    }

private slots:
    void initTestCase()
    {
        // Switched on before configureApplication(), so that standard paths asked for from here on
        // are test locations and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = launchedWithSteadyAnalysis();
        // A playhead away from zero makes the recorded clock text differ from that of a rewound
        // one, so a refresh that lost the playhead would show.
        controller->waveform->setPlayhead(2.25);
        clockAtPlayhead = controller->clock->text();
    }

    // Qt Test calls this after a failed test too, so the next init() does not start beside an old
    // controller.
    void cleanup() { controller.reset(); }

    void undoAndRedoOfABeatEdit()
    {
        const WaveformView::EditState original = controller->waveform->editState();
        const WaveformView::EditState moved = editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) {
            moveBeat(view, 3, 1.6);
        });
        QUndoStack *history = controller->undoManager();
        QCOMPARE(history->undoText(), QStringLiteral("Move Beat"));
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Move Beat"));
        QVERIFY(controller->window->isWindowModified());

        // Planted text: the labels can only match below if undoEdit() wrote them again, not
        // because they had kept the right value.
        controller->meter->setText(QStringLiteral("stale"));
        controller->clock->setText(QStringLiteral("stale"));
        controller->undoEdit();
        QCOMPARE(controller->document().beatMap(), original);
        QCOMPARE(controller->meter->text(), QStringLiteral("4/4"));
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Move Beat"));
        QCOMPARE(history->redoText(), QStringLiteral("Move Beat"));
        QCOMPARE(controller->clock->text(), clockAtPlayhead); // the counters show the playhead again

        controller->clock->setText(QStringLiteral("stale"));
        controller->redoEdit();
        QCOMPARE(controller->waveform->editState(), moved);
        QCOMPARE(history->undoText(), QStringLiteral("Move Beat"));
        QCOMPARE(controller->clock->text(), clockAtPlayhead);
    }

    void theRollDrawsTheBeatMapItsUndoPutsBack()
    {
        // With two grid steps to a beat, 1.58 is nearest to 1.6 while beat 3 sits there, and
        // nearest to 1.5 once undo has put it back. A roll still holding the old map would go on
        // answering 1.6.
        controller->pianoRoll->gridSubdivision = 2;
        controller->pianoRoll->snapsAnnotationsToGrid = true;
        controller->waveform->setSelectedBeatIndices({3});
        editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) { moveBeat(view, 3, 1.6); });
        QCOMPARE(controller->pianoRoll->snappedTime(1.58), 1.6); // the roll snaps to the moved beat

        controller->undoEdit();
        QCOMPARE(controller->pianoRoll->snappedTime(1.58), 1.5);
        QVERIFY(controller->waveform->selectedBeatIndices().isEmpty()); // old indices mean nothing now
        controller->redoEdit();
        QCOMPARE(controller->pianoRoll->snappedTime(1.58), 1.6);
    }

    void twoEditsUndoAndRedoInOrder()
    {
        const WaveformView::EditState original = controller->waveform->editState();
        editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) { moveBeat(view, 3, 1.6); });
        // This state is captured on top of the first edit, so it holds both the moved beat and the
        // numerator 3. Two redos must therefore arrive exactly here.
        const WaveformView::EditState second = editBeats(QStringLiteral("Change Meter"), [](WaveformView &view) {
            view.setMeterNumerator(3);
        });
        QCOMPARE(second.meterNumerator, 3);

        controller->undoEdit();
        QCOMPARE(controller->document().beatMap().meterNumerator, 4);
        controller->undoEdit();
        QCOMPARE(controller->waveform->editState(), original);
        controller->undoEdit(); // nothing left: nothing changes
        QCOMPARE(controller->waveform->editState(), original);
        QVERIFY(controller->window->isWindowModified()); // undoing everything keeps the edited mark

        controller->redoEdit();
        controller->redoEdit();
        QCOMPARE(controller->waveform->editState(), second);
        QCOMPARE(controller->meter->text(), QStringLiteral("3/4"));
        controller->redoEdit();
        QCOMPARE(controller->waveform->editState(), second);
    }

    void meterChangeUndoesItsDenominator()
    {
        // 3/4, then 6/8, typed into the meter counter.
        for (const char *typed : {"3/4", "6/8"}) {
            controller->meter->setText(QString::fromLatin1(typed));
            controller->commitMeter();
        }
        // Reads the document at each call and returns copies, so the same lambda serves after
        // every commit, undo and redo.
        const auto meter = [this] {
            const BeatMapState &map = controller->document().beatMap();
            return std::pair{map.meterNumerator, map.meterDenominator};
        };
        QCOMPARE(meter(), std::pair(6, 8));
        QCOMPARE(controller->undoManager()->count(), 2);

        controller->undoEdit();
        // Both numbers must come back. Restoring the numerator alone would leave 3/8 here.
        QCOMPARE(meter(), std::pair(3, 4));
        QCOMPARE(controller->meter->text(), QStringLiteral("3/4"));
        controller->redoEdit();
        QCOMPARE(meter(), std::pair(6, 8));
        QCOMPARE(controller->meter->text(), QStringLiteral("6/8"));

        // A denominator alone is a step of its own, and undoes alone.
        controller->meter->setText(QStringLiteral("6/4"));
        controller->commitMeter();
        // The redo above matters for this count: with the 6/8 step still undone, a new step would
        // replace it and the count would stay at 2.
        QCOMPARE(controller->undoManager()->count(), 3);
        controller->undoEdit();
        QCOMPARE(meter(), std::pair(6, 8));
    }

    void noteEditsGoBackAsTheyWere()
    {
        // Two overlapping notes of one pitch: a load would trim them; undo must not.
        const QList<MIDINotePreview> before{note("A", 1.0, 2.0, 60, 90), note("B", 1.5, 2.5, 60, 70)};
        QList<MIDINotePreview> after = before;
        after[0].velocity = 40;
        after[0].annotationStatus = QStringLiteral("edited");
        // registerAnnotationEdit() records an edit that has already been made, so the test first
        // puts the document in its edited state. The modified mark is then cleared to show that
        // registering does not set it.
        controller->document().setNotes(after);
        controller->window->setWindowModified(false);
        controller->pianoRoll->selectedAnnotationIDs = {QStringLiteral("A")};

        controller->registerAnnotationEdit(before, after, QStringLiteral("Adjust Note Velocity"));
        QCOMPARE(controller->undoManager()->undoText(), QStringLiteral("Adjust Note Velocity"));
        QVERIFY(!controller->window->isWindowModified()); // the caller marks the window

        controller->undoEdit();
        QCOMPARE(controller->document().notes(), before);
        QCOMPARE(controller->pianoRoll->notes(), before);
        QVERIFY(controller->pianoRoll->selectedAnnotationIDs.isEmpty());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Adjust Note Velocity undone"));
        QVERIFY(controller->window->isWindowModified());

        // Other text is planted so that the check after the redo proves the status was written
        // again and is not left over from the undo.
        controller->status->setStringValue(QStringLiteral("something else"));
        controller->redoEdit();
        QCOMPARE(controller->document().notes(), after);
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Adjust Note Velocity undone"));
    }

    void clearedHistoryNeverReachesNewAudio()
    {
        // One step of each kind is on the stack before it is cleared. If either survived, the
        // undos below would put old beats on the new time axis or bring a deleted note back into
        // the roll.
        editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) { moveBeat(view, 3, 1.6); });
        controller->registerAnnotationEdit({note("A", 1, 2, 60, 90)}, {}, QStringLiteral("Delete Note Annotation"));

        // A trim or an import replaces the audio and its time axis.
        controller->clearUndoHistory();
        AnalysisSnapshot trimmed = steadyAnalysis(10);
        trimmed.duration = 6;
        // Three beats remain, so index 3, the beat moved above, does not exist on the new axis.
        trimmed.beats = {0.2, 0.7, 1.2};
        controller->waveform->setSnapshot(trimmed);
        const WaveformView::EditState fresh = controller->waveform->editState();
        controller->status->setStringValue(QStringLiteral("Trimmed"));

        // Called twice, once for each of the two steps registered before the clearing.
        controller->undoEdit();
        controller->undoEdit();
        QCOMPARE(controller->waveform->editState(), fresh);
        QVERIFY(controller->pianoRoll->notes().isEmpty());
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Trimmed"));
        QVERIFY(!controller->undoManager()->canUndo());
        QVERIFY(!controller->undoManager()->canRedo());
    }

    // The history goes only once the new source has been read (the analysis runs).
    void aNewSourceNotYetReadKeepsTheHistory()
    {
        editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) { moveBeat(view, 3, 1.6); });
        QVERIFY(controller->undoManager()->canUndo());
        controller->analyze(QUrl::fromLocalFile(QStringLiteral("/nonexistent/take.wav")), true, true, false, false);
        QVERIFY(controller->undoManager()->canUndo());
        // Ends the analysis before cleanup() destroys the controller it reports to.
        controller->cancelAnalysis();
    }

    void editDuringReviewMarksTheClip()
    {
        // Both clips start approved, so the checks can tell that the edit withdraws approval from
        // the current clip, index 1, and leaves clip 0 as it was.
        controller->annotationClips = {QJsonObject{{QStringLiteral("approved"), true}},
                                       QJsonObject{{QStringLiteral("approved"), true}}};
        controller->annotationClipIndex = 1;
        controller->presentAnnotationNotes(); // a clip still loading is not the one edited
        editBeats(QStringLiteral("Move Beat"), [](WaveformView &view) { moveBeat(view, 3, 1.6); });
        QCOMPARE(controller->annotationClips[0][QStringLiteral("approved")], QJsonValue(true));
        QCOMPARE(controller->annotationClips[1][QStringLiteral("approved")], QJsonValue(false));
        QCOMPARE(controller->status->stringValue(),
                 QStringLiteral("Rhythm annotation edited · save progress or approve when correct"));
        QCOMPARE(controller->undoManager()->undoText(), QStringLiteral("Move Beat"));

        // With two clips, index 5 is out of range. The status then shows the edit's name, as it
        // does outside a review.
        controller->annotationClipIndex = 5; // no such clip: only the undo step
        editBeats(QStringLiteral("Delete Beat"), [](WaveformView &view) { moveBeat(view, 4, 2.1); });
        QCOMPARE(controller->status->stringValue(), QStringLiteral("Delete Beat"));
    }

    void nothingIsRegisteredWithoutAWindow()
    {
        // This controller is constructed but never launched, so it has neither window nor undo
        // stack. Each call below must return without touching either, and the status text must
        // stay the same.
        SCORELOOMAppDelegate windowless;
        const QString shown = windowless.status->stringValue();
        windowless.registerEdit({}, {}, QStringLiteral("Move Beat"));
        windowless.registerAnnotationEdit({}, {note("A", 1, 2, 60, 90)}, QStringLiteral("Add Note Annotation"));
        windowless.undoEdit();
        windowless.redoEdit();
        windowless.clearUndoHistory();
        QVERIFY(!windowless.undoManager());
        QCOMPARE(windowless.status->stringValue(), shown);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc include has to follow
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
