/*
 * Runs the note commands of the application controller on three fixture notes, A, B and C, and
 * checks four traces of each: the status text, the notes in the document, the undo stack and the
 * window's modified flag. init() launches a controller with a steady analysis, loads the notes and
 * replaces the value prompt with a lambda that records the request and returns a prepared answer.
 * A test then selects notes by id, places the playhead where it matters and calls the command
 * directly. Refused commands have to leave all four traces but the status as they were.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "app/SCORELOOMAppDelegate.h"
#include "SteadyAnalysis.h"
#include "NoteFixtures.h"
#include "model/EditDocument.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>
#include <QTest>
#include <QUndoStack>

class NoteCommandsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;
    // What the value prompt returns; an empty optional stands for a cancelled dialog.
    std::optional<QString> answer;
    // Prompts shown so far, which lets a test prove that a command asked once or not at all.
    QList<SCORELOOMAppDelegate::NoteValuePrompt> asked;

    QString status() const { return controller->status->stringValue(); }
    // Writes the selection straight into the piano roll, without any mouse or key events.
    void select(const QSet<QString> &ids) { controller->pianoRoll->selectedAnnotationIDs = ids; }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = launchedWithSteadyAnalysis();
        controller->pianoRoll->setNotes(threeNotes());
        controller->enableProjectAnnotationEditing();
        // Comes after the notes are loaded and editing is enabled, so a modified window in a test
        // is the work of the command under test.
        controller->window->setWindowModified(false);
        asked.clear();
        answer.reset();
        // answer is read at the time of the call, so a test may set it after init().
        controller->noteValuePrompt = [this](const SCORELOOMAppDelegate::NoteValuePrompt &prompt) {
            asked.append(prompt);
            return answer;
        };
    }

    void cleanup() { controller.reset(); }

    // The first five rows select too few notes. The last three select enough, but the notes do not
    // suit the command.
    void commandsNeedTheirSelection_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QSet<QString>>("selection");
        QTest::addColumn<QString>("status");
        QTest::newRow("split, nothing selected") << "split" << QSet<QString>{}
                                                 << "Select one or more MIDI notes before splitting";
        QTest::newRow("unify, one selected") << "unify" << QSet<QString>{"A"}
                                             << "Select at least two MIDI notes before unifying";
        QTest::newRow("overlaps, one selected") << "overlaps" << QSet<QString>{"A"}
                                                << "Select at least two MIDI notes before removing overlaps";
        QTest::newRow("duration, nothing selected") << "duration" << QSet<QString>{}
                                                    << "Select one or more MIDI notes first";
        QTest::newRow("velocity, nothing selected") << "velocity" << QSet<QString>{}
                                                    << "Select one or more MIDI notes first";
        // C starts at 3.0 s, far from the playhead at 1.2 s, so there is a selection but nothing
        // to cut.
        QTest::newRow("split away from the notes") << "split" << QSet<QString>{"C"}
                                                   << "Place the playhead inside a selected note, away from its edges";
        QTest::newRow("unify, other pitches") << "unify" << QSet<QString>{"A", "C"}
                                              << "The selection has no same-pitch notes to unify";
        QTest::newRow("overlaps, none") << "overlaps" << QSet<QString>{"A", "C"}
                                        << "The selected MIDI notes do not overlap";
    }

    // A refusal records nothing, marks nothing and asks nothing.
    void commandsNeedTheirSelection()
    {
        QFETCH(QString, command);
        QFETCH(QSet<QString>, selection);
        QFETCH(QString, status);
        select(selection);
        // Set for all rows, though just the split depends on it.
        controller->waveform->setPlayhead(1.2);
        if (command == "split")
            controller->splitSelectedNotesAtPlayhead();
        else if (command == "unify")
            controller->unifySelectedNotes();
        else if (command == "overlaps")
            controller->removeSelectedNoteOverlaps();
        else if (command == "duration")
            controller->setSelectedNoteDuration();
        else
            controller->setSelectedNoteVelocity();
        // The fetched variable status hides the method of that name, hence this->.
        QCOMPARE(this->status(), status);
        QCOMPARE(controller->document().notes(), threeNotes());
        QVERIFY(!controller->undoManager()->canUndo());
        QVERIFY(!controller->window->isWindowModified());
        // The selection has to be checked before the prompt opens, or the user would type a value
        // for nothing.
        QVERIFY(asked.isEmpty());
    }

    void splitIsOneStepThatUndoesExactly()
    {
        select({"A", "B"});
        // 1.75 s lies inside both A and B, so each of them is cut in two while C stays whole: 2 +
        // 2 + 1 makes the five notes expected below.
        controller->waveform->setPlayhead(1.75);
        controller->splitSelectedNotesAtPlayhead();
        QCOMPARE(status(), QStringLiteral("Split 2 selected MIDI notes at the playhead"));
        const QList<MIDINotePreview> split = controller->document().notes();
        QCOMPARE(split.size(), 5);
        // Two notes are cut, yet one undo must take back the whole command.
        QCOMPARE(controller->undoManager()->count(), 1);
        QVERIFY(controller->window->isWindowModified());

        controller->undoEdit();
        QCOMPARE(controller->document().notes(), threeNotes()); // the overlap stays, as it was
        QCOMPARE(status(), QStringLiteral("Split at Playhead undone"));
        controller->redoEdit();
        // Redo has to restore the very list the split produced, so it is compared with the copy
        // taken before the undo.
        QCOMPARE(controller->document().notes(), split);
    }

    void notesMoveToTheAdjacentBeat()
    {
        QVERIFY(!controller->moveSelectedNotesToAdjacentBeat(1)); // nothing selected: the key is not handled
        select({"C"});
        QVERIFY(controller->moveSelectedNotesToAdjacentBeat(1));
        QCOMPARE(status(), QStringLiteral("Moved selected note to next beat"));
        // The beats are half a second apart here, so C goes from 3.0 s to 3.5 s, and the move back
        // returns it to 3.0 s exactly.
        QCOMPARE(controller->document().notes()[2].start, 3.5);
        QCOMPARE(controller->waveform->playhead(), 3.5); // the selection handler moved the cursor
        QVERIFY(controller->moveSelectedNotesToAdjacentBeat(-1));
        QCOMPARE(controller->document().notes()[2].start, 3.0);
        QCOMPARE(status(), QStringLiteral("Moved selected note to previous beat"));

        // Without beats the call still returns true: there is a selection, so the key counts as
        // handled and the status explains why nothing moved.
        controller->waveform->setBeats({});
        QVERIFY(controller->moveSelectedNotesToAdjacentBeat(1));
        QCOMPARE(status(), QStringLiteral("No beat markers are available"));
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QString>("status"); // empty: nothing more happens
        // QTest compares the type of each streamed value with its column, so a cancelled prompt
        // needs a typed empty optional, and the typed texts are wrapped in std::optional<QString>
        // for the same reason.
        const std::optional<QString> cancelled;
        QTest::newRow("velocity 96") << "velocity" << std::optional<QString>("96")
                                     << "Set selected note velocity to 96";
        // The sign is read as part of the number: "+40" sets 40 and does not add 40 to the present
        // velocity.
        QTest::newRow("velocity +40") << "velocity" << std::optional<QString>("+40")
                                      << "Set selected note velocity to 40";
        // 90 is the velocity A already has, so the command reports this and records no undo step.
        QTest::newRow("velocity unchanged") << "velocity" << std::optional<QString>("90")
                                            << "Selected note velocities were unchanged";
        // The blank is not trimmed away; the text is refused although " 96" holds a valid number.
        QTest::newRow("velocity with a blank") << "velocity" << std::optional<QString>(" 96") << QString();
        // MIDI velocities end at 127.
        QTest::newRow("velocity 128") << "velocity" << std::optional<QString>("128") << QString();
        QTest::newRow("velocity nan") << "velocity" << std::optional<QString>("nan") << QString();
        QTest::newRow("velocity cancelled") << "velocity" << cancelled << QString();
        QTest::newRow("duration 0.5") << "duration" << std::optional<QString>("0.5")
                                      << "Set selected note duration to 0.500 seconds";
        QTest::newRow("duration inf") << "duration" << std::optional<QString>("inf") << QString();
        // 1e999 is beyond the range of a double, so it must be refused just like the typed "inf"
        // above.
        QTest::newRow("duration 1e999") << "duration" << std::optional<QString>("1e999") << QString();
        // A note of no length is refused as well.
        QTest::newRow("duration 0") << "duration" << std::optional<QString>("0") << QString();
    }

    void typedValues()
    {
        QFETCH(QString, command);
        QFETCH(std::optional<QString>, typed);
        QFETCH(QString, status);
        select({"A"});
        // A marker text: if it is still there afterwards, the command wrote no status at all.
        controller->status->setStringValue(QStringLiteral("before"));
        answer = typed;
        if (command == "velocity")
            controller->setSelectedNoteVelocity();
        else
            controller->setSelectedNoteDuration();
        // The prompt opens once in all rows, including those whose input is then refused; it is
        // not shown again to ask for a better value.
        QCOMPARE(asked.size(), 1);
        // The duration offered is written with three decimals. The velocity offered is 96, not A's
        // own 90.
        QCOMPARE(asked.first().initialText, command == "velocity" ? QStringLiteral("96") : QStringLiteral("0.250"));
        QCOMPARE(this->status(), status.isEmpty() ? QStringLiteral("before") : status);
        // The expected status decides whether an edit is due. "Selected note velocities were
        // unchanged" does not start with "Set ", so that row must leave the undo stack empty and
        // the notes equal, as must the refused and cancelled ones.
        const bool changed = status.startsWith(QStringLiteral("Set "));
        QCOMPARE(controller->undoManager()->canUndo(), changed);
        QCOMPARE(controller->document().notes() == threeNotes(), !changed);
    }
};

// The moc output is included after the class because the Q_OBJECT class lives in this .cpp and not
// in a header.
QTEST_MAIN(NoteCommandsTest)
#include "tst_notecommands.moc"
