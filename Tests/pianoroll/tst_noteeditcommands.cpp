// The roll's commands on the selected notes: velocities, note-on and note-off
// nudges, durations, block moves and deletion.
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditSelection.h"

#include <QTest>
#include <limits>

using Notes = QList<MIDINotePreview>;
// Registers both types with Qt's metatype system, through which the test tables store their cells.
// The macro specialises a Qt template, so it has to stand at global scope and not in the unnamed
// namespace below.
Q_DECLARE_METATYPE(MIDINotePreview)
Q_DECLARE_METATYPE(RollEditingState)

namespace {

// The notes start out as "prediction", so the "edited" that a command writes can be told from the
// original state. Tests about times alone leave pitch and velocity at their defaults, which puts
// the notes in one row.
MIDINotePreview note(const QString &id, double start, double end, int pitch = 60, int velocity = 100)
{
    return {id, start, end, pitch, velocity, QStringLiteral("prediction"), {}};
}

QSet<QString> idSet(const QStringList &ids)
{
    return QSet<QString>(ids.cbegin(), ids.cend());
}

// Collects one field of the notes in list order. The element type comes from decltype, which does
// not run its expression, so first() is not called on an empty list, as in the row "no notes".
template <typename Field>
auto fieldOf(const Notes &notes, Field field)
{
    QList<decltype(field(notes.first()))> values;
    for (const MIDINotePreview &n : notes)
        values.append(field(n));
    return values;
}

QList<double> starts(const Notes &notes)
{
    return fieldOf(notes, [](const MIDINotePreview &n) { return n.start; });
}
QList<double> ends(const Notes &notes)
{
    return fieldOf(notes, [](const MIDINotePreview &n) { return n.end; });
}
QList<int> pitches(const Notes &notes)
{
    return fieldOf(notes, [](const MIDINotePreview &n) { return n.pitch; });
}
QList<int> velocitiesOf(const Notes &notes)
{
    return fieldOf(notes, [](const MIDINotePreview &n) { return n.velocity; });
}

// Times compared to within rounding of the sums that make them.
void compareTimes(const QList<double> &actual, const QList<double> &expected)
{
    // The sizes come first because the loop indexes both lists. A failure here returns from this
    // helper alone: the test is marked as failed, but the calling function goes on with its next
    // line.
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // The limit is absolute because some expected times are 0, where the relative comparison
        // of QCOMPARE would refuse even the smallest rounding error.
        QVERIFY2(std::abs(actual[i] - expected[i]) <= 1e-12,
                 qPrintable(QStringLiteral("note %1: %2, expected %3").arg(i).arg(actual[i], 0, 'g', 17).arg(expected[i])));
    }
}

// What every result must satisfy: a refusal hands the input back exactly; a
// change names its action, marks the selected notes edited and leaves the
// others exactly as they were.
void verifyResultShape(const NoteEditResult &result, const Notes &before, const QSet<QString> &selection,
                       bool changed, const QString &actionName)
{
    QCOMPARE(result.changed, changed);
    // A refusal also covers a command that was allowed but left the values as they were, such as a
    // velocity step up at 127. The caller can then skip the edit altogether.
    if (!changed) {
        QCOMPARE(result.notes, before);
        QCOMPARE(result.selection, selection);
        QVERIFY(result.actionName.isEmpty());
        QVERIFY(!result.selectionTime);
        return;
    }
    QCOMPARE(result.actionName, actionName);
    QCOMPARE(result.notes.size(), before.size());
    // Notes are paired by index, so a command also has to keep the order of the list. Deletion
    // changes the count and therefore has its own checks.
    for (qsizetype i = 0; i < before.size(); ++i) {
        // The mark goes by selection and not by what moved: a selected note held in place by a
        // limit is marked too, as long as another note of the selection changed.
        if (selection.contains(before[i].id))
            QCOMPARE(result.notes[i].annotationStatus, QStringLiteral("edited"));
        else
            QCOMPARE(result.notes[i], before[i]);
    }
}

// The tables hold the duration as a plain double, so a negative number stands for having no audio
// and audio() turns it into an empty optional.
constexpr double noAudio = -1;

std::optional<double> audio(double duration)
{
    return duration < 0 ? std::nullopt : std::optional<double>(duration);
}

} // namespace

// Each command gets the whole note list and the selected ids and returns a new NoteEditResult. The
// tables list the inputs with the expected values and whether anything changed; verifyResultShape
// checks what the commands have in common, and the test functions add what is special to each. The
// shortest length the commands leave is 0.02 s, which explains many of the expected times.
class TestNoteEditCommands : public QObject {
    Q_OBJECT

private slots:
    void velocities_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("setsValue");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("changed");
        const QStringList a{"a"};
        const QStringList ab{"a", "b"};
        // 125 + 5 = 130 is cut to 127. The result still counts as a change, because the value
        // differs from the one before.
        QTest::newRow("step up stops at 127") << QList<int>{125} << a << false << 5 << QList<int>{127} << true;
        QTest::newRow("step up at 127 changes nothing") << QList<int>{127} << a << false << 5 << QList<int>{127} << false;
        // 5 - 10 = -5 is raised to 1 and not to 0: in MIDI a note-on with velocity 0 means
        // note-off.
        QTest::newRow("step down stops at 1") << QList<int>{5} << a << false << -10 << QList<int>{1} << true;
        QTest::newRow("step 0 is refused") << QList<int>{50} << a << false << 0 << QList<int>{50} << false;
        // 100 plus the largest int does not fit in an int, and signed overflow is undefined in
        // C++, so the limit has to be applied without forming that sum as an int.
        QTest::newRow("largest step does not overflow")
            << QList<int>{100} << a << false << std::numeric_limits<int>::max() << QList<int>{127} << true;
        QTest::newRow("only selected notes step") << QList<int>{60, 70} << a << false << 1 << QList<int>{61, 70} << true;
        QTest::newRow("no selection") << QList<int>{60} << QStringList{} << false << 1 << QList<int>{60} << false;
        // An id that no note carries counts as no selection, so the command is refused. The
        // selection still comes back as given.
        QTest::newRow("stale id only") << QList<int>{60} << QStringList{"gone"} << false << 1 << QList<int>{60} << false;
        QTest::newRow("set above 127") << QList<int>{60} << a << true << 200 << QList<int>{127} << true;
        QTest::newRow("set below 1") << QList<int>{60} << a << true << 0 << QList<int>{1} << true;
        QTest::newRow("set the value it has") << QList<int>{96, 96} << ab << true << 96 << QList<int>{96, 96} << false;
        // One differing note is enough for a change. Note a keeps its 96 but is marked edited
        // along with b.
        QTest::newRow("set where one differs") << QList<int>{96, 50} << ab << true << 96 << QList<int>{96, 96} << true;
        QTest::newRow("set without selection") << QList<int>{60} << QStringList{} << true << 90 << QList<int>{60} << false;
    }
    void velocities()
    {
        QFETCH(QList<int>, before);
        QFETCH(QStringList, selected);
        QFETCH(bool, setsValue);
        QFETCH(int, value);
        QFETCH(QList<int>, after);
        QFETCH(bool, changed);
        Notes notes;
        // The ids run a, b, c in list order, to match the names in the selected column.
        for (qsizetype i = 0; i < before.size(); ++i)
            notes.append(note(QString(QChar(char16_t(u'a' + i))), i, i + 1, 60, before[i]));
        const QSet<QString> selection = idSet(selected);
        const NoteEditResult result = setsValue ? setSelectedVelocity(notes, selection, value)
                                                : adjustSelectedVelocities(notes, selection, value);
        verifyResultShape(result, notes, selection, changed,
                          setsValue ? "Set Selected Note Velocity" : "Adjust Note Velocity");
        QCOMPARE(velocitiesOf(result.notes), after);
        // These commands keep the selection, so the same notes can be stepped again.
        QCOMPARE(result.selection, selection);
    }

    void noteStarts_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("delta");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("changed");
        // 0.3 - 1 would be -0.7; without an earlier note of the same pitch the limit is 0.
        QTest::newRow("first of its pitch stops at 0")
            << Notes{note("a", 0.3, 1)} << QStringList{"a"} << -1.0 << QList<double>{0} << true;
        // The start may come no closer to the end than 0.02 s: 1 - 0.02 = 0.98.
        QTest::newRow("later stops short of its end")
            << Notes{note("a", 0.3, 1)} << QStringList{"a"} << 5.0 << QList<double>{0.98} << true;
        // The note lasts 0.01 s, less than the minimum. Its latest allowed start is 0.51 - 0.02 =
        // 0.49, so a nudge to the right moves the start to the left.
        QTest::newRow("a short note is pulled back to its end minus the minimum")
            << Notes{note("a", 0.5, 0.51)} << QStringList{"a"} << 0.001 << QList<double>{0.49} << true;
        // Note b may not start before the end of a, which is 1, so b stays while a moves to 0.49.
        // The nudge shifts starts and not ends, so moving a makes no room for b.
        QTest::newRow("bound by the same-pitch end before the nudge")
            << Notes{note("a", 0.5, 1), note("b", 1, 2)} << QStringList{"a", "b"} << -0.01
            << QList<double>{0.49, 1} << true;
        // Note a is held at 0 and b at the end of a. Nothing moves, so the whole command is
        // refused.
        QTest::newRow("touching notes cannot move earlier")
            << Notes{note("a", 0, 1), note("b", 1, 2)} << QStringList{"a", "b"} << -0.01 << QList<double>{0, 1}
            << false;
        // Two notes end before c starts, at 0.4 and 0.6. The later end is the limit, whatever the
        // length of the nudge.
        QTest::newRow("latest earlier end bounds")
            << Notes{note("a", 0, 0.4), note("b", 0.2, 0.6), note("c", 1, 2)} << QStringList{"c"} << -1.0
            << QList<double>{0, 0.2, 0.6} << true;
        QTest::newRow("another pitch does not bound")
            << Notes{note("a", 0, 1, 60), note("b", 0.5, 2, 62)} << QStringList{"b"} << -1.0
            << QList<double>{0, 0} << true;
        // Note a ends at 3, after b starts, so the two already overlap and a gives no limit. Using
        // its end would push b to the right on a nudge to the left.
        QTest::newRow("a neighbour still sounding does not bound")
            << Notes{note("a", 0, 3), note("b", 1, 2)} << QStringList{"b"} << -0.5 << QList<double>{0, 0.5}
            << true;
        QTest::newRow("delta 0 is refused")
            << Notes{note("a", 0.3, 1)} << QStringList{"a"} << 0.0 << QList<double>{0.3} << false;
        QTest::newRow("no selection") << Notes{note("a", 0.3, 1)} << QStringList{} << -0.1 << QList<double>{0.3}
                                      << false;
        QTest::newRow("no notes") << Notes{} << QStringList{"a"} << -0.1 << QList<double>{} << false;
    }
    void noteStarts()
    {
        QFETCH(Notes, notes);
        QFETCH(QStringList, selected);
        QFETCH(double, delta);
        QFETCH(QList<double>, after);
        QFETCH(bool, changed);
        const QSet<QString> selection = idSet(selected);
        const NoteEditResult result = adjustSelectedNoteStarts(notes, selection, delta);
        verifyResultShape(result, notes, selection, changed, "Adjust Note On");
        compareTimes(starts(result.notes), after);
        // The ends are compared exactly, since this command must not touch them.
        QCOMPARE(ends(result.notes), ends(notes));
        // The time to show is the earliest selected start after the nudge, so it is worked out
        // from the result and not from the input.
        if (changed)
            QCOMPARE(result.selectionTime, selectedNoteAnchorTime(result.notes, selection));
    }

    void noteEnds_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("changed");
        // 2 + 0.5 would be 2.5, but the next note in the row starts at 2.2 and the end stops
        // there.
        QTest::newRow("stops at the next same-pitch start")
            << Notes{note("a", 1, 2), note("b", 2.2, 3)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{2.2, 3} << true;
        QTest::newRow("stops at the end of the audio")
            << Notes{note("a", 1, 2)} << QStringList{"a"} << 0.5 << 2.1 << QList<double>{2.1} << true;
        // The end cannot pass its own start: it stops at 1 + 0.02 = 1.02.
        QTest::newRow("stops the minimum after its start")
            << Notes{note("a", 1, 2)} << QStringList{"a"} << -5.0 << 10.0 << QList<double>{1.02} << true;
        QTest::newRow("another pitch does not bound")
            << Notes{note("a", 1, 2, 60), note("b", 2.2, 3, 61)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{2.5, 3} << true;
        // A limit comes from notes that start later than this one. A note with the same onset
        // would otherwise pull the end back to the start.
        QTest::newRow("a same-pitch note with the same onset does not bound")
            << Notes{note("a", 1, 2), note("b", 1, 1.5)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{2.5, 1.5} << true;
        QTest::newRow("already at the end of the audio")
            << Notes{note("a", 1, 2)} << QStringList{"a"} << 0.5 << 2.0 << QList<double>{2} << false;
        // Without audio there is no last possible end, so the command is refused, even where the
        // nudge would fit.
        QTest::newRow("no audio") << Notes{note("a", 1, 2)} << QStringList{"a"} << 0.5 << noAudio
                                  << QList<double>{2} << false;
        QTest::newRow("delta 0") << Notes{note("a", 1, 2)} << QStringList{"a"} << 0.0 << 10.0
                                 << QList<double>{2} << false;
    }
    void noteEnds()
    {
        QFETCH(Notes, notes);
        QFETCH(QStringList, selected);
        QFETCH(double, delta);
        QFETCH(double, duration);
        QFETCH(QList<double>, after);
        QFETCH(bool, changed);
        const QSet<QString> selection = idSet(selected);
        const NoteEditResult result = adjustSelectedNoteEnds(notes, selection, delta, audio(duration));
        verifyResultShape(result, notes, selection, changed, "Adjust Note Off");
        compareTimes(ends(result.notes), after);
        QCOMPARE(starts(result.notes), starts(notes));
        // An end nudge gives no time to show, also when it succeeds, unlike the start nudge.
        QVERIFY(!result.selectionTime);
    }

    void selectedDuration_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("changed");
        // The length counts from each note's own start, so a shrinks from 1 to 0.25 and b grows
        // from 2.1 to 2.25.
        QTest::newRow("every selected note gets the length")
            << Notes{note("a", 0, 1), note("b", 2, 2.1, 64)} << QStringList{"a", "b"} << 0.25 << 10.0
            << QList<double>{0.25, 2.25} << true;
        QTest::newRow("at least the minimum")
            << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.01 << 10.0 << QList<double>{0.02} << true;
        QTest::newRow("stops at the next same-pitch start")
            << Notes{note("a", 0, 1), note("b", 0.1, 1)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{0.1, 1} << true;
        // 3.9 + 0.5 = 4.4 lies past the audio, so the end stops at 4.2.
        QTest::newRow("stops at the end of the audio")
            << Notes{note("a", 3.9, 4)} << QStringList{"a"} << 0.5 << 4.2 << QList<double>{4.2} << true;
        QTest::newRow("a same-pitch note with the same onset does not cut it to nothing")
            << Notes{note("a", 1, 2), note("b", 1, 1.5)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{1.5, 1.5} << true;
        // The audio ends at 4, before the note starts at 5. Cutting the end to 4 would put it
        // before the start, so the minimum length has the last word: 5.02.
        QTest::newRow("a note starting after the audio keeps the minimum")
            << Notes{note("a", 5, 6)} << QStringList{"a"} << 0.5 << 4.0 << QList<double>{5.02} << true;
        // The neighbour would leave 0.01 s. The minimum goes first here too, and the two notes
        // then overlap by 0.01 s.
        QTest::newRow("a neighbour closer than the minimum leaves the minimum")
            << Notes{note("a", 1, 2), note("b", 1.01, 2.5)} << QStringList{"a"} << 0.5 << 10.0
            << QList<double>{1.02, 2.5} << true;
        QTest::newRow("the length it has") << Notes{note("a", 0, 0.25)} << QStringList{"a"} << 0.25 << 10.0
                                           << QList<double>{0.25} << false;
        QTest::newRow("no audio") << Notes{note("a", 0, 1)} << QStringList{"a"} << 0.5 << noAudio
                                  << QList<double>{1} << false;
        QTest::newRow("no selection") << Notes{note("a", 0, 1)} << QStringList{} << 0.5 << 10.0
                                      << QList<double>{1} << false;
    }
    void selectedDuration()
    {
        QFETCH(Notes, notes);
        QFETCH(QStringList, selected);
        QFETCH(double, length);
        QFETCH(double, duration);
        QFETCH(QList<double>, after);
        QFETCH(bool, changed);
        const QSet<QString> selection = idSet(selected);
        const NoteEditResult result = setSelectedDuration(notes, selection, length, audio(duration));
        verifyResultShape(result, notes, selection, changed, "Set Selected Note Duration");
        compareTimes(ends(result.notes), after);
        // Holds for the whole list and in each row, the refused ones included: no limit may turn a
        // note empty or backwards.
        for (const MIDINotePreview &n : result.notes)
            QVERIFY(n.end > n.start);
    }

    void move_data()
    {
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<double>("timeDelta");
        QTest::addColumn<int>("pitchDelta");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QList<double>>("startsAfter");
        QTest::addColumn<QList<int>>("pitchesAfter");
        QTest::addColumn<bool>("changed");
        // Notes a and b form the block that is moved; b is already at the highest pitch. Note c
        // lies outside the selection and shows that other notes stay put.
        const Notes block{note("a", 3, 4, 60), note("b", 4, 5, 127), note("c", 0, 1, 50)};
        const QStringList ab{"a", "b"};
        // The block moves as one: its earliest start is 3, so -10 is cut to -3 for both notes and
        // the gap between them stays.
        QTest::newRow("earlier stops at 0")
            << block << ab << -10.0 << 0 << 8.0 << QList<double>{0, 1, 0} << QList<int>{60, 127, 50} << true;
        // The latest selected end is 5 and the audio lasts 8 s, so 10 is cut to 3 for both notes.
        QTest::newRow("later stops at the end of the audio")
            << block << ab << 10.0 << 0 << 8.0 << QList<double>{6, 7, 0} << QList<int>{60, 127, 50} << true;
        // Note a would have room, but b has none, and the block does not change its shape. So
        // neither note moves.
        QTest::newRow("pitch 127 cannot go up")
            << block << ab << 0.0 << 1 << 8.0 << QList<double>{3, 4, 0} << QList<int>{60, 127, 50} << false;
        QTest::newRow("pitch 0 cannot go down")
            << Notes{note("a", 0, 1, 0)} << QStringList{"a"} << 0.0 << -1 << 8.0 << QList<double>{0}
            << QList<int>{0} << false;
        QTest::newRow("down a semitone")
            << block << ab << 0.0 << -1 << 8.0 << QList<double>{3, 4, 0} << QList<int>{59, 126, 50} << true;
        // A shift of 5e-8 s is treated as none, and with no pitch change either the notes come
        // back exactly as they were.
        QTest::newRow("a shift within the onset tolerance is no move")
            << block << ab << 5e-8 << 0 << 8.0 << QList<double>{3, 4, 0} << QList<int>{60, 127, 50} << false;
        QTest::newRow("already at 0")
            << block << QStringList{"c"} << -1.0 << 0 << 8.0 << QList<double>{3, 4, 0}
            << QList<int>{60, 127, 50} << false;
        QTest::newRow("already at the end of the audio")
            << block << ab << 1.0 << 0 << 5.0 << QList<double>{3, 4, 0} << QList<int>{60, 127, 50} << false;
        // The note already ends 1 s past the audio, so the room to the right is negative. It must
        // not be used as a shift, or a plain pitch move would pull the note back to 8.
        QTest::newRow("past the end of the audio a pitch move keeps the times")
            << Notes{note("a", 9, 11)} << QStringList{"a"} << 0.0 << 1 << 10.0 << QList<double>{9}
            << QList<int>{61} << true;
        QTest::newRow("past the end of the audio it is not pushed later")
            << Notes{note("a", 9, 11)} << QStringList{"a"} << 0.5 << 0 << 10.0 << QList<double>{9}
            << QList<int>{60} << false;
        // Moving back is allowed by the full half second, although the end at 10.5 still lies past
        // the audio.
        QTest::newRow("past the end of the audio it may move earlier")
            << Notes{note("a", 9, 11)} << QStringList{"a"} << -0.5 << 0 << 10.0 << QList<double>{8.5}
            << QList<int>{60} << true;
        // The mirror case on the left: the start is already under 0, and it is neither moved
        // further nor raised to 0.
        QTest::newRow("before 0 it is not pushed earlier")
            << Notes{note("a", -0.5, 1)} << QStringList{"a"} << -1.0 << 0 << 10.0 << QList<double>{-0.5}
            << QList<int>{60} << false;
        // Moves do not look for notes in the target row, unlike the start and end nudges, which
        // stop at same-pitch neighbours.
        QTest::newRow("a moved note may land on another")
            << Notes{note("a", 0, 1, 60), note("b", 0, 1, 61)} << QStringList{"a"} << 0.0 << 1 << 10.0
            << QList<double>{0, 0} << QList<int>{61, 61} << true;
    }
    void move()
    {
        QFETCH(Notes, notes);
        QFETCH(QStringList, selected);
        QFETCH(double, timeDelta);
        QFETCH(int, pitchDelta);
        QFETCH(double, duration);
        QFETCH(QList<double>, startsAfter);
        QFETCH(QList<int>, pitchesAfter);
        QFETCH(bool, changed);
        const QSet<QString> selection = idSet(selected);
        // The action name travels with the move and comes back in the result; the other commands
        // here supply fixed names of their own.
        const NoteMove move{timeDelta, pitchDelta, QStringLiteral("Nudge Notes Up")};
        const NoteEditResult result
            = moveSelectedAnnotations(notes, selection, move, RollEditingState{true, true, audio(duration)});
        verifyResultShape(result, notes, selection, changed, "Nudge Notes Up");
        compareTimes(starts(result.notes), startsAfter);
        QCOMPARE(pitches(result.notes), pitchesAfter);
        // Start and end get the same shift, but each sum is rounded on its own, so lengths are
        // compared with a small tolerance.
        for (qsizetype i = 0; i < notes.size(); ++i) // lengths are kept
            QVERIFY(std::abs((result.notes[i].end - result.notes[i].start) - (notes[i].end - notes[i].start)) < 1e-12);
        if (changed)
            QCOMPARE(result.selectionTime, selectedNoteAnchorTime(result.notes, selection));
    }

    void moveRefusals_data()
    {
        QTest::addColumn<RollEditingState>("roll");
        QTest::addColumn<QStringList>("selected");
        // Each row breaks one condition. The move used below, half a second and one pitch up,
        // would otherwise fit, so the refusal has no other cause.
        QTest::newRow("annotation mode off") << RollEditingState{false, true, 10.0} << QStringList{"a"};
        QTest::newRow("no audio") << RollEditingState{true, true, std::nullopt} << QStringList{"a"};
        QTest::newRow("no selection") << RollEditingState{true, true, 10.0} << QStringList{};
        QTest::newRow("no note selected") << RollEditingState{true, true, 10.0} << QStringList{"gone"};
    }
    void moveRefusals()
    {
        QFETCH(RollEditingState, roll);
        QFETCH(QStringList, selected);
        const Notes notes{note("a", 1, 2)};
        const NoteEditResult result
            = moveSelectedAnnotations(notes, idSet(selected), NoteMove{0.5, 1, QStringLiteral("Move")}, roll);
        // The name is left empty because verifyResultShape does not read it for a refusal.
        verifyResultShape(result, notes, idSet(selected), false, {});
    }

    void deletion_data()
    {
        QTest::addColumn<RollEditingState>("roll");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("idsAfter");
        QTest::addColumn<bool>("changed");
        // There is no audio in this state and the deletion still succeeds, so deleting does not
        // depend on a duration as moving does.
        const RollEditingState editing{true, true, std::nullopt};
        QTest::newRow("selected notes go, the rest keep their order")
            << editing << QStringList{"b", "d"} << QStringList{"a", "c"} << true;
        // Deleting needs both flags; this row and the next switch off one each.
        QTest::newRow("interaction off") << RollEditingState{true, false, std::nullopt} << QStringList{"b"}
                                         << QStringList{"a", "b", "c", "d"} << false;
        QTest::newRow("annotation mode off") << RollEditingState{false, true, std::nullopt} << QStringList{"b"}
                                             << QStringList{"a", "b", "c", "d"} << false;
        QTest::newRow("no selection") << editing << QStringList{} << QStringList{"a", "b", "c", "d"} << false;
        QTest::newRow("no note carries a selected id")
            << editing << QStringList{"gone"} << QStringList{"a", "b", "c", "d"} << false;
    }
    void deletion()
    {
        QFETCH(RollEditingState, roll);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, idsAfter);
        QFETCH(bool, changed);
        // Note c lasts 0.01 s, less than the minimum the other commands enforce. Deleting its
        // neighbours must not adjust it.
        const Notes notes{note("a", 0, 1), note("b", 0.5, 2), note("c", 0, 0.01, 61), note("d", 3, 4)};
        const QSet<QString> selection = idSet(selected);
        const NoteEditResult result = deleteSelectedAnnotation(notes, selection, roll);
        QCOMPARE(result.changed, changed);
        QStringList ids;
        for (const MIDINotePreview &n : result.notes) {
            ids.append(n.id);
            QCOMPARE(n, notes[notes.indexOf(n)]); // the rest exactly as they were
        }
        QCOMPARE(ids, idsAfter);
        if (changed) {
            QCOMPARE(result.actionName, QStringLiteral("Delete Note Annotation"));
            // The selected notes are gone, so the selection is emptied; keeping it would leave ids
            // that no note carries.
            QVERIFY(result.selection.isEmpty());
        } else {
            QCOMPARE(result.notes, notes);
            QCOMPARE(result.selection, selection);
        }
    }

    void anchorAndRange()
    {
        const Notes notes{note("a", 2, 3), note("b", 1, 1.5), note("c", 0, 9)};
        // The anchor is the earliest start among the selected notes and not that of the first in
        // the list: b at 1 comes before a at 2. Note c starts at 0 but is not selected.
        QCOMPARE(selectedNoteAnchorTime(notes, {"a", "b"}), std::optional<double>(1));
        // The two ends of the range may come from different notes: here 1 is the start of b and 3
        // the end of a.
        QCOMPARE(selectedNoteTimeRange(notes, {"a", "b"}), std::optional<NoteTimeRange>(NoteTimeRange{1, 3}));
        // Without a matching note there is no time to give, so the result is empty and not 0,
        // which would be a real position.
        QVERIFY(!selectedNoteAnchorTime(notes, {}));
        QVERIFY(!selectedNoteTimeRange(notes, {"gone"}));
    }
};

// The commands work on plain values, so a core application without a GUI is enough and the tests
// need no display.
QTEST_GUILESS_MAIN(TestNoteEditCommands)
#include "tst_noteeditcommands.moc"
