// The commands that cut, merge and split selected notes, the adjacent-note
// selection, and loading a note set.
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/NoteEditMerging.h"
#include "pianoroll/NoteEditSelection.h"

#include <QTest>

using Notes = QList<MIDINotePreview>;
// Test columns pass their values through Qt's meta-type system. Declaring the element type also
// covers a QList of it, which is what the Notes columns need.
Q_DECLARE_METATYPE(MIDINotePreview)

namespace {

// Fills the aggregate by position, so the order of the members matters here. Velocity is 100 and
// the status "prediction". A test that leaves out the pitch gets notes that all share pitch 60,
// which the merging and trimming rows rely on.
MIDINotePreview note(const QString &id, double start, double end, int pitch = 60,
                     QList<PitchBendPoint> bends = {})
{
    return {id, start, end, pitch, 100, QStringLiteral("prediction"), std::move(bends)};
}

// Selections are sets, so the order of ids in a test row carries no meaning.
QSet<QString> idSet(const QStringList &ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// "id start-end" per note, to compare whole arrays at a glance.
QStringList spans(const Notes &notes)
{
    // The default number format prints 1.0 as 1, which is why the expected strings read "a 0-1".
    // Pitch, velocity, status and bends are left out, so a test that cares about those has to
    // compare them separately.
    QStringList result;
    for (const MIDINotePreview &n : notes)
        result.append(QStringLiteral("%1 %2-%3").arg(n.id).arg(n.start).arg(n.end));
    return result;
}

// The counter lives inside the closure, so every call of this function starts again at new1. That
// makes the ids of split notes predictable: the first new note is new1, the second new2.
std::function<QString()> countingIDs()
{
    return [next = 0]() mutable { return QStringLiteral("new%1").arg(++next); };
}

// The column names and types must match the QFETCH calls in runCountingRow, which both overlaps
// and unify go through.
void addCountingColumns()
{
    QTest::addColumn<Notes>("notes");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("selectionAfter");
    QTest::addColumn<int>("count");
}

// Runs a command that reports a count on the current row and checks what it
// gave back; a count of 0 must hand the notes back untouched.
NoteEditResult runCountingRow(NoteEditResult (*command)(const Notes &, const QSet<QString> &),
                              const QString &actionName)
{
    QFETCH(Notes, notes);
    QFETCH(QStringList, selected);
    QFETCH(QStringList, after);
    QFETCH(QStringList, selectionAfter);
    QFETCH(int, count);
    const NoteEditResult result = command(notes, idSet(selected));
    // On failure QCOMPARE executes a bare return, which would not compile in a function that
    // returns a value. The void lambda takes that return, and the result still reaches the caller.
    [&] {
        QCOMPARE(result.count, count);
        QCOMPARE(result.changed, count > 0);
        QCOMPARE(spans(result.notes), after);
        QCOMPARE(result.selection, idSet(selectionAfter));
        // A command that changed nothing carries an empty action name.
        QCOMPARE(result.actionName, count > 0 ? actionName : QString());
        // spans() hides pitch, status and bends, so an unchanged result is also compared note by
        // note, field by field.
        if (count == 0)
            QCOMPARE(result.notes, notes);
    }();
    return result;
}

} // namespace

// Qt Test runs the private slots. A slot ending in _data fills a table, and the slot of the same
// name without the suffix then runs once per row. Overlap and unify rows share one checker; the
// other tests fetch their own columns.
class TestNoteEditMerging : public QObject {
    Q_OBJECT

private slots:
    void overlaps_data()
    {
        addCountingColumns();
        // A is cut from 1 to B's onset at 0.5. B has no later onset after it and keeps its end, so
        // one note changed.
        QTest::newRow("cut at a later onset of another pitch")
            << Notes{note("A", 0, 1, 60), note("B", 0.5, 1.5, 64)} << QStringList{"A", "B"}
            << QStringList{"A 0-0.5", "B 0.5-1.5"} << QStringList{"A", "B"} << 1;
        // C and E share onset 0, so neither cuts the other; both end at the next distinct onset,
        // 0.5. The count is the number of notes cut, here 2.
        QTest::newRow("a chord is cut together")
            << Notes{note("C", 0, 1, 60), note("E", 0, 1, 64), note("G", 0.5, 2, 67)} << QStringList{"C", "E", "G"}
            << QStringList{"C 0-0.5", "E 0-0.5", "G 0.5-2"} << QStringList{"C", "E", "G"} << 2;
        // Cutting a note at its own onset would leave nothing, so one of the two is removed
        // instead. A removed note counts like a cut one.
        QTest::newRow("of one pitch and onset the shortest stays")
            << Notes{note("long", 0, 2), note("short", 0, 1)} << QStringList{"long", "short"}
            << QStringList{"short 0-1"} << QStringList{"short"} << 1;
        // The input starts with b, so the survivor is chosen by id and not by its place in the
        // array. Two notes go, hence 2.
        QTest::newRow("equal onsets and lengths: the smaller id stays")
            << Notes{note("b", 0, 1), note("a", 0, 1), note("c", 0, 1)} << QStringList{"a", "b", "c"}
            << QStringList{"a 0-1"} << QStringList{"a"} << 2;
        // The onsets differ by 5e-8. If they counted as two, a would be cut down to that sliver
        // and b would survive.
        QTest::newRow("onsets within the tolerance count as one")
            << Notes{note("a", 0, 1), note("b", 5e-8, 1)} << QStringList{"a", "b"} << QStringList{"a 0-1"}
            << QStringList{"a"} << 1;
        // The piece left of a is 0.01 long, below the 0.02 that a split demands on either side.
        // This command does not apply that limit.
        QTest::newRow("a cut may leave a note shorter than the minimum")
            << Notes{note("a", 0, 1, 60), note("b", 0.01, 2, 62)} << QStringList{"a", "b"}
            << QStringList{"a 0-0.01", "b 0.01-2"} << QStringList{"a", "b"} << 1;
        // x starts inside a at 1, but a is cut at 2, the onset of the selected b. x itself is left
        // as it was.
        QTest::newRow("an unselected onset cuts nothing")
            << Notes{note("a", 0, 3, 60), note("x", 1, 2, 62), note("b", 2, 4, 64)} << QStringList{"a", "b"}
            << QStringList{"a 0-2", "x 1-2", "b 2-4"} << QStringList{"a", "b"} << 1;
        // An end equal to the next onset is touching, not overlapping.
        QTest::newRow("no overlap") << Notes{note("a", 0, 1), note("b", 1, 2)} << QStringList{"a", "b"}
                                    << QStringList{"a 0-1", "b 1-2"} << QStringList{"a", "b"} << 0;
        // b does overlap a, but with fewer than two selected notes there is nothing to compare.
        QTest::newRow("one id selected") << Notes{note("a", 0, 1), note("b", 0.5, 2, 62)} << QStringList{"a"}
                                         << QStringList{"a 0-1", "b 0.5-2"} << QStringList{"a"} << 0;
    }
    void overlaps()
    {
        runCountingRow(removeSelectedNoteOverlaps, QStringLiteral("Remove Note Overlaps"));
    }

    void unify_data()
    {
        addCountingColumns();
        // The merged note runs from the first start to the last end, 0 to 3, and swallows the gap
        // from 1 to 2. The count is the number of notes absorbed, not the number left.
        QTest::newRow("two into the first")
            << Notes{note("a", 0, 1), note("b", 2, 3)} << QStringList{"a", "b"} << QStringList{"a 0-3"}
            << QStringList{"a"} << 1;
        // a and b tie on start and end, so the smaller id, a, is the keeper although it comes last
        // in the input. It reaches to c's end at 5, and it stays behind x in the array.
        QTest::newRow("three into the first in merge order, which keeps its place")
            << Notes{note("c", 4, 5), note("x", 0, 9, 61), note("b", 2, 2.5), note("a", 2, 2.5)}
            << QStringList{"a", "b", "c"} << QStringList{"x 0-9", "a 2-5"} << QStringList{"a"} << 2;
        // The end is the largest end in the group, 10, and not the end of the note that starts
        // last, 3.
        QTest::newRow("a longer note inside sets the end")
            << Notes{note("a", 0, 10), note("b", 2, 3)} << QStringList{"a", "b"} << QStringList{"a 0-10"}
            << QStringList{"a"} << 1;
        // Pitches 60 and 64 each absorb one note, which makes 2. Both keepers stay selected.
        QTest::newRow("each pitch on its own")
            << Notes{note("a", 0, 1, 60), note("b", 0, 1, 64), note("c", 2, 3, 60), note("d", 2, 3, 64)}
            << QStringList{"a", "b", "c", "d"} << QStringList{"a 0-3", "b 0-3"} << QStringList{"a", "b"} << 2;
        // c has no partner at pitch 72, so it passes through unchanged and adds nothing to the
        // count.
        QTest::newRow("a lone pitch stays selected")
            << Notes{note("a", 0, 1, 60), note("b", 2, 3, 60), note("c", 0, 1, 72)} << QStringList{"a", "b", "c"}
            << QStringList{"a 0-3", "c 0-1"} << QStringList{"a", "c"} << 1;
        QTest::newRow("different pitches only")
            << Notes{note("a", 0, 1, 60), note("b", 2, 3, 62)} << QStringList{"a", "b"}
            << QStringList{"a 0-1", "b 2-3"} << QStringList{"a", "b"} << 0;
        QTest::newRow("one id selected") << Notes{note("a", 0, 1), note("b", 2, 3)} << QStringList{"a"}
                                         << QStringList{"a 0-1", "b 2-3"} << QStringList{"a"} << 0;
    }
    void unify()
    {
        const NoteEditResult result = runCountingRow(unifySelectedNotesByPitch, QStringLiteral("Unify Notes by Pitch"));
        // The time is worked out from the merged notes and the new selection, since ids absorbed
        // by the merge no longer exist.
        if (result.changed)
            QCOMPARE(result.selectionTime, selectedNoteAnchorTime(result.notes, result.selection));
    }

    // Bend positions are fractions of the note's own length, so merging has to rescale them to the
    // longer note. In these rows a note opens with a 0 at its start, and one that is followed by
    // another closes with a 0 at its end or at the next onset, whichever comes first.
    void unifyBendCurves_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QList<PitchBendPoint>>("curve");
        // The merged note is 0-2. The bend at half of a lies at 0.5 s, a quarter of the new
        // length. At 1 s, fraction 0.5, a's closing 0 and b's opening 0 fall together, hence the
        // doubled point.
        QTest::newRow("a bent note and a plain one")
            << Notes{note("a", 0, 1, 60, {{0.5, 2}}), note("b", 1, 2)}
            << QList<PitchBendPoint>{{0, 0}, {0.25, 2}, {0.5, 0}, {0.5, 0}};
        // b begins at 1 s, so a's point at 0.75, which is 1.5 s, is dropped. b's own point at half
        // its length is also 1.5 s, which becomes 0.75 of the merged 0-2.
        QTest::newRow("the later note's curve, the first cut where the second begins")
            << Notes{note("a", 0, 2, 60, {{0.25, 1}, {0.75, 3}}), note("b", 1, 2, 60, {{0.5, -1}})}
            << QList<PitchBendPoint>{{0, 0}, {0.25, 1}, {0.5, 0}, {0.5, 0}, {0.75, -1}};
        // In the merged 0-4, a closes at 1 s, fraction 0.25, and b opens at 3 s, fraction 0.75.
        // b's bend sits at its very start, so 0 and 1 share the position 0.75.
        QTest::newRow("the keeper's curve goes when only another note bends")
            << Notes{note("a", 0, 1), note("b", 3, 4, 60, {{0, 1}})}
            << QList<PitchBendPoint>{{0, 0}, {0.25, 0}, {0.75, 0}, {0.75, 1}};
        QTest::newRow("no bends: no curve") << Notes{note("a", 0, 1), note("b", 1, 2)} << QList<PitchBendPoint>{};
        // With a length of zero there is no fraction to divide out, so the positions are 0 and a's
        // bend value 2 does not survive.
        QTest::newRow("a merged note of no length")
            << Notes{note("a", 1, 1, 60, {{0.5, 2}}), note("b", 1, 1)}
            << QList<PitchBendPoint>{{0, 0}, {0, 0}};
    }
    void unifyBendCurves()
    {
        QFETCH(Notes, notes);
        QFETCH(QList<PitchBendPoint>, curve);
        const NoteEditResult result = unifySelectedNotesByPitch(notes, {"a", "b"});
        // A failed size check leaves the test here, before first() is called on a list that may be
        // empty.
        QCOMPARE(result.notes.size(), 1);
        QCOMPARE(result.notes.first().pitchBends, curve);
    }

    void split_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("time");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("selectionAfter");
        const Notes one{note("a", 1, 2)};
        // The left part keeps the id and the right part gets a new one. The selection moves to the
        // right part alone.
        QTest::newRow("in the middle") << one << QStringList{"a"} << 1.5 << QStringList{"a 1-1.5", "new1 1.5-2"}
                                       << QStringList{"new1"};
        // A split at 1.01 would leave 0.01 on the left, less than the minimum of 0.02, so the note
        // stays whole and selected.
        QTest::newRow("too near the start") << one << QStringList{"a"} << 1.01 << QStringList{"a 1-2"}
                                            << QStringList{"a"};
        QTest::newRow("too near the end") << one << QStringList{"a"} << 1.99 << QStringList{"a 1-2"}
                                          << QStringList{"a"};
        // The limit is inclusive: a left part of exactly 0.02 is allowed, while 0.0199 in the next
        // row is not.
        QTest::newRow("exactly the minimum after the start")
            << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.02 << QStringList{"a 0-0.02", "new1 0.02-1"}
            << QStringList{"new1"};
        QTest::newRow("just under the minimum after the start")
            << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.0199 << QStringList{"a 0-1"} << QStringList{"a"};
        QTest::newRow("the minimum before the end")
            << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.98 << QStringList{"a 0-0.98", "new1 0.98-1"}
            << QStringList{"new1"};
        QTest::newRow("just under the minimum before the end")
            << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.9801 << QStringList{"a 0-1"} << QStringList{"a"};
        // At time 1, a and b are split. x also spans it but is not selected, and c is selected but
        // starts later. The new parts go to the end of the array in the order of their originals,
        // and c drops out of the selection.
        QTest::newRow("two selected, one not, one outside")
            << Notes{note("a", 0, 2), note("x", 0, 2, 62), note("b", 0.5, 1.5, 64), note("c", 3, 4)}
            << QStringList{"a", "b", "c"} << 1.0
            << QStringList{"a 0-1", "x 0-2", "b 0.5-1", "c 3-4", "new1 1-2", "new2 1-1.5"}
            << QStringList{"new1", "new2"};
        QTest::newRow("no selection") << one << QStringList{} << 1.5 << QStringList{"a 1-2"} << QStringList{};
    }
    void split()
    {
        QFETCH(Notes, notes);
        QFETCH(QStringList, selected);
        QFETCH(double, time);
        QFETCH(QStringList, after);
        QFETCH(QStringList, selectionAfter);
        const NoteEditResult result = divideSelectedNotes(notes, idSet(selected), time, countingIDs());
        QCOMPARE(spans(result.notes), after);
        QCOMPARE(result.selection, idSet(selectionAfter));
        // A split adds one note to the array, so the growth of the array must equal the count.
        QCOMPARE(result.count, int(result.notes.size() - notes.size()));
        QCOMPARE(result.changed, result.count > 0);
        if (result.changed) {
            QCOMPARE(result.actionName, QStringLiteral("Split at Playhead"));
        } else {
            QCOMPARE(result.notes, notes);
        }
    }

    void splitKeepsTheNoteAndSlicesItsCurve()
    {
        const Notes notes{{"a", 0, 1, 64, 90, QStringLiteral("prediction"), {{0.25, 1}, {0.5, 2}}}};
        // No id source is passed here, so the right part's id comes from the function's default,
        // which the last two checks examine.
        const NoteEditResult result = divideSelectedNotes(notes, {"a"}, 0.5);
        QCOMPARE(result.count, 1);
        const MIDINotePreview &left = result.notes[0];
        const MIDINotePreview &right = result.notes[1];
        QCOMPARE(left.id, QStringLiteral("a"));
        // The left part is 0-0.5, so its point at 0.25 s moves to fraction 0.5. The point lying
        // exactly on the cut goes to the right part alone, at fraction 0.
        QCOMPARE(left.pitchBends, (QList<PitchBendPoint>{{0, 0}, {0.5, 1}}));
        QCOMPARE(right.pitchBends, (QList<PitchBendPoint>{{0, 2}}));
        for (const MIDINotePreview &part : result.notes) {
            QCOMPARE(part.pitch, 64);
            QCOMPARE(part.velocity, 90);
            // Both halves count as edited, including the one that kept its id.
            QCOMPARE(part.annotationStatus, QStringLiteral("edited"));
        }
        QCOMPARE(right.id, right.id.toUpper()); // new ids are upper-case UUIDs like every other id
        // 36 characters are 32 hex digits and four hyphens, so the id has no braces around it.
        QCOMPARE(right.id.size(), 36);
    }

    void adjacent_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("target"); // empty: refused
        // Adjacency order: start, then pitch, then end, then id.
        QTest::newRow("next with nothing selected is the first") << QStringList{} << 1 << "p";
        QTest::newRow("previous with nothing selected is the last") << QStringList{} << -1 << "z";
        QTest::newRow("same start and pitch: the shorter first") << QStringList{"p"} << 1 << "q";
        QTest::newRow("same start, pitch and end: the smaller id first") << QStringList{"q"} << 1 << "r";
        // With several notes selected, the step starts from the one nearest the direction: going
        // back from r and z means the note before r.
        QTest::newRow("previous goes from the earliest selected") << QStringList{"r", "z"} << -1 << "q";
        QTest::newRow("next goes from the latest selected") << QStringList{"q", "r"} << 1 << "s";
        QTest::newRow("nothing after the last") << QStringList{"z"} << 1 << "";
        QTest::newRow("nothing before the first") << QStringList{"p"} << -1 << "";
        QTest::newRow("same start: the lower pitch first") << QStringList{"q"} << -1 << "p";
        // q has neighbours on both sides, so it is the direction that is refused and not the lack
        // of a target.
        QTest::newRow("direction 0") << QStringList{"q"} << 0 << "";
    }
    void adjacent()
    {
        QFETCH(QStringList, selected);
        QFETCH(int, direction);
        QFETCH(QString, target);
        // Deliberately out of adjacency order, which is p, q, r, s, t, z. Stepping through the
        // array as it stands would give wrong targets.
        const Notes notes{note("z", 5, 6, 60), note("t", 2, 3, 60), note("r", 1, 2, 64),
                          note("s", 1, 2, 64), note("q", 1, 1.5, 64), note("p", 1, 3, 50)};
        const QSet<QString> selection = idSet(selected);
        const NoteSelectionResult result = selectAdjacentAnnotation(notes, selection, direction);
        if (target.isEmpty()) {
            // A refusal hands back the selection it was given and reports no time.
            QCOMPARE(result, (NoteSelectionResult{false, selection, std::nullopt}));
            return;
        }
        const auto found = std::find_if(notes.cbegin(), notes.cend(),
                                        [&](const MIDINotePreview &n) { return n.id == target; });
        // The target replaces the whole selection, and the reported time is its start.
        QCOMPARE(result, (NoteSelectionResult{true, {target}, found->start}));
    }

    void adjacentWithoutNotes()
    {
        QVERIFY(!selectAdjacentAnnotation({}, {}, 1).changed);
    }

    void clearing()
    {
        QCOMPARE(clearedSelection({"a"}), (NoteSelectionResult{true, {}, std::nullopt}));
        // Clearing an empty selection is not a change.
        QVERIFY(!clearedSelection({}).changed);
    }

    void loading_data()
    {
        QTest::addColumn<Notes>("input");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("the earlier is cut at the later onset")
            << Notes{note("a", 0, 1), note("b", 0.5, 2)} << QStringList{"a 0-0.5", "b 0.5-2"};
        // Cutting a at 0.01 would leave it too short, so b gives way and starts at 1, where a
        // ends.
        QTest::newRow("a later onset too close starts where the earlier ends")
            << Notes{note("a", 0, 1), note("b", 0.01, 2)} << QStringList{"a 0-1", "b 1-2"};
        // Moved to a's end at 1, b would start after its own end at 0.9, so nothing of it is left.
        QTest::newRow("a later note inside and too close goes")
            << Notes{note("a", 0, 1), note("b", 0.01, 0.9)} << QStringList{"a 0-1"};
        QTest::newRow("a lone short note goes") << Notes{note("a", 0, 0.015)} << QStringList{};
        // c and d agree in pitch, start and end, so their input order decides. Their bends matter
        // too: plain notes at one pitch would be trimmed against each other.
        QTest::newRow("sorted by pitch, then start, equal ones in input order")
            << Notes{note("c", 1, 2, 62, {{0, 1}}), note("b", 3, 4, 60), note("a", 1, 2, 60),
                     note("d", 1, 2, 62, {{0, 1}})}
            << QStringList{"a 1-2", "b 3-4", "c 1-2", "d 1-2"};
        // One bent note of the pair is enough: b has no bends, and the overlap still stays.
        QTest::newRow("bent notes are not trimmed")
            << Notes{note("a", 0, 1, 60, {{0.5, 1}}), note("b", 0.5, 2)} << QStringList{"a 0-1", "b 0.5-2"};
        QTest::newRow("other pitches are not trimmed")
            << Notes{note("a", 0, 1, 60), note("b", 0.5, 2, 61)} << QStringList{"a 0-1", "b 0.5-2"};
    }
    void loading()
    {
        QFETCH(Notes, input);
        QFETCH(QStringList, after);
        const Notes loaded = loadedAnnotationNotes(input);
        QCOMPARE(spans(loaded), after);
        // Trimming during loading is not an edit by the user, so the status must stay as it came
        // in.
        for (const MIDINotePreview &n : loaded)
            QCOMPARE(n.annotationStatus, QStringLiteral("prediction"));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. Including the .moc file is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNoteEditMerging)
#include "tst_noteeditcommands_merging.moc"
