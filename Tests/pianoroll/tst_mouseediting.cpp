// Real mouse sequences on the roll: a double click adds a note, a drag edits
// the document live and is reported once at the release, Alt copies, and the
// pan shows the closed hand.
#include "FakeTimelineAxis.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Sends mouse presses, moves and releases to a real PianoRollView and checks what they do to the
// notes, the selection and the cursor. EditingRoll sets up the roll with its axis and document and
// records three streams: finished edits, selection times and the document's change signals. A drag
// changes the document at each move, while the finished edit is reported at the release, so the
// tests look at the streams before and after it. Points turn into music at 100 a second and 9 a
// row.
MIDINotePreview note(const QString &id, double start, double end, int pitch)
{
    return {id, start, end, pitch, 100, QStringLiteral("prediction"), {}};
}

// One call of onAnnotationChange: the whole note list before and after the gesture, and the name
// of the action.
struct ReportedEdit {
    QList<MIDINotePreview> before;
    QList<MIDINotePreview> after;
    QString actionName;
};

// A 1000 × 270 roll over 10 s (100 points per second) in annotation mode on
// the melodic rows; row 60 spans widget y 126...135.
struct EditingRoll {
    // The axis is declared before the roll because the roll keeps pointers to it and its document;
    // members are destroyed in reverse order, so the axis outlives the roll.
    FakeTimelineAxis axis;
    PianoRollView roll;
    QList<ReportedEdit> edits;
    QList<double> selections;
    QList<EditDocument::Change> liveChanges;

    explicit EditingRoll(QList<MIDINotePreview> notes = {})
    {
        roll.resize(1000, 270);
        roll.timeAxis = &axis;
        roll.waveformHooks = &axis;
        roll.setDocument(&axis.document);
        roll.setNotes(std::move(notes));
        roll.pitchCenter = 60;
        roll.annotationMode = true;
        roll.annotationPitches = PianoRollView::melodicAnnotationPitches();
        roll.onAnnotationChange = [this](const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                                         const QString &name) { edits.append({before, after, name}); };
        roll.onAnnotationSelection = [this](double seconds) { selections.append(seconds); };
        // The connection is made after setNotes, so signals sent while the first notes are loaded
        // are not recorded.
        QObject::connect(&axis.document, &EditDocument::notesChanged, &roll,
                         [this](EditDocument::Change change) { liveChanges.append(change); });
    }

    // A move with the left button held, as the window system sends it.
    void dragTo(QPoint position, Qt::KeyboardModifiers modifiers = {})
    {
        // A move names no button as its cause, but lists the left one as held. Without that a
        // widget takes it for hovering and not for a drag.
        QMouseEvent move(QEvent::MouseMove, position, roll.mapToGlobal(position), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        // sendEvent delivers at once, so the test can check the roll right after dragTo returns.
        QApplication::sendEvent(&roll, &move);
    }
};

// Widget y counts downwards, so a smaller value is a higher pitch.
constexpr int row60 = 130;

} // namespace

class MouseEditingTests : public QObject {
    Q_OBJECT

private slots:
    void doubleClickAddsOneNote()
    {
        EditingRoll r;
        QTest::mouseClick(&r.roll, Qt::LeftButton, {}, QPoint(300, row60));
        QTest::mouseDClick(&r.roll, Qt::LeftButton, {}, QPoint(300, row60));
        QCOMPARE(r.edits.size(), 1);
        QCOMPARE(r.edits[0].actionName, QString("Add Note Annotation"));
        QVERIFY(r.edits[0].before.isEmpty());
        QCOMPARE(r.edits[0].after, r.roll.notes());
        QCOMPARE(r.roll.notes().size(), 1);
        const MIDINotePreview &added = r.roll.notes()[0];
        QCOMPARE(added.pitch, 60);
        QCOMPARE(added.start, 3.0);
        // The new note starts at x 300 / 100 = 3 s and gets a length of 0.35 s.
        QCOMPARE(added.end, 3.35);
        QCOMPARE(r.roll.selectedAnnotationIDs, QSet<QString>({added.id}));
        QCOMPARE(r.selections.first(), 3.0); // the first click moved the playhead
        QCOMPARE(r.selections.last(), 3.0);
    }

    void dragEditsLiveAndReportsOnceAtTheRelease()
    {
        const QList<MIDINotePreview> notes{note("a", 2.0, 3.0, 60), note("b", 6.0, 7.0, 64)};
        EditingRoll r(notes);
        r.liveChanges.clear();
        // Note a covers x 200 to 300. The press in its middle is well away from both edges, so the
        // drag moves the note and does not resize it.
        QTest::mousePress(&r.roll, Qt::LeftButton, {}, QPoint(250, row60));
        QCOMPARE(r.roll.selectedAnnotationIDs, QSet<QString>({"a"}));
        r.dragTo(QPoint(350, row60));
        QCOMPARE(r.roll.notes()[0].start, 3.0);
        r.dragTo(QPoint(450, row60 - 18)); // two rows up
        // The movement counts from the press: 450 - 250 = 200 points, or 2 s, added to the
        // original start at 2. Adding it to the start left by the first move would give 5.
        QCOMPARE(r.roll.notes()[0].start, 4.0);
        QCOMPARE(r.roll.notes()[0].pitch, 62);
        QCOMPARE(r.roll.orderedNotes()[0].start, 4.0); // the drawing follows
        // Two moves give two changes. The press selects the note without changing the document.
        QCOMPARE(r.liveChanges, QList<EditDocument::Change>(2, EditDocument::Change::edited));
        QVERIFY(r.edits.isEmpty());

        QTest::mouseRelease(&r.roll, Qt::LeftButton, {}, QPoint(450, row60 - 18));
        QCOMPARE(r.edits.size(), 1);
        QCOMPARE(r.edits[0].actionName, QString("Move Note Annotation"));
        // The list before is the one from the press, not the one left by the last move, so a
        // single report covers the whole drag.
        QCOMPARE(r.edits[0].before, notes);
        QCOMPARE(r.edits[0].after, r.roll.notes());
        QCOMPARE(r.selections.last(), 4.0);
    }

    void altDragCopies()
    {
        EditingRoll r({note("a", 2.0, 3.0, 60)});
        QTest::mousePress(&r.roll, Qt::LeftButton, Qt::AltModifier, QPoint(250, row60));
        r.dragTo(QPoint(550, row60), Qt::AltModifier);
        QTest::mouseRelease(&r.roll, Qt::LeftButton, Qt::AltModifier, QPoint(550, row60));
        QCOMPARE(r.roll.notes().size(), 2);
        QCOMPARE(r.roll.notes()[0].start, 2.0);
        // The copy moves 300 points, from 2 to 5 s, and is added after the original, which stays
        // in place.
        QCOMPARE(r.roll.notes()[1].start, 5.0);
        QCOMPARE(r.edits.size(), 1);
        QCOMPARE(r.edits[0].actionName, QString("Copy Note"));
        QCOMPARE(r.edits[0].before.size(), 1);
    }

    void panShowsTheClosedHand()
    {
        EditingRoll r;
        r.roll.annotationMode = false;
        QTest::mousePress(&r.roll, Qt::LeftButton, {}, QPoint(500, row60));
        QCOMPARE(r.roll.cursor().shape(), Qt::ClosedHandCursor);
        r.dragTo(QPoint(500, row60 + 90)); // ten rows down shows higher pitches
        // 90 points are 10 rows, so the centre goes from 60 to 70. With annotation mode off the
        // same drag pans and leaves the notes alone.
        QCOMPARE(r.roll.pitchCenter, 70.0);
        QTest::mouseRelease(&r.roll, Qt::LeftButton, {}, QPoint(500, row60 + 90));
        QCOMPARE(r.roll.cursor().shape(), Qt::OpenHandCursor);
        QVERIFY(r.edits.isEmpty());
    }
};

QTEST_MAIN(MouseEditingTests)
#include "tst_mouseediting.moc"
