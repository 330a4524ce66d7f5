// The velocity lane: its geometry and knob hits as tables, presses and drags
// through the gesture functions, the edit a drag reports through the view,
// and the stems on grabbed images.
#include "FakeTimelineAxis.h"
#include "LaneTestSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneDrawing.h"
#include "pianoroll/VelocityLaneGeometry.h"
#include "pianoroll/VelocityLaneGesture.h"
#include "pianoroll/VelocityLaneView.h"

#include <QTest>

namespace {

// Every note lasts half a second. The velocity is stored as given, so the tables can pass values
// outside 1 to 127.
MIDINotePreview note(const QString &id, double start, int pitch, int velocity,
                     const QString &status = QStringLiteral("prediction"))
{
    MIDINotePreview n;
    n.id = id;
    n.start = start;
    n.end = start + 0.5;
    n.pitch = pitch;
    n.velocity = velocity;
    n.annotationStatus = status;
    return n;
}

QList<int> velocities(const QList<MIDINotePreview> &notes)
{
    QList<int> result;
    for (const MIDINotePreview &n : notes)
        result.append(n.velocity);
    return result;
}

// A 1000 × 135 lane over 10 s: 100 points a second, and a usable height of
// 127 points, so a stem of velocity v is v points tall and its knob is
// centred at y = 2 + v. Pitch 60 fans by 0, so a note at t has its stem at x = 100 t.
constexpr double laneHeight = 135;

// Wires a lane to a roll, an axis and a document as the application would, and records what the
// lane reports. The callbacks capture this and the widgets point at sibling members, so a fixture
// has to stay where it was built.
struct LaneFixture {
    FakeTimelineAxis axis;
    PianoRollView roll;
    VelocityLaneView lane;
    QList<NoteEdit> edits;
    QList<double> playheadRequests;
    int closes = 0;
    QList<double> resizes;

    LaneFixture()
    {
        roll.resize(1000, 270);
        roll.timeAxis = &axis;
        roll.setDocument(&axis.document);
        roll.gridSubdivision = 1;
        lane.resize(1000, int(laneHeight));
        lane.timeAxis = &axis;
        lane.pianoRoll = &roll;
        lane.setDocument(&axis.document);
        // The callbacks only record. Nothing here applies an edit, moves the playhead or resizes
        // the lane, so a change the tests see in the document was made by the lane itself.
        lane.onChange = [this](const NoteEdit &edit) { edits.append(edit); };
        lane.onPlayheadRequest = [this](double t) { playheadRequests.append(t); };
        lane.onClose = [this] { ++closes; };
        lane.onResize = [this](double h) { resizes.append(h); };
        // Keeps the edit cursor out of the grabbed images unless a test sets a playhead.
        axis.playhead = -1;
    }

    LaneGeometry geometry() const { return lane.laneGeometry(); }
    // One fixed format without alpha, so the pixel tests compare plain opaque colours.
    QImage grab() { return lane.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

class TestVelocityLane : public QObject {
    Q_OBJECT

private slots:
    void geometry_data()
    {
        QTest::addColumn<int>("velocity");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("stem");
        // At 135 points the usable height is 127, which makes one velocity step one point.
        // Velocity 0 counts as 1 and would be 1 point tall, so the minimum lifts it to 2; 300 is
        // cut to 127 before it is scaled.
        QTest::newRow("full scale") << 127 << 135.0 << 127.0;
        QTest::newRow("zero counts as one, then the 2-point minimum") << 0 << 135.0 << 2.0;
        QTest::newRow("three") << 3 << 135.0 << 3.0;
        QTest::newRow("above 127 is clamped") << 300 << 135.0 << 127.0;
        QTest::newRow("never shorter than 2") << 1 << 60.0 << 2.0;
        QTest::newRow("lane shorter than 9 counts as 9") << 127 << 4.0 << 2.0;
    }
    void geometry()
    {
        QFETCH(int, velocity);
        QFETCH(double, height);
        QFETCH(double, stem);
        QCOMPARE(velocityLaneGeometry::stemHeight(velocity, height), stem);
    }

    void knob_and_fan_out()
    {
        // Ten seconds on 1000 points put a note at 1 s at x = 100. In lane coordinates y grows
        // upwards from the bottom edge.
        const LaneGeometry geometry(AxisGeometry{10, 1, 0, 1000}, 1000, laneHeight);
        // The knob is 7 points square around (100, 52), the top of the stem, hence a corner at 100
        // - 3.5 and 52 - 3.5.
        QCOMPARE(velocityLaneGeometry::knobRect(geometry, note("a", 1, 60, 50)), QRectF(96.5, 48.5, 7, 7));
        // Four semitones above 60 shift the stem by 1.8 points, which keeps the notes of a chord
        // apart.
        QCOMPARE(velocityLaneGeometry::stemCentreX(geometry, note("b", 1, 64, 50)), 100 + 4 * 0.45);
        QCOMPARE(velocityLaneGeometry::stemRect(geometry, note("c", 1, 60, 50)), QRectF(98.75, 2, 2.5, 50));
        // The box ends at x = 998 and y = 133, 2 points inside the right and top edges.
        QCOMPARE(velocityLaneGeometry::closeBox(1000, laneHeight), QRectF(980, 116, 18, 17));
    }

    void velocity_step_data()
    {
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("step");
        QTest::newRow("one lane height is 127") << 127.0 << 135.0 << 127;
        // 63.5 / 127 × 127 is exactly half way. The negative row tells the rounding rules apart:
        // half away from zero gives -64, half upwards would give -63.
        QTest::newRow("half a lane rounds half away") << 63.5 << 135.0 << 64;
        QTest::newRow("downwards") << -63.5 << 135.0 << -64;
        // 12 / 24 × 127 = 63.5, rounded to 64. The floor of 24 points keeps a low lane from
        // turning small mouse moves into large steps.
        QTest::newRow("short lane uses 24 points") << 12.0 << 30.0 << 64;
    }
    void velocity_step()
    {
        QFETCH(double, dy);
        QFETCH(double, height);
        QFETCH(int, step);
        QCOMPARE(velocityLaneGeometry::velocityStep(dy, height), step);
    }

    void press_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("selection");
        // The selection and startsDrag are checked only for knob presses and cursorTime only for
        // cursor presses; in the other rows they are fillers.
        QTest::addColumn<bool>("startsDrag");
        QTest::addColumn<double>("cursorTime");
        using Kind = velocityLaneGesture::Press::Kind;
        // Knobs: a at t = 1 (selected), b at t = 2 (not), both velocity 50;
        // the knob centres lie at (100, 52) and (200, 52).
        QTest::newRow("close box wins over the resize zone") << QPointF(985, 132) << false << int(Kind::close)
                                                            << QStringList{} << false << 0.0;
        QTest::newRow("top edge resizes") << QPointF(500, 131) << false << int(Kind::resize) << QStringList{}
                                          << false << 0.0;
        // The knob reaches 3.5 points from its centre and the hit area 3 more, so x = 206.5 is its
        // outer limit. A plain press on an unselected knob replaces the selection, so a and c drop
        // out.
        QTest::newRow("3 points beside a knob hits it") << QPointF(206.5, 52) << false << int(Kind::knob)
                                                        << QStringList{"b"} << true << 0.0;
        // Keeping the selection is what lets a drag from one selected knob move the whole group.
        QTest::newRow("plain click on a selected knob keeps the selection")
            << QPointF(100, 52) << false << int(Kind::knob) << QStringList{"a", "c"} << true << 0.0;
        QTest::newRow("shift adds") << QPointF(200, 52) << true << int(Kind::knob) << QStringList{"a", "b", "c"}
                                    << true << 0.0;
        // The pressed note has just left the selection, so there is nothing under the mouse to
        // drag.
        QTest::newRow("shift on a selected knob deselects, no drag")
            << QPointF(100, 52) << true << int(Kind::knob) << QStringList{"c"} << false << 0.0;
        // The point is on the stem of a but 42 points below its knob. Only knobs take hold of a
        // note, so the press sets the cursor to 100 / 100 = 1 s.
        QTest::newRow("low on a stem moves the cursor") << QPointF(100, 10) << false << int(Kind::editCursor)
                                                        << QStringList{} << false << 1.0;
        // x = 20 is 0.2 s, before the trim start of 0.5 s.
        QTest::newRow("left of the trim clamps to its start")
            << QPointF(20, 80) << false << int(Kind::editCursor) << QStringList{} << false << 0.5;
    }
    void press()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, shift);
        QFETCH(int, kind);
        QFETCH(QStringList, selection);
        QFETCH(bool, startsDrag);
        QFETCH(double, cursorTime);
        const LaneGeometry geometry(AxisGeometry{10, 1, 0, 1000}, 1000, laneHeight);
        const QList<MIDINotePreview> notes{note("a", 1, 60, 50), note("b", 2, 60, 50)};
        const QList<LaneHandle> knobs = velocityLaneGeometry::knobs(notes, geometry, 0.5, 9);
        // The selection names c, which has no note in the list; the expected sets still hold it,
        // so a press must not drop ids it cannot find.
        const auto result = velocityLaneGesture::press(point, geometry, knobs, {"a", "c"}, shift, true, 0.5, 9);
        QCOMPARE(int(result.kind), kind);
        if (result.kind == velocityLaneGesture::Press::Kind::knob) {
            QCOMPARE(result.selection, QSet<QString>(selection.begin(), selection.end()));
            QCOMPARE(result.startsDrag, startsDrag);
        }
        if (result.kind == velocityLaneGesture::Press::Kind::editCursor)
            QCOMPARE(result.editCursorTime, cursorTime);
    }

    void notes_outside_the_trim_or_view_get_no_knob()
    {
        const LaneGeometry geometry(AxisGeometry{10, 2, 2, 1000}, 1000, laneHeight); // 2...7 s in view
        // The first and third notes each fail one condition: 3 s is in view but before the trim at
        // 3.6 s, and 7.5 s is inside the trim but past the view. Pitches 20 and 127 show that the
        // roll's pitch range plays no part.
        const QList<MIDINotePreview> notes{note("before trim", 3, 20, 60), note("in", 4, 100, 60),
                                           note("after view", 7.5, 60, 60), note("any pitch", 5, 127, 60)};
        QStringList ids;
        for (const LaneHandle &knob : velocityLaneGeometry::knobs(notes, geometry, 3.6, 10))
            ids.append(knob.id);
        QCOMPARE(ids, (QStringList{"in", "any pitch"}));
    }

    void drag_moves_every_selected_note_by_one_step()
    {
        const QList<MIDINotePreview> notes{note("a", 1, 60, 40), note("b", 2, 60, 120), note("c", 3, 60, 10)};
        const auto drag = velocityLaneGesture::beginDrag(notes, {"a", "b"});
        // 40 + 64 = 104, while 120 + 64 is held at 127. The unselected c keeps both its velocity
        // and its status.
        const QList<MIDINotePreview> half = velocityLaneGesture::dragged(drag, 64);
        QCOMPARE(velocities(half), (QList<int>{104, 127, 10}));
        QCOMPARE(half[0].annotationStatus, QStringLiteral("edited"));
        QCOMPARE(half[2].annotationStatus, QStringLiteral("prediction"));
        // Each call starts from the notes stored at the start of the drag, not from the previous
        // result, so -500 gives 1 whatever was asked before. The floor is 1, not 0.
        QCOMPARE(velocities(velocityLaneGesture::dragged(drag, -500)), (QList<int>{1, 1, 10}));

        const auto end = velocityLaneGesture::finish(drag, half);
        QVERIFY(end.edit);
        QCOMPARE(end.edit->actionName, QStringLiteral("Change Note Velocity"));
        QCOMPARE(end.edit->before, notes);
        QCOMPARE(end.edit->after, half);
        QVERIFY(!end.putBack);
    }

    void drag_back_to_its_start_reports_nothing_and_leaves_no_edited_mark()
    {
        const QList<MIDINotePreview> notes{note("a", 1, 60, 127), note("b", 2, 60, 30)};
        // Two ways to end where the drag began: a step of 0, and a step of 20 on a note already at
        // 127, which the clamp leaves there.
        for (const auto &[selection, step] : {std::pair{QSet<QString>{"a", "b"}, 0}, std::pair{QSet<QString>{"a"}, 20}}) {
            const auto drag = velocityLaneGesture::beginDrag(notes, selection);
            const QList<MIDINotePreview> current = velocityLaneGesture::dragged(drag, step);
            QVERIFY(!(current == notes)); // marked "edited" while dragging
            // The current list differs from the start only by its edited marks. So finish() has to
            // judge by velocity, and returns the original list in putBack so that the marks go
            // away too.
            const auto end = velocityLaneGesture::finish(drag, current);
            QVERIFY(!end.edit);
            QCOMPARE(end.putBack, std::optional(notes));
        }
    }

    void a_drag_in_the_view_edits_live_and_reports_once()
    {
        LaneFixture f;
        f.axis.document.setNotes({note("a", 1, 60, 40), note("b", 2, 60, 120), note("c", 3, 60, 70)});
        f.roll.selectedAnnotationIDs = {"b"};
        int changes = 0;
        // Connected after setNotes, so that the setup is not counted.
        QObject::connect(&f.axis.document, &EditDocument::notesChanged, [&] { ++changes; });

        // y = 42 is the knob centre of a, 2 + 40. Shift adds a to the selected b, and the drag
        // then moves both.
        sendMouse(f.lane, QEvent::MouseButtonPress, QPointF(100, 42), Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(f.roll.selectedAnnotationIDs, (QSet<QString>{"a", "b"}));
        sendMouse(f.lane, QEvent::MouseMove, QPointF(100, 52));
        QCOMPARE(velocities(f.axis.document.notes()), (QList<int>{50, 127, 70}));
        QVERIFY(f.edits.isEmpty());
        // The step is measured from the press, not from the last move: 106 - 42 = 64, so a becomes
        // 40 + 64 = 104.
        sendMouse(f.lane, QEvent::MouseMove, QPointF(100, 106));
        sendMouse(f.lane, QEvent::MouseButtonRelease, QPointF(100, 106));

        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(velocities(f.edits[0].before), (QList<int>{40, 120, 70}));
        QCOMPARE(velocities(f.edits[0].after), (QList<int>{104, 127, 70}));
        QCOMPARE(f.axis.document.notes(), f.edits[0].after);
        // One change for each of the two moves. The press changes only the selection, and the
        // release reports the edit without setting the notes again.
        QCOMPARE(changes, 2);
    }

    void a_view_drag_that_returns_puts_the_notes_back()
    {
        LaneFixture f;
        const QList<MIDINotePreview> notes{note("a", 1, 60, 40)};
        f.axis.document.setNotes(notes);
        // Up 38 points and back to the press point. The comparison below covers the status as
        // well, so the edited mark must be gone.
        drag(f.lane, QPointF(100, 42), {QPointF(100, 80), QPointF(100, 42)});
        QVERIFY(f.edits.isEmpty());
        QCOMPARE(f.axis.document.notes(), notes);
    }

    void clicks_on_the_frame_and_on_empty_ground()
    {
        LaneFixture f;
        f.axis.setTrim(0.5, 9);
        click(f.lane, QPointF(985, 125));
        QCOMPARE(f.closes, 1);
        click(f.lane, QPointF(20, 60));
        QCOMPARE(f.playheadRequests, (QList<double>{0.5}));

        // The press is in the resize zone at the top edge, and 10 points upwards ask for a height
        // of 145.
        sendMouse(f.lane, QEvent::MouseButtonPress, QPointF(500, 133));
        sendMouse(f.lane, QEvent::MouseMove, QPointF(500, 143));
        sendMouse(f.lane, QEvent::MouseButtonRelease, QPointF(500, 143));
        QCOMPARE(f.resizes, (QList<double>{laneHeight + 10}));

        // Without an analysis the same kinds of click do nothing, so both counts stay at 1.
        f.axis.analysis = false;
        click(f.lane, QPointF(985, 125));
        click(f.lane, QPointF(300, 60));
        QCOMPARE(f.closes, 1);
        QCOMPARE(f.playheadRequests.size(), 1);
    }

    void stems_and_knobs_on_the_image()
    {
        LaneFixture f;
        f.axis.document.setNotes({note("plain", 3, 60, 100), note("edited", 5, 60, 100, QStringLiteral("edited")),
                                  note("selected", 7, 60, 60)});
        f.roll.selectedAnnotationIDs = {"selected"};
        const QImage image = f.grab();
        const QColor background = notePalette::white(0.035);
        // The sample notes share only pitch and status with the drawn ones, so the test counts on
        // the colour not depending on time or velocity.
        const QColor purple = velocityLaneDrawing::stemColour(note("x", 0, 60, 1));
        const QColor blue = velocityLaneDrawing::stemColour(note("x", 0, 60, 1, QStringLiteral("edited")));
        // y = 50 is half way up a stem of 100 points, clear of the knob. The stem covers x from
        // 298.75 to 301.25, so x = 303 further down is background.
        QVERIFY(near(pixelAt(image, 300, 50), over(purple, purple.alphaF(), background)));
        QVERIFY(near(pixelAt(image, 500, 50), over(blue, blue.alphaF(), background)));
        QVERIFY(near(pixelAt(image, 300, 110), background)); // above the knob at 102
        QVERIFY(near(pixelAt(image, 700, 62), Qt::white, 6)); // the selected knob
        QVERIFY(near(pixelAt(image, 303, 50), background));   // beside the stem
    }

    void beat_lines_and_trim_mask_on_the_image()
    {
        LaneFixture f;
        // 2.005 s is x = 200.5, the middle of pixel column 200, so the line falls on one column
        // instead of being shared by two.
        f.axis.setBeats({2.005, 4.005, 6.005});
        BeatMapState map = f.axis.document.beatMap();
        // Bar starts are indices into the beats: 1 is the beat at 4.005 s, which is drawn in the
        // bar colour.
        map.barStarts = {1};
        f.axis.document.setBeatMap(map);
        f.axis.setTrim(1, 9);
        // Its stem would cover x = 950 at y = 40, where the mask is checked below, so a note
        // wrongly drawn there would show.
        f.axis.document.setNotes({note("a", 9.5, 60, 100)}); // after the trim: no stem
        const QImage image = f.grab();
        const QColor background = notePalette::white(0.035);
        QVERIFY(near(pixelAt(image, 200, 40), over(notePalette::white(0.62), 0.18 * 0.5, background), 4));
        QVERIFY(near(pixelAt(image, 400, 40), over(notePalette::rgb(1, 0.73, 0.18), 0.34 * 0.9, background), 4));
        QVERIFY(near(pixelAt(image, 50, 40), notePalette::white(0.025)));  // under the mask
        QVERIFY(near(pixelAt(image, 950, 40), notePalette::white(0.025)));
        QVERIFY(near(pixelAt(image, 300, 40), background));
    }

    void the_edit_cursor_is_drawn_over_the_still_layers()
    {
        LaneFixture f;
        f.axis.document.setNotes({note("a", 8, 60, 100)});
        f.axis.playhead = 4.005;
        const QImage image = f.grab();
        QVERIFY(near(pixelAt(image, 400, 60), over(notePalette::rgb(1, 0.23, 0.16), 0.8, notePalette::white(0.035)), 4));
        // Only the playhead changes between the two grabs. A cursor painted into the kept layers
        // would still be at x = 400 in the second image.
        f.axis.playhead = 6.005;
        const QImage moved = f.grab();
        QVERIFY(near(pixelAt(moved, 400, 60), notePalette::white(0.035)));
        QVERIFY(near(pixelAt(moved, 600, 60), over(notePalette::rgb(1, 0.23, 0.16), 0.8, notePalette::white(0.035)), 4));
    }
};

QTEST_MAIN(TestVelocityLane)
#include "tst_velocitylane.moc"
