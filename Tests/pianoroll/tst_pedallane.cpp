// The pedal lane: its value scale and handle hits as tables, presses, drags
// and commands through the editing functions, the edits the view reports,
// and the curve and handles on grabbed images.
#include "FakeTimelineAxis.h"
#include "LaneTestSupport.h"
#include "pianoroll/NotePalette.h"
#include "pianoroll/PedalLaneEditing.h"
#include "pianoroll/PedalLaneGeometry.h"
#include "pianoroll/PedalLaneView.h"

#include <QKeyEvent>
#include <QTest>

namespace {

PedalEvent pedal(const QString &id, double time, int value)
{
    return PedalEvent{id, time, value};
}

// Keeps the list's order, so comparing the result also checks how the events were sorted.
QStringList ids(const QList<PedalEvent> &events)
{
    QStringList result;
    for (const PedalEvent &e : events)
        result.append(e.id);
    return result;
}

QSet<QString> idSet(const QStringList &list)
{
    return QSet<QString>(list.begin(), list.end());
}

// A 1000 × 141 lane over 10 s: 100 points a second, and depth v at y = 7 + v.
constexpr double laneHeight = 141;
const LaneGeometry geometry(AxisGeometry{10, 1, 0, 1000}, 1000, laneHeight);

// A lane wired to a fake axis, recording what the lane reports. The axis is declared before the
// lane because the lane is given pointers to it and its document: members are destroyed in reverse
// order, so the lane goes first.
struct LaneFixture {
    FakeTimelineAxis axis;
    PedalLaneView lane;
    QList<PedalEdit> edits;
    QList<double> playheadRequests;

    LaneFixture()
    {
        // The same size as the geometry above, so x = 100 t and y = 7 + v hold for mouse points
        // and for pixels read from grabbed images.
        lane.resize(1000, int(laneHeight));
        lane.timeAxis = &axis;
        lane.setDocument(&axis.document);
        // Both callbacks capture the fixture's address, so it must stay where it was built.
        lane.onChange = [this](const PedalEdit &edit) { edits.append(edit); };
        lane.onPlayheadRequest = [this](double t) { playheadRequests.append(t); };
    }

    // sendEvent delivers to the lane before it returns, so neither keyboard focus nor an event
    // loop is needed and the event can live on the stack.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(&lane, &event);
    }
    QImage grab() { return lane.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

// Qt Test runs a slot that has a partner ending in _data once for each of its rows. The slots up
// to right_click_picks_what_to_delete call the geometry and editing functions on plain lists; the
// later ones each build a fresh LaneFixture, so no selection or edit carries over between tests.
class TestPedalLane : public QObject {
    Q_OBJECT

private slots:
    // The rows fit (y - 7) / (height - 14) × 127, held to 0...127. At height 141 one point is one
    // step of depth.
    void value_scale_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("value");
        QTest::newRow("bottom inset is 0") << 7.0 << 141.0 << 0;
        QTest::newRow("below the inset is 0") << 2.0 << 141.0 << 0;
        QTest::newRow("top inset is 127") << 134.0 << 141.0 << 127;
        QTest::newRow("above it is 127") << 140.0 << 141.0 << 127;
        QTest::newRow("halves round away") << 7.5 + 63 << 141.0 << 64;
        // The two insets use up all 14 points, so the span counts as 1 instead of 0, which would
        // divide by zero: 0.5 / 1 × 127 = 63.5, rounded to 64.
        QTest::newRow("a lane 14 high spans one point") << 7.5 << 14.0 << 64;
    }
    void value_scale()
    {
        QFETCH(double, y);
        QFETCH(double, height);
        QFETCH(int, value);
        QCOMPARE(pedalLaneGeometry::valueAtY(y, height), value);
    }

    void handles_start_level_and_sorting()
    {
        // Half of the 10 s fills 1000 points, so 200 points a second: a, 1 s into the view, is
        // centred at x = 200 and y = 7 + 127 = 134. The other two events are out of view and get
        // no handle.
        const LaneGeometry zoomed(AxisGeometry{10, 2, 2, 1000}, 1000, laneHeight); // 2...7 s
        const QList<PedalEvent> events{pedal("early", 1, 90), pedal("a", 3, 200), pedal("late", 8, 10)};
        const QList<LaneHandle> handles = pedalLaneGeometry::handles(events, zoomed);
        QCOMPARE(handles.size(), 1);
        QCOMPARE(handles[0], (LaneHandle{"a", QRectF(196, 130, 8, 8)})); // value clamped to 127
        // The level is the depth of the last event at or before the time: "early" still holds at 2
        // s, nothing has happened by 0.5 s, and a counts from exactly 3 s.
        QCOMPARE(pedalLaneGeometry::startLevel(events, 2), 90);
        QCOMPARE(pedalLaneGeometry::startLevel(events, 0.5), 0);
        QCOMPARE(pedalLaneGeometry::startLevel(events, 3), 127);
        QCOMPARE(ids(pedalLaneEditing::sortedByTime({pedal("b", 2, 0), pedal("a", 1, 0), pedal("c", 2, 0)})),
                 (QStringList{"a", "b", "c"}));
    }

    // The handles are centred at (100, 27) and (300, 107). The first row is 5 points off b on both
    // axes, so the hit area is a square, not a circle, and the playhead takes the pointer's 3.05
    // s, not b's 3 s. An empty dragged id and a playhead of -1 stand for no value.
    void press_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<double>("playhead");
        // Events a at (1 s, 20) and b at (3 s, 100); a is selected; trim 0.5...9.
        QTest::newRow("within 5 points grabs") << QPointF(305, 102) << false << QStringList{"a", "b"}
                                               << QStringList{"b"} << "b" << 3.05;
        QTest::newRow("shift grabs both") << QPointF(300, 107) << true << QStringList{"a", "b"}
                                          << QStringList{"a", "b"} << "b" << 3.0;
        QTest::newRow("shift on the selected one deselects") << QPointF(100, 27) << true << QStringList{"a", "b"}
                                                             << QStringList{} << "" << -1.0;
        // The added event is also the one dragged, so the same press can go on to move it.
        QTest::newRow("empty ground adds") << QPointF(500, 70) << false << QStringList{"a", "b", "new"}
                                           << QStringList{"new"} << "new" << 5.0;
        QTest::newRow("shift on empty ground keeps the selection")
            << QPointF(500, 70) << true << QStringList{"a", "b", "new"} << QStringList{"a", "new"} << "new" << 5.0;
        // x = 10 is 0.1 s, so event and playhead are both held to 0.5 s, and the new event sorts
        // ahead of a.
        QTest::newRow("left of the trim adds at its start") << QPointF(10, 70) << false
                                                            << QStringList{"new", "a", "b"} << QStringList{"new"}
                                                            << "new" << 0.5;
    }
    void press()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, shift);
        QFETCH(QStringList, events);
        QFETCH(QStringList, selection);
        QFETCH(QString, dragged);
        QFETCH(double, playhead);
        const QList<PedalEvent> before{pedal("a", 1, 20), pedal("b", 3, 100)};
        const auto result = pedalLaneEditing::press(before, {"a"}, pedalLaneGeometry::handles(before, geometry),
                                                    geometry, {0.5, 9}, point, shift, "new");
        QCOMPARE(ids(result.events), events);
        QCOMPARE(result.selection, idSet(selection));
        QCOMPARE(result.draggedID.value_or(QString()), dragged);
        QCOMPARE(result.playhead.value_or(-1), playhead);
        // The rows that add an event all press at y = 70, and 70 - 7 = 63. A mismatch in the ids
        // has already ended the test above, so the index is valid here.
        if (dragged == "new")
            QCOMPARE(result.events[events.indexOf("new")].value, 63);
    }

    // Only events found in the originals change, so d stays as it is. Times shift by a difference,
    // but the depth is one value given to all of them.
    void drag_moves_the_selection_in_time_and_sets_one_depth()
    {
        const QList<PedalEvent> events{pedal("a", 1, 20), pedal("b", 2, 100), pedal("c", 3, 50), pedal("d", 6, 5)};
        QHash<QString, PedalEvent> originals{{"a", events[0]}, {"b", events[1]}, {"c", events[2]}};
        const QList<PedalEvent> sideways = pedalLaneEditing::dragged(events, originals, 0.5, 70, {0, 10});
        QCOMPARE(sideways, (QList<PedalEvent>{pedal("a", 1.5, 70), pedal("b", 2.5, 70), pedal("c", 3.5, 70),
                                              pedal("d", 6, 5)}));
        // Each event is held to the trim on its own: 1 - 5, 2 - 5 and 3 - 5 all become 0.5, and
        // the spacing is lost. A nudge keeps it.
        const QList<PedalEvent> pushed = pedalLaneEditing::dragged(events, originals, -5, 0, {0.5, 10});
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pushed[i].time, 0.5); // bunched up at the trim start
        // a moves to 5 s, past b and c but short of d, and the result is sorted again. An event's
        // index may therefore change during a drag; its id doesn't.
        const QList<PedalEvent> past = pedalLaneEditing::dragged(events, {{"a", events[0]}}, 4, 20, {0, 10});
        QCOMPARE(ids(past), (QStringList{"b", "c", "a", "d"}));
    }

    void nudge_data()
    {
        QTest::addColumn<double>("timeDelta");
        QTest::addColumn<int>("valueDelta");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QList<double>>("times");
        QTest::addColumn<QList<int>>("values");
        // a (1 s, 10) and b (2 s, 127) selected, c (5 s, 64) not; trim 0.5...9.
        QTest::newRow("later") << 0.25 << 0 << true << QList<double>{1.25, 2.25, 5} << QList<int>{10, 127, 64};
        // The step is shortened for the whole group: a has room for only 0.5 s, so b also moves by
        // 0.5 s, from 2 to 1.5.
        QTest::newRow("the group stops at the trim start")
            << -3.0 << 0 << true << QList<double>{0.5, 1.5, 5} << QList<int>{10, 127, 64};
        // Depth steps aren't shortened as time steps are: b has no room, so a stays at 10 too.
        QTest::newRow("a value past 127 is refused") << 0.0 << 1 << false << QList<double>{} << QList<int>{};
        QTest::newRow("down") << 0.0 << -10 << true << QList<double>{1, 2, 5} << QList<int>{0, 117, 64};
        QTest::newRow("nothing to do") << 0.0 << 0 << false << QList<double>{} << QList<int>{};
    }
    void nudge()
    {
        QFETCH(double, timeDelta);
        QFETCH(int, valueDelta);
        QFETCH(bool, done);
        QFETCH(QList<double>, times);
        QFETCH(QList<int>, values);
        const QList<PedalEvent> events{pedal("a", 1, 10), pedal("b", 2, 127), pedal("c", 5, 64)};
        const auto result = pedalLaneEditing::nudged(events, {"a", "b"}, timeDelta, valueDelta, {0.5, 9});
        QCOMPARE(bool(result), done);
        // The refused rows have empty expected lists, which the loop below would index out of
        // range.
        if (!result)
            return;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE((*result)[i].time, times[i]);
            QCOMPARE((*result)[i].value, values[i]);
        }
    }

    // A step starts from the end of the selection that faces the direction: with a and b selected,
    // 1 goes on from b. An empty target means no event.
    void adjacent_event_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("target");
        // a (1 s), c and b both at 2 s (ordered by id: b, c), d (3 s).
        QTest::newRow("next after the last selected") << QStringList{"a", "b"} << 1 << "c";
        QTest::newRow("previous before the first selected") << QStringList{"c"} << -1 << "b";
        QTest::newRow("nothing selected, next is the first") << QStringList{} << 1 << "a";
        QTest::newRow("nothing selected, previous is the last") << QStringList{} << -1 << "d";
        QTest::newRow("past the end") << QStringList{"d"} << 1 << "";
        QTest::newRow("direction 0") << QStringList{"a"} << 0 << "";
    }
    void adjacent_event()
    {
        QFETCH(QStringList, selection);
        QFETCH(int, direction);
        QFETCH(QString, target);
        // c is listed before b, so the rows pass only if equal times are ordered by id, not by
        // place in the list.
        const QList<PedalEvent> events{pedal("a", 1, 0), pedal("c", 2, 0), pedal("b", 2, 0), pedal("d", 3, 0)};
        const auto result = pedalLaneEditing::adjacentEvent(events, idSet(selection), direction);
        QCOMPARE(result ? result->id : QString(), target);
    }

    // A handle outside the selection is picked alone, which spares a; one inside it brings the
    // whole selection. A point off the handles gives no set at all, so there is nothing to delete.
    void right_click_picks_what_to_delete()
    {
        const QList<PedalEvent> events{pedal("a", 1, 20), pedal("b", 3, 100)};
        const QList<LaneHandle> handles = pedalLaneGeometry::handles(events, geometry);
        QCOMPARE(pedalLaneEditing::rightClickSelection(handles, {"a"}, QPointF(300, 107)),
                 std::optional(QSet<QString>{"b"}));
        QCOMPARE(pedalLaneEditing::rightClickSelection(handles, {"a", "b"}, QPointF(300, 107)),
                 std::optional(QSet<QString>{"a", "b"}));
        QVERIFY(!pedalLaneEditing::rightClickSelection(handles, {"a"}, QPointF(600, 50)));
    }

    void a_click_on_empty_ground_adds_one_reported_event()
    {
        LaneFixture f;
        click(f.lane, QPointF(400, 57));
        QCOMPARE(f.axis.document.pedalEvents().size(), 1);
        const PedalEvent added = f.axis.document.pedalEvents()[0];
        QCOMPARE(added.time, 4.0);
        QCOMPARE(added.value, 50);
        QCOMPARE(added.id, added.id.toUpper());
        QCOMPARE(f.lane.selectedEventIDs(), QSet<QString>{added.id});
        QCOMPARE(f.playheadRequests, QList<double>{4.0});
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0], (PedalEdit{"Edit Sustain Pedal", {}, {added}}));

        // A grab without a move must not take the pointer's depth, which would be 59 - 7 = 52
        // instead of 50.
        click(f.lane, QPointF(402, 59)); // on its handle: nothing changes
        QCOMPARE(f.edits.size(), 1);
    }

    void a_drag_edits_live_and_reports_once()
    {
        LaneFixture f;
        f.axis.document.setPedalEvents({pedal("a", 1, 20), pedal("b", 2, 100)}, EditDocument::Change::loaded);
        f.lane.setSelectedEventIDs({"a", "b"});
        sendMouse(f.lane, QEvent::MouseButtonPress, QPointF(100, 27));
        // 50 points to the right is 0.5 s, and y = 87 is depth 80. Both selected events follow,
        // though only a's handle is held.
        sendMouse(f.lane, QEvent::MouseMove, QPointF(150, 87));
        QCOMPARE(f.axis.document.pedalEvents(), (QList<PedalEvent>{pedal("a", 1.5, 80), pedal("b", 2.5, 80)}));
        // The document already holds the moved events, but the edit waits for the release and then
        // starts from the list as it was at the press.
        QVERIFY(f.edits.isEmpty());
        sendMouse(f.lane, QEvent::MouseButtonRelease, QPointF(150, 87));
        QCOMPARE(f.edits.size(), 1);
        QCOMPARE(f.edits[0].before, (QList<PedalEvent>{pedal("a", 1, 20), pedal("b", 2, 100)}));
        QCOMPARE(f.edits[0].after, f.axis.document.pedalEvents());
    }

    void delete_that_removes_nothing_reports_nothing()
    {
        LaneFixture f;
        f.axis.document.setPedalEvents({pedal("a", 1, 20), pedal("b", 2, 100)});
        QVERIFY(!f.lane.deleteSelectedEvents());
        f.lane.setSelectedEventIDs({"a"});
        // The selected id is missing from the new list, so the commands below have nothing to act
        // on and must return false.
        f.axis.document.setPedalEvents({pedal("c", 1, 20)}, EditDocument::Change::loaded);
        QVERIFY(f.lane.selectedEventIDs().isEmpty()); // no stale id survives a new list
        QVERIFY(!f.lane.deleteSelectedEvents());
        QVERIFY(!f.lane.moveSelectedEvents(1, 0));
        QVERIFY(!f.lane.selectedEventTimeRange());
        QVERIFY(f.edits.isEmpty());
        QCOMPARE(f.lane.selectAdjacentEvent(1), true); // starts from nothing selected
        QCOMPARE(f.lane.selectedEventIDs(), QSet<QString>{"c"});
    }

    void select_all_then_delete_is_one_change()
    {
        LaneFixture f;
        const QList<PedalEvent> events{pedal("a", 1, 20), pedal("b", 2, 100)};
        f.axis.document.setPedalEvents(events);
        f.key(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(f.lane.selectedEventTimeRange(), std::optional(std::pair{1.0, 2.0}));
        f.key(Qt::Key_Backspace);
        QVERIFY(f.axis.document.pedalEvents().isEmpty());
        QVERIFY(f.lane.selectedEventIDs().isEmpty());
        // One edit covers both events, so a single restore can bring them back.
        QCOMPARE(f.edits, (QList<PedalEdit>{{"Edit Sustain Pedal", events, {}}}));
    }

    void right_click_deletes_the_handle_under_it()
    {
        LaneFixture f;
        f.axis.document.setPedalEvents({pedal("a", 1, 20), pedal("b", 2, 100), pedal("c", 3, 50)});
        f.lane.setSelectedEventIDs({"a", "c"});
        // The press alone deletes; no release is sent. b isn't selected, so a and c stay.
        sendMouse(f.lane, QEvent::MouseButtonPress, QPointF(200, 107), Qt::RightButton);
        QCOMPARE(ids(f.axis.document.pedalEvents()), (QStringList{"a", "c"}));
        // The delete emptied the selection: now only the handle clicked goes.
        sendMouse(f.lane, QEvent::MouseButtonPress, QPointF(100, 27), Qt::RightButton);
        QCOMPARE(ids(f.axis.document.pedalEvents()), QStringList{"c"});
        QCOMPARE(f.edits.size(), 2);
    }

    void a_reported_edit_restores_both_ways()
    {
        LaneFixture f;
        f.axis.document.setPedalEvents({pedal("a", 1, 20)});
        f.lane.setSelectedEventIDs({"a"});
        QVERIFY(f.lane.moveSelectedEvents(0.5, 10));
        QCOMPARE(f.playheadRequests, QList<double>{1.5});
        // value(0) gives a default edit if none was reported, where [0] would be out of range.
        const PedalEdit edit = f.edits.value(0);
        f.axis.document.restore(edit, EditDocument::Side::before);
        // Read from the lane, not the document, to check that the lane follows a restore.
        QCOMPARE(f.lane.events(), (QList<PedalEvent>{pedal("a", 1, 20)}));
        f.axis.document.restore(edit, EditDocument::Side::after);
        QCOMPARE(f.lane.events(), (QList<PedalEvent>{pedal("a", 1.5, 30)}));
        QCOMPARE(f.lane.selectedEventIDs(), QSet<QString>{"a"});
    }

    void curve_and_handles_on_the_image()
    {
        LaneFixture f;
        // Depths 30 and 100 lie at y = 37 and 107. The event at -1 s has no place in view but sets
        // the level up to 3 s.
        f.axis.document.setPedalEvents({pedal("before", -1, 30), pedal("up", 3, 100), pedal("down", 6, 30)});
        f.lane.setSelectedEventIDs({"down"});
        const QImage image = f.grab();
        const QColor background = notePalette::white(0.03);
        // The curve is slightly transparent, so the expected colour is its blend with the
        // background.
        const QColor curve = over(notePalette::rgb(0.3, 0.72, 1), 0.95, background);
        QVERIFY(near(pixelAt(image, 150, 37.5), curve));  // the start level from the event before the view
        QVERIFY(near(pixelAt(image, 450, 107.5), curve)); // pedal down
        QVERIFY(near(pixelAt(image, 300.5, 70), curve));  // the step up
        QVERIFY(near(pixelAt(image, 150, 60), background));
        QVERIFY(near(pixelAt(image, 450, 37.5), background));
        // Inside the 8-point handle centred at (300, 107), but off the curve's lines through that
        // centre.
        QVERIFY(near(pixelAt(image, 302.5, 105.5), notePalette::rgb(0.3, 0.72, 1), 6)); // plain handle
        QVERIFY(near(pixelAt(image, 602.5, 35.5), Qt::white, 6));                     // selected handle
        QVERIFY(near(pixelAt(image, 600, 42.5), notePalette::rgb(0.2, 0.65, 1), 40));   // its ring
    }

    void without_an_analysis_clicks_do_nothing_and_only_the_background_shows()
    {
        LaneFixture f;
        f.axis.analysis = false;
        // This event's handle would cover (100, 107), so the background colour read there below
        // shows that it isn't drawn.
        f.axis.document.setPedalEvents({pedal("a", 1, 100)});
        click(f.lane, QPointF(400, 57));
        QCOMPARE(f.axis.document.pedalEvents().size(), 1);
        QVERIFY(f.edits.isEmpty());
        QVERIFY(near(pixelAt(f.grab(), 100, 107.5), notePalette::white(0.03)));
    }
};

// Creates the application object, which widgets need, before running the tests. The moc file is
// included after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPedalLane)
#include "tst_pedallane.moc"
