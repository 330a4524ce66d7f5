// The roll's mouse grammar, driven through the gesture engine in view points:
// moves, resizes, copies, marquee, pans and added notes.
#include "pianoroll/NoteGestureEngine.h"
#include "pianoroll/PianoRollView.h"

#include <QTest>
#include <cmath>

using Notes = QList<MIDINotePreview>;
using Edge = AnnotationResizeEdge;

namespace {

// The pitch has no default here because the row matters in nearly every gesture. The status can be
// chosen, since a drag turns "prediction" into "edited".
MIDINotePreview note(const QString &id, double start, double end, int pitch,
                     const QString &status = QStringLiteral("prediction"))
{
    return {id, start, end, pitch, 100, status, {}};
}

// The pointer leads into the list itself, so it is valid only until the list is changed or
// replaced. An unknown id gives null.
const MIDINotePreview *find(const Notes &notes, const QString &id)
{
    for (const MIDINotePreview &n : notes) {
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

// Times go from seconds to view points and back, which can leave rounding errors. The tolerance is
// far below the 1 ms that a point stands for.
bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9;
}

// A 10 s analysis across 10,000 points (1 ms per point), rows 9 points high.
// The drum rows are shown by default; `melodic` shows 21...108 around 60.
struct Gesture {
    // The roll describes the view and the model holds what a gesture may change: notes, selection
    // and pitch centre. The engine remembers the gesture between events, so press, drag and
    // release have to go to the same instance in that order.
    NoteGestureRoll roll;
    NoteGestureModel model;
    NoteGestureEngine engine;

    explicit Gesture(Notes notes, bool melodic = false)
    {
        // 46 is the middle of the drum rows 35...57.
        const double center = melodic ? 60 : 46;
        // The height of 270 at 9 points per row shows 30 rows. The width of 10000 for 10 s at zoom
        // 1 lets the tests read a millisecond as a point.
        roll.geometry = PianoRollGeometry(AxisGeometry{10, 1, 0, 10000}, 10000, 270, center, 9);
        roll.annotationMode = true;
        roll.hasWaveform = true;
        roll.hasAnalysis = true;
        // These rows decide where a pitch may land: a drag or a new note snaps to one of them, and
        // a group move stops at the outer ones.
        roll.annotationPitches =
            melodic ? PianoRollView::melodicAnnotationPitches() : PianoRollView::defaultAnnotationPitches();
        roll.waveformWidth = 1000;
        model.notes = std::move(notes);
        model.pitchCenter = center;
    }

    QPointF at(double t, int pitch) const
    {
        // yForPitch gives an edge of the row, so half a row is added to aim at its centre, well
        // away from the neighbouring rows.
        return {roll.geometry.xForTime(t), roll.geometry.yForPitch(pitch) + roll.geometry.rowHeight / 2};
    }
    NoteGestureOutcome press(double t, int pitch, bool shift = false, bool copy = false, int clicks = 1)
    {
        // The defaults describe a plain single click. The click count is passed through, since 2
        // is what adds a note.
        return engine.press(roll, model, {at(t, pitch), shift, copy, clicks});
    }
    // Takes the pointer's absolute position, not a step from the last event.
    NoteGestureOutcome dragTo(double t, int pitch) { return engine.drag(roll, model, {at(t, pitch)}); }
    NoteGestureOutcome pressAtPoint(QPointF p, bool shift = false)
    {
        return engine.press(roll, model, {p, shift, false, 1});
    }
    NoteGestureOutcome dragToPoint(QPointF p) { return engine.drag(roll, model, {p}); }
    NoteGestureOutcome release() { return engine.release(roll, model); }
    // The id must belong to a note now in the model. The reference follows live edits but does not
    // outlast a change in the size of the list.
    const MIDINotePreview &live(const QString &id) const { return *find(model.notes, id); }
};

} // namespace

// Most tests follow one path: press picks a target, drags change the model at once, and release
// reports a single edit with the notes before and after. The outcomes returned on the way tell the
// view what changed, and the tests check those beside the model itself.
class NoteGestureTests : public QObject {
    Q_OBJECT

private slots:
    void singleMoveFitsBetweenNeighbours_data();
    void singleMoveFitsBetweenNeighbours();
    void refusedSingleMoveKeepsTheLastPosition();
    void groupMoveKeepsTheGroupInside_data();
    void groupMoveKeepsTheGroupInside();
    void resizeIsBoundedBySamePitchNeighbours_data();
    void resizeIsBoundedBySamePitchNeighbours();
    void resizeMovesEverySelectedEdgeByOneDelta();
    void copyDragAppendsCopiesThatFollowThePointer_data();
    void copyDragAppendsCopiesThatFollowThePointer();
    void copyWithoutADragCopiesNothing();
    void shiftPressTogglesTheSelection();
    void pressOnANoteOfASelectionMovesAllOfIt();
    void dragBackReportsOnlyAStatusChange_data();
    void dragBackReportsOnlyAStatusChange();
    void doubleClickAddsANote_data();
    void doubleClickAddsANote();
    void marqueeReplacesTheSelection();
    void panLocksAnAxis_data();
    void panLocksAnAxis();
    void pressOnEmptySpaceMovesThePlayhead();
    void edgeZoneWinsOverABody();
    void notesReplacedDuringAGestureAreNotEdited();
};

void NoteGestureTests::singleMoveFitsBetweenNeighbours_data()
{
    // C has this length and starts at 5.0 on row 40. In the first row it is 0.1 long and wanted at
    // 1.15, inside A; it is pushed to A's end at 1.2 and exactly fills the gap up to B at 1.3.
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("wantedStart");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("expectedStart");
    QTest::addColumn<int>("expectedPitch");

    // A 1.0-1.2 and B 1.3-1.5 on the snare row 38.
    QTest::newRow("fits the gap after A") << 0.1 << 1.15 << 38 << 1.2 << 38;
    // Row 40 holds no other note, so only the start of the audio limits the move.
    QTest::newRow("before 0") << 0.1 << -0.3 << 40 << 0.0 << 40;
    // The whole note has to fit: with a length of 0.1, the latest start in 10 s is 9.9.
    QTest::newRow("past the end of the audio") << 0.1 << 9.95 << 40 << 9.9 << 40;
    // Row 39 is not among the drum rows, and 38 and 40 are equally far from it. The lower one
    // wins.
    QTest::newRow("row 39 snaps to the nearer row, earlier on a tie") << 0.1 << 3.0 << 39 << 3.0 << 38;
}

void NoteGestureTests::singleMoveFitsBetweenNeighbours()
{
    QFETCH(double, length);
    QFETCH(double, wantedStart);
    QFETCH(int, row);
    QFETCH(double, expectedStart);
    QFETCH(int, expectedPitch);

    const Notes notes{note("A", 1.0, 1.2, 38), note("B", 1.3, 1.5, 38), note("C", 5.0, 5.0 + length, 40)};
    Gesture g(notes);
    // Pressing the middle of C avoids the zones at its ends that would start a resize. The same
    // offset is added to the drag target, because the note keeps its distance to the pointer.
    const double offset = length / 2;
    g.press(5.0 + offset, 40);
    QCOMPARE(g.engine.draggedAnnotationID(), QString("C"));
    QVERIFY(!g.engine.annotationResizeEdge());
    QVERIFY(g.dragTo(wantedStart + offset, row).notesChanged);
    QVERIFY(near(g.live("C").start, expectedStart));
    QVERIFY(near(g.live("C").end, expectedStart + length));
    QCOMPARE(g.live("C").pitch, expectedPitch);
    // The status changes during the drag, not first at the release.
    QCOMPARE(g.live("C").annotationStatus, QString("edited"));

    const NoteGestureOutcome released = g.release();
    QVERIFY(released.edit);
    // The edit spans the whole gesture: before is the list as it was at the press, and after is
    // the live list.
    QCOMPARE(released.edit->before, notes);
    QCOMPARE(released.edit->after, g.model.notes);
    QCOMPARE(released.edit->actionName, QString("Move Note Annotation"));
    QVERIFY(near(*released.selectionTime, expectedStart));
    // Release ends the gesture, so no note counts as dragged any more.
    QVERIFY(!g.engine.draggedAnnotationID());
}

void NoteGestureTests::refusedSingleMoveKeepsTheLastPosition()
{
    Gesture g({note("A", 1.0, 1.2, 38), note("B", 1.3, 1.5, 38), note("C", 5.0, 5.2, 40)});
    g.press(5.1, 40);
    // The press was 0.1 after C's start, so a pointer at 3.1 puts the start at 3.0.
    QVERIFY(g.dragTo(3.1, 38).notesChanged);
    const Notes accepted = g.model.notes;
    // 0.2 s do not fit between A's end (1.2) and B's start (1.3).
    const NoteGestureOutcome refused = g.dragTo(1.25, 38);
    QVERIFY(!refused.notesChanged);
    // Nothing moved, so the view is not asked to redraw either.
    QVERIFY(!refused.redraw);
    QCOMPARE(g.model.notes, accepted);
    QVERIFY(near(g.live("C").start, 3.0));
}

void NoteGestureTests::groupMoveKeepsTheGroupInside_data()
{
    QTest::addColumn<Notes>("group");
    QTest::addColumn<double>("timeDelta");
    QTest::addColumn<int>("rowDelta");
    QTest::addColumn<double>("expectedTimeDelta");
    QTest::addColumn<int>("expectedPitchDelta");

    // Q starts at 0.5, so the group can go back by 0.5 at most. P gets the same shortened shift,
    // which keeps the distance between the two.
    QTest::newRow("0.8 s earlier moves only 0.5 s")
        << Notes{note("P", 1.0, 1.5, 36), note("Q", 0.5, 0.8, 36)} << -0.8 << 0 << -0.5 << 0;
    // On the drum rows 35...57, 36 asked for 41 (5 up) may rise only until 55 reaches 57.
    QTest::newRow("up five drum rows rises by two")
        << Notes{note("P", 1.0, 1.5, 36), note("Q", 2.0, 2.5, 55)} << 0.0 << 5 << 0.0 << 2;
    // A group that already ends after the audio is not pulled earlier by a
    // move that asks for no time shift, nor pushed further out.
    QTest::newRow("already past the end stays in time")
        << Notes{note("P", 1.0, 1.5, 36), note("Q", 9.8, 10.4, 38)} << 0.0 << 2 << 0.0 << 2;
    // Q still ends at 9.9 after the shift. Being outside limits the group only in the direction
    // that leads further out.
    QTest::newRow("already past the end moves earlier when asked")
        << Notes{note("P", 1.0, 1.5, 36), note("Q", 9.8, 10.4, 38)} << -0.5 << 0 << -0.5 << 0;
    // Q at 30 lies under the lowest drum row, 35. A move that asks for no change of pitch must not
    // pull it, and P with it, up into the range.
    QTest::newRow("already below the lowest row is not lifted")
        << Notes{note("P", 1.0, 1.5, 36), note("Q", 2.0, 2.5, 30)} << 0.25 << 0 << 0.25 << 0;
}

void NoteGestureTests::groupMoveKeepsTheGroupInside()
{
    QFETCH(Notes, group);
    QFETCH(double, timeDelta);
    QFETCH(int, rowDelta);
    QFETCH(double, expectedTimeDelta);
    QFETCH(int, expectedPitchDelta);

    Gesture g(group);
    g.model.selection = {"P", "Q"};
    // In each row P is 1.0-1.5 on row 36, so this grabs the middle of P and moves the group, since
    // both ids are selected.
    g.press(1.25, 36);
    g.dragTo(1.25 + timeDelta, 36 + rowDelta);
    for (const MIDINotePreview &before : group) {
        const MIDINotePreview &after = g.live(before.id);
        // The message names the note that failed, as the loop gives no other hint.
        QVERIFY2(near(after.start, before.start + expectedTimeDelta), qPrintable(before.id));
        QVERIFY(near(after.end, before.end + expectedTimeDelta));
        QCOMPARE(after.pitch, before.pitch + expectedPitchDelta);
    }
}

void NoteGestureTests::resizeIsBoundedBySamePitchNeighbours_data()
{
    QTest::addColumn<Notes>("others");
    QTest::addColumn<double>("pressTime");
    QTest::addColumn<double>("pointer");
    // The edge travels as an int, so the enum needs no meta-type declaration. The test casts it
    // back.
    QTest::addColumn<int>("edge");
    QTest::addColumn<double>("expectedStart");
    QTest::addColumn<double>("expectedEnd");
    QTest::addColumn<QString>("actionName");

    // The edited note N is 1.0-1.5 s on row 38.
    const Notes next{note("X", 1.8, 2.5, 38)};
    const Notes previous{note("X", 0.2, 0.8, 38)};
    const QString duration = "Resize Note Duration";
    const QString start = "Resize Note Start";
    // 1.499 is one point inside N's end, close enough to grab that edge instead of the body.
    QTest::newRow("end stops at the next start") << next << 1.499 << 2.0 << int(Edge::end) << 1.0 << 1.8 << duration;
    // The pointer goes past N's start, but the end stops at 1.0 plus the minimum of 0.02.
    QTest::newRow("end keeps the minimum length") << next << 1.499 << 0.9 << int(Edge::end) << 1.0 << 1.02 << duration;
    // 12 s lies beyond the 10 s of audio, and with no neighbour in the way the end stops there.
    QTest::newRow("end stops at the audio's end") << Notes{} << 1.499 << 12.0 << int(Edge::end) << 1.0 << 10.0 << duration;
    // A neighbour starting within the minimum length leaves no room to lengthen into.
    QTest::newRow("end kept when the next start is too close")
        << Notes{note("X", 1.01, 1.3, 38)} << 1.499 << 2.0 << int(Edge::end) << 1.0 << 1.5 << duration;
    QTest::newRow("start stops at the previous end")
        << previous << 1.001 << 0.5 << int(Edge::start) << 0.8 << 1.5 << start;
    // The mirror of the case for the end: 1.5 minus 0.02 is 1.48.
    QTest::newRow("start keeps the minimum length")
        << previous << 1.001 << 1.6 << int(Edge::start) << 1.48 << 1.5 << start;
    // 2.5 points past the end: outside the grab zone, inside the body tolerance.
    QTest::newRow("press in the band past the end")
        << next << 1.5025 << 2.0 << int(Edge::end) << 1.0 << 1.8 << duration;
}

void NoteGestureTests::resizeIsBoundedBySamePitchNeighbours()
{
    QFETCH(Notes, others);
    QFETCH(double, pressTime);
    QFETCH(double, pointer);
    QFETCH(int, edge);
    QFETCH(double, expectedStart);
    QFETCH(double, expectedEnd);
    QFETCH(QString, actionName);

    Notes notes = others;
    notes.append(note("N", 1.0, 1.5, 38));
    Gesture g(notes);
    g.press(pressTime, 38);
    QCOMPARE(g.engine.annotationResizeEdge(), std::optional<Edge>(Edge(edge)));
    g.dragTo(pointer, 40); // the row does not matter to a resize
    QVERIFY(near(g.live("N").start, expectedStart));
    QVERIFY(near(g.live("N").end, expectedEnd));
    QCOMPARE(g.live("N").pitch, 38);
    const NoteGestureOutcome released = g.release();
    // An edit is reported exactly when the list differs from the one at the press. In the row
    // where the end stays put, this accepts either result as long as the two agree.
    QCOMPARE(released.edit.has_value(), notes != g.model.notes);
    if (released.edit)
        QCOMPARE(released.edit->actionName, actionName);
}

void NoteGestureTests::resizeMovesEverySelectedEdgeByOneDelta()
{
    Gesture g({note("N", 1.0, 1.5, 38), note("M", 3.0, 3.2, 40), note("Y", 3.3, 4.0, 40)});
    g.model.selection = {"N", "M"};
    g.press(1.499, 38);
    // The grabbed end goes to the pointer itself. The pointer travels 0.301 s from 1.499, yet the
    // end lands on 1.8, so the shift is counted from the old end at 1.5 and not from the press.
    g.dragTo(1.8, 38); // +0.3 s
    QVERIFY(near(g.live("N").end, 1.8));
    // The shared shift is limited note by note: M stops at its own neighbour while N gets the full
    // distance.
    QVERIFY(near(g.live("M").end, 3.3)); // 3.5 asked, Y starts at 3.3
    QVERIFY(near(g.live("Y").end, 4.0));
}

void NoteGestureTests::copyDragAppendsCopiesThatFollowThePointer_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("actionName");

    QTest::newRow("one note") << QStringList{"A"} << "Copy Note";
    // The ids are listed out of order because the copies must follow the order of the notes, not
    // of the selection.
    QTest::newRow("three notes") << QStringList{"C", "A", "B"} << "Copy Notes";
}

void NoteGestureTests::copyDragAppendsCopiesThatFollowThePointer()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, actionName);

    const Notes notes{note("A", 1.0, 1.5, 38), note("B", 2.0, 2.5, 40), note("C", 3.0, 3.5, 42)};
    Gesture g(notes);
    g.model.selection = QSet<QString>(selected.cbegin(), selected.cend());
    // The last argument asks for a copy. The press alone only notes the request; the copies are
    // made by the first drag.
    g.press(1.25, 38, false, true);
    QVERIFY(g.engine.copyDragRequested());
    QVERIFY(!g.engine.annotationResizeEdge());
    // This first drag both creates the copies and moves them, so notes and selection change
    // together.
    const NoteGestureOutcome first = g.dragTo(1.75, 38); // 0.5 s later
    QVERIFY(first.notesChanged && first.selectionChanged);

    const qsizetype count = selected.size();
    QCOMPARE(g.model.notes.size(), 3 + count);
    QCOMPARE(g.model.notes.mid(0, 3), notes); // the originals stay put
    QSet<QString> copyIDs;
    for (qsizetype i = 0; i < count; ++i) {
        const MIDINotePreview &copy = g.model.notes[3 + i];
        // This works because the selected notes are the first ones of the list in both rows: A
        // alone, or A, B and C.
        const MIDINotePreview &original = notes[i]; // copies keep the order of the notes
        QVERIFY(!QStringList({"A", "B", "C"}).contains(copy.id));
        QCOMPARE(copy.annotationStatus, QString("edited"));
        QCOMPARE(copy.pitch, original.pitch);
        QVERIFY(near(copy.start, original.start + 0.5));
        copyIDs.insert(copy.id);
    }
    // The selection passes from the originals to the copies.
    QCOMPARE(g.model.selection, copyIDs);
    // The drag now belongs to the copy of A, the note that was pressed. As the first copy it has
    // index 3, right after the originals.
    QCOMPARE(*g.engine.draggedAnnotationID(), g.model.notes[3].id);

    // 1.45 is 0.2 after the press at 1.25, so the copy of A goes to 1.2. Counting from the
    // previous event would give another place, and copying again would add more notes.
    g.dragTo(1.45, 38); // later events keep moving the copies, from the press
    QVERIFY(near(g.model.notes[3].start, 1.2));
    QCOMPARE(g.model.notes.size(), 3 + count);

    const NoteGestureOutcome released = g.release();
    // The earlier list has no copies in it, so copying and moving form one edit.
    QCOMPARE(released.edit->before, notes);
    QCOMPARE(released.edit->actionName, actionName);
    QVERIFY(near(*released.selectionTime, 1.2));
}

void NoteGestureTests::copyWithoutADragCopiesNothing()
{
    Gesture g({note("A", 1.0, 1.5, 38)});
    g.press(1.25, 38, false, true);
    // Without a drag the request to copy lapses, and the note stays single.
    const NoteGestureOutcome released = g.release();
    QVERIFY(!released.edit);
    QCOMPARE(g.model.notes.size(), 1);
}

void NoteGestureTests::shiftPressTogglesTheSelection()
{
    Gesture g({note("A", 1.0, 1.5, 38), note("B", 2.0, 2.5, 40)});
    g.model.selection = {"A"};

    // Shift on a selected note takes it out of the selection. No note is picked up, so the drag
    // that follows must leave A at 1.0.
    const NoteGestureOutcome deselect = g.press(1.25, 38, true);
    QVERIFY(deselect.selectionChanged);
    QVERIFY(g.model.selection.isEmpty());
    QVERIFY(!deselect.selectionTime);
    QVERIFY(!g.engine.draggedAnnotationID());
    g.dragTo(3.0, 38);
    QVERIFY(!g.release().edit);
    QVERIFY(near(g.live("A").start, 1.0));

    g.model.selection = {"A"};
    // Shift on an unselected note adds it and also picks it up, so the drag of 0.5 s carries A
    // along with B.
    g.press(2.25, 40, true);
    QCOMPARE(g.model.selection, QSet<QString>({"A", "B"}));
    g.dragTo(2.75, 40);
    QVERIFY(near(g.live("A").start, 1.5));
    QVERIFY(near(g.live("B").start, 2.5));
}

void NoteGestureTests::pressOnANoteOfASelectionMovesAllOfIt()
{
    Gesture g({note("A", 1.0, 1.5, 38), note("B", 2.0, 2.5, 40), note("C", 4.0, 4.5, 42)});
    g.model.selection = {"A", "B"};
    const NoteGestureOutcome pressed = g.press(2.25, 40);
    // Without Shift, pressing a note that is already selected keeps the selection. Reducing it to
    // that note would make a group impossible to drag.
    QVERIFY(!pressed.selectionChanged);
    // The time is the start of the pressed note B, not 1.0, the earliest start in the selection.
    QVERIFY(near(*pressed.selectionTime, 2.0));
    // The pointer moves 0.1 s and two rows, so A goes from row 38 to 40 and B from 40 to 42.
    g.dragTo(2.35, 42);
    QVERIFY(near(g.live("A").start, 1.1));
    QCOMPARE(g.live("A").pitch, 40);
    QCOMPARE(g.live("B").pitch, 42);
    QVERIFY(near(g.live("C").start, 4.0));
    QCOMPARE(g.release().edit->actionName, QString("Move Note Annotation"));
}

void NoteGestureTests::dragBackReportsOnlyAStatusChange_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reported");
    // The first drag marks the note as edited, and moving it back does not undo that. The list
    // differs from the one at the press by the status alone, which is enough for an edit.
    QTest::newRow("prediction becomes edited") << "prediction" << true;
    // Back in place with the same status, the list equals the one at the press and no edit is
    // reported.
    QTest::newRow("already edited") << "edited" << false;
}

void NoteGestureTests::dragBackReportsOnlyAStatusChange()
{
    QFETCH(QString, status);
    QFETCH(bool, reported);
    Gesture g({note("A", 1.0, 1.5, 38, status)});
    g.press(1.25, 38);
    g.dragTo(2.25, 40);
    g.dragTo(1.25, 38);
    QCOMPARE(g.release().edit.has_value(), reported);
}

void NoteGestureTests::doubleClickAddsANote_data()
{
    QTest::addColumn<Notes>("notes");
    QTest::addColumn<bool>("melodic");
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("expectedPitch");
    QTest::addColumn<double>("expectedEnd"); // negative: nothing added

    // Row 39 snaps to 38, as it does for a move.
    QTest::newRow("drum rows: 0.1 s") << Notes{} << false << 2.0 << 39 << 38 << 2.1;
    // Here 64 is a row of its own, so nothing snaps, and the default length is longer than on the
    // drum rows.
    QTest::newRow("melodic rows: 0.35 s") << Notes{} << true << 2.0 << 64 << 64 << 2.35;
    QTest::newRow("stops at the next same-pitch start")
        << Notes{note("X", 2.05, 3.0, 38)} << false << 2.0 << 38 << 38 << 2.05;
    // Only 0.01 s is free before X, less than the minimum length of 0.02, so no note is made.
    QTest::newRow("no room before the next start")
        << Notes{note("X", 2.01, 3.0, 38)} << false << 2.0 << 38 << 38 << -1.0;
    // The default length would reach 10.05. The note is shortened to 0.05 s and not shifted to an
    // earlier start.
    QTest::newRow("stops at the audio's end") << Notes{} << false << 9.95 << 38 << 38 << 10.0;
    // Row 39 has no drum sound: the note goes to 38, where X is still sounding.
    QTest::newRow("nothing over a same-pitch note still sounding")
        << Notes{note("X", 1.0, 2.5, 38)} << false << 2.0 << 39 << 38 << -1.0;
    QTest::newRow("after a same-pitch note has ended")
        << Notes{note("X", 1.0, 1.9, 38)} << false << 2.0 << 39 << 38 << 2.1;
}

void NoteGestureTests::doubleClickAddsANote()
{
    QFETCH(Notes, notes);
    QFETCH(bool, melodic);
    QFETCH(double, time);
    QFETCH(int, row);
    QFETCH(int, expectedPitch);
    QFETCH(double, expectedEnd);

    Gesture g(notes, melodic);
    // A real double click delivers the first click's press and release before the press that
    // counts 2, so the engine must come through that pair without changing the notes.
    g.press(time, row); // the first click of the pair
    g.release();
    const NoteGestureOutcome added = g.press(time, row, false, false, 2);
    // The new note is not picked up: the second press adds it and starts no drag.
    QVERIFY(!g.engine.draggedAnnotationID());
    if (expectedEnd < 0) {
        QVERIFY(!added.edit && !added.notesChanged);
        QCOMPARE(g.model.notes, notes);
        return;
    }
    // The edit comes with the press itself, not with a release as it does for a drag.
    QVERIFY(added.edit);
    QCOMPARE(added.edit->before, notes);
    QCOMPARE(added.edit->after, g.model.notes);
    QCOMPARE(added.edit->actionName, QString("Add Note Annotation"));
    const MIDINotePreview &n = g.model.notes.last();
    QCOMPARE(n.pitch, expectedPitch);
    QVERIFY(near(n.start, time));
    QVERIFY(near(n.end, expectedEnd));
    QCOMPARE(n.velocity, 96);
    QCOMPARE(n.annotationStatus, QString("edited"));
    // The new note becomes the whole selection.
    QCOMPARE(g.model.selection, QSet<QString>({n.id}));
    QVERIFY(near(*added.selectionTime, time));
}

void NoteGestureTests::marqueeReplacesTheSelection()
{
    Gesture g({note("A", 1.0, 2.0, 38), note("B", 2.5, 3.0, 40), note("C", 2.5, 3.0, 45)});
    g.model.selection = {"C"};
    // Shift on empty space starts a marquee, where a plain press would start a pan.
    g.press(2.0, 37, true); // tLow is A's end: touching counts
    QVERIFY(g.engine.marqueeStart());
    // The marquee covers 2.0-2.7 s and rows 37 to 41. B is taken although it reaches on to 3.0,
    // and C on row 45 lies outside. C drops out because the marquee replaces the old selection
    // even with Shift held.
    const NoteGestureOutcome step = g.dragTo(2.7, 41);
    QVERIFY(step.selectionChanged);
    QCOMPARE(g.model.selection, QSet<QString>({"A", "B"}));
    QCOMPARE(*g.engine.marqueeCurrent(), g.at(2.7, 41));
    // The selection was already updated during the drag. The release merely ends the marquee and
    // reports no edit, as no note changed.
    const NoteGestureOutcome released = g.release();
    QVERIFY(!released.edit);
    QVERIFY(!g.engine.marqueeStart());
    QCOMPARE(g.model.selection, QSet<QString>({"A", "B"}));
}

void NoteGestureTests::panLocksAnAxis_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("move");
    QTest::addColumn<int>("axis"); // -1: undecided
    QTest::addColumn<double>("expectedViewStart"); // negative: not moved
    QTest::addColumn<double>("expectedPitchCenter");

    using Axis = NoteGestureEngine::PanAxis;
    // 30 rows of 9 points: half a view is 15 rows; the centre starts at 46.
    QTest::newRow("2 points: nothing yet") << 4.0 << QPointF(2, -2) << -1 << -1.0 << 46.0;
    // At zoom 4 the view shows 10 / 4 = 2.5 s across 1000 points. Dragging 3 points to the right
    // moves the view start back by 0.0075 s, from 2.0 to 1.9925.
    QTest::newRow("3 points right: horizontal") << 4.0 << QPointF(3, 2) << int(Axis::horizontal) << 2.0 - 3 * 2.5 / 1000 << 46.0;
    // With equal distances the vertical axis wins. 3 points are a third of a row, and a larger y
    // lowers the centre.
    QTest::newRow("a tie: vertical") << 4.0 << QPointF(3, 3) << int(Axis::vertical) << -1.0 << 46.0 - 3.0 / 9;
    // The axis is still decided, but at zoom 1 the whole audio is in view and there is nowhere to
    // pan, so no view start is reported.
    QTest::newRow("zoom 1: no horizontal pan") << 1.0 << QPointF(50, 0) << int(Axis::horizontal) << -1.0 << 46.0;
    // 900 points are 100 rows, which would take the centre from 46 to -54. It stops at 15, half a
    // view above row 0.
    QTest::newRow("up shows lower pitches, not below half")
        << 4.0 << QPointF(0, 900) << int(Axis::vertical) << -1.0 << 15.0;
    // The centre would reach 146 and stops at 113. With half a view of 15 rows above it the view
    // ends at 128, the upper edge of row 127.
    QTest::newRow("down shows higher pitches, row 127 stays reachable")
        << 4.0 << QPointF(0, -900) << int(Axis::vertical) << -1.0 << 113.0;
}

void NoteGestureTests::panLocksAnAxis()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, move);
    QFETCH(int, axis);
    QFETCH(double, expectedViewStart);
    QFETCH(double, expectedPitchCenter);

    Gesture g({});
    // Replaces the default geometry: 1000 points wide and starting at 2.0 s, so the view has room
    // to move to either side when zoomed in.
    g.roll.geometry = PianoRollGeometry(AxisGeometry{10, zoom, 2.0, 1000}, 10000, 270, 46, 9);
    const QPointF origin(5000, 100);
    g.pressAtPoint(origin);
    const NoteGestureOutcome step = g.dragToPoint(origin + move);
    // -1 stands for undecided in the table and is not converted to the enum. The pan exists by
    // then; it merely has no axis yet.
    if (axis < 0)
        QVERIFY(g.engine.panAxis() == NoteGestureEngine::PanAxis::undecided);
    else
        QVERIFY(g.engine.panAxis() == NoteGestureEngine::PanAxis(axis));
    // The horizontal position comes back in the outcome for the caller to apply, while the pitch
    // centre is written into the model directly.
    QCOMPARE(step.viewStart.has_value(), expectedViewStart >= 0);
    if (step.viewStart)
        QVERIFY(near(*step.viewStart, expectedViewStart));
    QVERIFY(near(g.model.pitchCenter, expectedPitchCenter));
    QCOMPARE(step.verticalViewportChanged, axis == int(NoteGestureEngine::PanAxis::vertical));
    g.release();
    // After the release there is no axis at all, which is different from an axis that is
    // undecided.
    QVERIFY(!g.engine.panAxis());
}

void NoteGestureTests::pressOnEmptySpaceMovesThePlayhead()
{
    Gesture g({note("A", 1.0, 1.5, 38)});
    g.model.selection = {"A"};
    // On empty space the reported time is that of the pointer itself. The selection is left alone,
    // and a pan begins at the same time.
    QVERIFY(near(*g.press(4.0, 40).selectionTime, 4.0));
    QCOMPARE(g.model.selection, QSet<QString>({"A"}));
    QVERIFY(g.engine.panAxis());
    g.release();

    // Without an analysis the press pans and never edits.
    g.roll.hasAnalysis = false;
    // The press lies on note A, so it would pick the note up if there were an analysis.
    const NoteGestureOutcome pan = g.press(1.25, 38);
    QVERIFY(!pan.selectionTime);
    QVERIFY(pan.cursor == NoteGestureOutcome::Cursor::closedHand);
    QVERIFY(!g.engine.draggedAnnotationID());
    // In annotation mode the release leaves the cursor as it is. Outside that mode, checked below,
    // it returns to the open hand.
    QVERIFY(g.release().cursor == NoteGestureOutcome::Cursor::unchanged);

    g.roll.annotationMode = false;
    g.roll.hasAnalysis = true;
    g.press(1.25, 38);
    QVERIFY(g.release().cursor == NoteGestureOutcome::Cursor::openHand);

    g.roll.interactionEnabled = false;
    // With interaction switched off the press is ignored entirely: no redraw, no time and no pan.
    const NoteGestureOutcome locked = g.press(1.25, 38);
    QVERIFY(!locked.redraw && !locked.selectionTime && !g.engine.panAxis());
}

void NoteGestureTests::edgeZoneWinsOverABody()
{
    // B's start lies inside A's body on the same row.
    Gesture g({note("A", 1.0, 2.0, 38), note("B", 1.5, 1.8, 38)});
    // Half a point before B's start and well inside A's body. The edge has to win, or an edge
    // covered by another note could not be grabbed.
    g.press(1.4995, 38);
    QCOMPARE(*g.engine.draggedAnnotationID(), QString("B"));
    QCOMPARE(g.engine.annotationResizeEdge(), std::optional<Edge>(Edge::start));
}

void NoteGestureTests::notesReplacedDuringAGestureAreNotEdited()
{
    Gesture g({note("A", 1.0, 1.5, 38)});
    g.press(1.25, 38);
    // Swaps the list between press and drag. The engine still holds the id A, which is gone, so
    // the drag must do nothing: neither bring A back nor move Z, although Z lies in exactly the
    // same place.
    g.model.notes = {note("Z", 1.0, 1.5, 38)};
    QVERIFY(!g.dragTo(2.0, 38).notesChanged);
    QCOMPARE(g.model.notes, Notes({note("Z", 1.0, 1.5, 38)}));
}

// The engine works on plain points and data, so a guiless main is enough even though the gestures
// belong to a view.
QTEST_GUILESS_MAIN(NoteGestureTests)
#include "tst_notegestures.moc"
