// The roll's note list and its derived order, the selection, the callbacks,
// the tooltip, right click and the scroll wheel.
#include "FakeTimelineAxis.h"
#include "pianoroll/PianoRollView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

namespace {

// Leaves every field not set here, such as the velocity, at its default; tests that depend on one
// set it themselves.
MIDINotePreview note(const QString &id, double start, double end, int pitch)
{
    MIDINotePreview n;
    n.id = id;
    n.start = start;
    n.end = end;
    n.pitch = pitch;
    return n;
}

// Reduces a note list to its identifiers in list order, so a comparison checks order alone.
QStringList ids(const QList<MIDINotePreview> &notes)
{
    QStringList result;
    for (const MIDINotePreview &n : notes)
        result.append(n.id);
    return result;
}

// A 1000 × 270 roll over 10 s; row 60 spans widget y 126...135.
struct RollFixture {
    // Declared before the roll, so it is destroyed after it: the roll holds pointers to this axis.
    FakeTimelineAxis axis;
    PianoRollView roll;
    int verticalViewportCalls = 0;

    // The counting callback is installed last, so nothing the setup triggers is counted and each
    // test starts from 0. It captures `this`, so a fixture has to stay where it was built.
    RollFixture()
    {
        roll.resize(1000, 270);
        roll.timeAxis = &axis;
        roll.setDocument(&axis.document);
        roll.waveformHooks = &axis;
        roll.onVerticalViewport = [this] { ++verticalViewportCalls; };
    }
};

// A height inside row 60. Across the roll, 100 pixels are one second, so x 250 is 2.5 s, the
// middle of a note lasting from 2 to 3 s.
constexpr double row60WidgetY = 130;

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// `_data` supplies a table. Every test builds its own roll, so none depends on another having run.
class TestView : public QObject {
    Q_OBJECT

private slots:
    // "a" starts first. The other three start at 1: "b" and "d" tie on pitch 62 and stay in the
    // order given, and "c" follows with pitch 64. `notes()` still returns the list as it was set.
    void notes_are_ordered_by_start_then_pitch_stably()
    {
        PianoRollView roll;
        roll.setNotes({note("c", 1, 2, 64), note("a", 0, 1, 60), note("b", 1, 3, 62),
                       note("d", 1, 2, 62)});
        QCOMPARE(ids(roll.orderedNotes()), (QStringList{"a", "b", "d", "c"}));
        QCOMPARE(ids(roll.notes()), (QStringList{"c", "a", "b", "d"}));
    }

    // Each new set of notes starts from the last order; whatever moved, the
    // order is the one a fresh stable sort gives.
    void order_follows_edits_data()
    {
        QTest::addColumn<int>("moved"); // notes whose start changes, spread over the list
        QTest::addColumn<double>("shift");
        QTest::newRow("one note a little") << 1 << 0.3;
        QTest::newRow("one note across the whole piece") << 1 << -90.0;
        // Starts are whole seconds, so a shift of exactly 1 puts the moved notes on starts already
        // in use and makes new ties.
        QTest::newRow("onto the others' times") << 5 << 1.0;
        QTest::newRow("every note") << 400 << 7.5;
    }
    void order_follows_edits()
    {
        QFETCH(int, moved);
        QFETCH(double, shift);
        QList<MIDINotePreview> notes;
        // 37 and 100 share no factor, so each start from 0 to 99 occurs four times. Notes 300
        // apart share start and pitch: 0 and 300 both start at 0 with pitch 60, and only document
        // order separates them.
        for (int i = 0; i < 400; ++i) // starts repeat, pitches too: ties to keep in document order
            notes.append(note(QString::number(i), (i * 37 % 100) * 1.0, (i * 37 % 100) + 0.5, 60 + i % 3));
        PianoRollView roll;
        roll.setNotes(notes);
        // The same roll and the same list go through all rounds, so each round's edits pile on the
        // last and the roll reorders from an order it derived itself.
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < moved; ++k) {
                // 97 shares no factor with 400, so moving 400 notes reaches each exactly once.
                // With one note moved, the rounds pick notes 0, 13 and 26.
                MIDINotePreview &n = notes[(k * 97 + round * 13) % notes.size()];
                // Stops at 0: with a shift of -90, notes 13 and 26 go from 81 and 62 to the very
                // start and tie with the notes already there.
                n.start = std::max(0.0, n.start + shift);
                n.end = n.start + 0.5;
            }
            roll.setNotes(notes);
            QList<MIDINotePreview> expected = notes;
            // The reference order. The comparison treats equal start and pitch as equivalent, and
            // the stable sort then leaves such notes in document order, which the roll has to
            // match.
            std::stable_sort(expected.begin(), expected.end(), [](const MIDINotePreview &a, const MIDINotePreview &b) {
                return a.start != b.start ? a.start < b.start : a.pitch < b.pitch;
            });
            QCOMPARE(ids(roll.orderedNotes()), ids(expected));
        }
    }

    void prefixMaxEnds_data()
    {
        // Entry i is the latest end among ordered notes 0 to i, so the list never decreases. A
        // first note ending at 5 therefore hides the ends 2 and 4 after it, and the running
        // maximum starts from 0, which is why an end of -2 gives 0.
        QTest::addColumn<QList<MIDINotePreview>>("notes");
        QTest::addColumn<QList<double>>("ends");
        QTest::newRow("long first note")
            << QList<MIDINotePreview>{note("a", 0, 5, 60), note("b", 1, 2, 60), note("c", 3, 4, 60)}
            << QList<double>{5, 5, 5};
        QTest::newRow("rising") << QList<MIDINotePreview>{note("a", 0, 1, 60), note("b", 2, 3, 60)}
                                << QList<double>{1, 3};
        QTest::newRow("never below 0") << QList<MIDINotePreview>{note("a", -3, -2, 60)}
                                       << QList<double>{0};
    }
    void prefixMaxEnds()
    {
        QFETCH(QList<MIDINotePreview>, notes);
        QFETCH(QList<double>, ends);
        PianoRollView roll;
        roll.setNotes(notes);
        QCOMPARE(roll.prefixMaxEnds(), ends);
    }

    // Centring happens when the list goes from empty to filled: pitches 40 and 61 give 50.5,
    // halfway. Replacing filled with filled leaves the view where it is, even for pitch 100.
    // Emptying the list also keeps the centre, but the next notes count as first ones again and
    // centre at 80.
    void first_notes_centre_the_view_once()
    {
        RollFixture f;
        f.roll.setNotes({});
        QCOMPARE(f.verticalViewportCalls, 0);
        f.roll.setNotes({note("a", 0, 1, 40), note("b", 1, 2, 61)});
        QCOMPARE(f.roll.pitchCenter, 50.5);
        QCOMPARE(f.verticalViewportCalls, 1);
        f.roll.setNotes({note("c", 0, 1, 100)});
        QCOMPARE(f.roll.pitchCenter, 50.5);
        QCOMPARE(f.verticalViewportCalls, 1);
        f.roll.setNotes({});
        QCOMPARE(f.roll.pitchCenter, 50.5);
        f.roll.setNotes({note("d", 0, 1, 80)});
        QCOMPARE(f.roll.pitchCenter, 80.0);
        QCOMPARE(f.verticalViewportCalls, 2);
    }

    // Selection follows the identifier and not the note's content: "a" stays selected with a new
    // velocity and "c" with a new pitch. "a" goes once it is absent from the new list, and "b" is
    // not picked up in its place.
    void selection_keeps_notes_that_remain_and_drops_the_rest()
    {
        PianoRollView roll;
        roll.setNotes({note("a", 0, 1, 60), note("b", 1, 2, 60), note("c", 2, 3, 60)});
        roll.selectedAnnotationIDs = {"a", "c"};
        QList<MIDINotePreview> edited = roll.notes();
        edited[0].velocity = 30;
        roll.setNotes(edited);
        QCOMPARE(roll.selectedAnnotationIDs, (QSet<QString>{"a", "c"}));
        roll.setNotes({note("b", 1, 2, 60), note("c", 2, 3, 61)});
        QCOMPARE(roll.selectedAnnotationIDs, (QSet<QString>{"c"}));
        roll.setNotes({});
        QVERIFY(roll.selectedAnnotationIDs.isEmpty());
    }

    void velocity_edit_assigns_and_reports_once()
    {
        PianoRollView roll;
        const QList<MIDINotePreview> before{note("a", 0, 1, 60)};
        QList<MIDINotePreview> after = before;
        after[0].velocity = 20;
        roll.setNotes(before);
        int calls = 0;
        // Counts before comparing, because a failed QCOMPARE returns from this lambda only. The
        // count checked afterwards shows that the callback ran at all, without which its
        // comparisons would prove nothing.
        roll.onAnnotationChange = [&](const QList<MIDINotePreview> &b, const QList<MIDINotePreview> &a,
                                      const QString &name) {
            ++calls;
            QCOMPARE(b, before);
            QCOMPARE(a, after);
            QCOMPARE(name, QStringLiteral("Change Note Velocity"));
        };
        // The edit itself puts the new list into the roll; the callback only reports it.
        roll.applyVelocityEdit(before, after);
        QCOMPARE(calls, 1);
        QCOMPARE(roll.notes(), after);
    }

    // Beats at 1.0 and 1.5 cut in two give grid lines at 1.0, 1.25 and 1.5, and 1.3 is nearest to
    // 1.25. With snapping off the time comes back unchanged.
    void snapping_follows_the_view_settings()
    {
        RollFixture f;
        f.axis.setBeats({1.0, 1.5});
        QCOMPARE(f.roll.snappedTime(1.3), 1.25);
        f.roll.gridSubdivision = 2;
        QCOMPARE(f.roll.snappedTime(1.3), 1.25);
        f.roll.snapsAnnotationsToGrid = false;
        QCOMPARE(f.roll.snappedTime(1.3), 1.3);
    }

    // Starts without annotation mode, then takes away one condition at a time, so each is shown to
    // suppress the tooltip by itself.
    void tooltip_needs_annotation_mode_interaction_and_an_analysis()
    {
        RollFixture f;
        f.roll.setNotes({note("a", 2, 3, 60)});
        // Test positions are widget coordinates; `viewPoint` turns them into the coordinates the
        // roll's hit tests take.
        const QPointF overNote = f.roll.viewPoint({250, row60WidgetY});
        QVERIFY(!f.roll.noteToolTip(overNote));
        f.roll.annotationMode = true;
        QCOMPARE(f.roll.noteToolTip(overNote), std::optional<QString>(PianoRollView::noteEditingToolTip()));
        // Spelled out as well, since comparing with the function alone would pass whatever text it
        // returned.
        QCOMPARE(*f.roll.noteToolTip(overNote),
                 QStringLiteral("Drag to edit · Option-drag to copy · Right-click for note operations"));
        QVERIFY(!f.roll.noteToolTip(f.roll.viewPoint({350, row60WidgetY})));
        f.roll.interactionEnabled = false;
        QVERIFY(!f.roll.noteToolTip(overNote));
        f.roll.interactionEnabled = true;
        f.axis.analysis = false;
        QVERIFY(!f.roll.noteToolTip(overNote));
        // x 200 is exactly the note's start, so here it is the absent analysis that prevents a
        // resize edge.
        QVERIFY(!f.roll.noteResizeEdge(f.roll.viewPoint({200, row60WidgetY})));
    }

    // The note covers x 200 to 300, so 201 and 299 lie one pixel inside its edges. x 1200 is
    // beyond the roll's width of 1000 and finds none.
    void edge_under_the_pointer_for_the_cursor()
    {
        RollFixture f;
        f.roll.setNotes({note("a", 2, 3, 60)});
        f.roll.annotationMode = true;
        QCOMPARE(f.roll.noteResizeEdge(f.roll.viewPoint({201, row60WidgetY})),
                 std::optional(AnnotationResizeEdge::start));
        QCOMPARE(f.roll.noteResizeEdge(f.roll.viewPoint({299, row60WidgetY})),
                 std::optional(AnnotationResizeEdge::end));
        QVERIFY(!f.roll.noteResizeEdge(f.roll.viewPoint({1200, row60WidgetY})));
    }

    void note_menu_selects_the_note_under_the_pointer()
    {
        RollFixture f;
        QMenu menu;
        // The callback supplies the menu and the roll hands back the same pointer; the menu itself
        // belongs to this test.
        f.roll.onNoteContextMenu = [&menu] { return &menu; };
        f.roll.setNotes({note("a", 2, 3, 60), note("b", 4, 5, 60)});
        f.roll.annotationMode = true;
        f.roll.selectedAnnotationIDs = {"b"};
        QCOMPARE(f.roll.noteContextMenu(f.roll.viewPoint({250, row60WidgetY})), &menu);
        // Clicking a note outside the selection replaces the selection with that note.
        QCOMPARE(f.roll.selectedAnnotationIDs, (QSet<QString>{"a"}));

        // Clicking a note that is already selected keeps the whole selection, so a menu can act on
        // all of it.
        f.roll.selectedAnnotationIDs = {"a", "b"};
        QCOMPARE(f.roll.noteContextMenu(f.roll.viewPoint({450, row60WidgetY})), &menu);
        QCOMPARE(f.roll.selectedAnnotationIDs, (QSet<QString>{"a", "b"}));

        // x 350 falls in the gap between the notes, which end at 300 and begin at 400.
        QVERIFY(!f.roll.noteContextMenu(f.roll.viewPoint({350, row60WidgetY})));
        f.roll.annotationMode = false;
        QVERIFY(!f.roll.noteContextMenu(f.roll.viewPoint({250, row60WidgetY})));
    }

    void right_click_falls_back_to_the_beat_menu()
    {
        RollFixture f;
        f.axis.geometry.width = 2000; // the waveform is twice as wide as the roll
        f.roll.setNotes({note("a", 2, 3, 60)});
        f.roll.annotationMode = true;
        QContextMenuEvent onNote(QContextMenuEvent::Mouse, QPoint(250, int(row60WidgetY)), QPoint(250, int(row60WidgetY)));
        QApplication::sendEvent(&f.roll, &onNote);
        // No note menu is offered: the note is selected, then the beat menu is asked.
        QCOMPARE(f.roll.selectedAnnotationIDs, (QSet<QString>{"a"}));
        // The request carries a waveform position and not a roll position: 250 × 2000 / 1000 =
        // 500.
        QCOMPARE(f.axis.beatMenuRequests, (QList<double>{500}));
        QVERIFY(!onNote.isAccepted()); // nothing offered: left to the parent

        f.roll.interactionEnabled = false;
        QContextMenuEvent locked(QContextMenuEvent::Mouse, QPoint(250, int(row60WidgetY)), QPoint(250, int(row60WidgetY)));
        QApplication::sendEvent(&f.roll, &locked);
        // Still the one request from before: a roll without interaction does not ask for the beat
        // menu.
        QCOMPARE(f.axis.beatMenuRequests.size(), 1);
        QVERIFY(locked.isAccepted()); // swallowed
    }

    void wheelZoom_data()
    {
        // The axis with the larger magnitude sets the exponent and keeps its sign: (1, -2) zooms
        // out by two steps, (3, -1) zooms in by three.
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<double>("factor");
        QTest::newRow("vertical delta larger") << QPoint(1, -2) << std::pow(1.08, -2);
        QTest::newRow("horizontal delta larger") << QPoint(3, -1) << std::pow(1.08, 3);
    }
    void wheelZoom()
    {
        QFETCH(QPoint, delta);
        QFETCH(double, factor);
        RollFixture f;
        f.axis.geometry.zoom = 2;
        // The delta is passed as the pixel delta, with an empty angle delta. The Control modifier
        // is what makes the wheel zoom and not pan.
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), delta, QPoint(), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.roll, &event);
        QCOMPARE(f.axis.zoomRequests.size(), 1);
        // The request is the new absolute zoom: from 2, three steps in give 2 × 1.08³, about 2.52.
        // The small tolerance allows for floating-point rounding.
        QVERIFY(std::abs(f.axis.zoomRequests[0] - 2 * factor) < 1e-12);
        QCOMPARE(f.axis.wheelEventsPassedOn, 0);
    }

    void plain_wheel_pans_through_the_waveform()
    {
        RollFixture f;
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.roll, &event);
        QCOMPARE(f.axis.wheelEventsPassedOn, 1);
        QVERIFY(f.axis.zoomRequests.isEmpty());

        // Without a time axis the event has to be ignored explicitly, because Qt creates events as
        // accepted.
        f.roll.timeAxis = nullptr;
        QWheelEvent unattached(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f.roll, &unattached);
        QVERIFY(!unattached.isAccepted());
    }

    void resizing_reports_the_vertical_viewport()
    {
        RollFixture f;
        // A hidden widget gets its resize event only when it is shown, so the roll has to be on
        // screen for the next resize to be reported at once. The count is read afterwards because
        // showing may add calls of its own.
        f.roll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.roll));
        const int before = f.verticalViewportCalls;
        f.roll.resize(1000, 300);
        QCOMPARE(f.verticalViewportCalls, before + 1);
        f.roll.move(f.roll.pos() + QPoint(5, 0));
        // Polls while the event loop runs, since the window system may confirm a move later.
        QTRY_COMPARE(f.verticalViewportCalls, before + 2);
    }
};

// Provides the QApplication that widgets need. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestView)
#include "tst_view.moc"
