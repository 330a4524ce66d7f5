// Properties of every note edit command on random note arrays full of
// same-pitch overlaps, shared onsets, short notes and notes past the end of
// the audio: results are exact arrays that the roll takes as they are, so an
// undo step holding before and after gives both back unchanged.
#include "pianoroll/NoteEditCommands.h"
#include "pianoroll/NoteEditLoading.h"
#include "pianoroll/NoteEditMerging.h"
#include "pianoroll/PianoRollView.h"

#include <QTest>
#include <functional>
#include <random>

using Notes = QList<MIDINotePreview>;

namespace {

constexpr double audioDuration = 10;
constexpr int rounds = 150;

struct RandomCase {
    Notes notes;
    QSet<QString> selection;
};

RandomCase randomCase(std::mt19937 &random)
{
    std::uniform_real_distribution<double> start(-0.5, audioDuration + 2);
    std::uniform_real_distribution<double> shortLength(0.001, 0.03);
    std::uniform_real_distribution<double> longLength(0.05, 2);
    std::uniform_int_distribution<int> pitch(58, 62);
    std::uniform_int_distribution<int> percent(0, 99);
    RandomCase c;
    const int count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
        MIDINotePreview n;
        n.id = QStringLiteral("N%1").arg(i, 3, 10, QChar(u'0'));
        n.start = start(random);
        if (percent(random) < 40) // shared onsets on a coarse grid
            n.start = std::round(n.start * 4) / 4;
        n.end = n.start + (percent(random) < 30 ? shortLength(random) : longLength(random));
        n.pitch = percent(random) < 3 ? (percent(random) < 50 ? 0 : 127) : pitch(random);
        n.velocity = std::uniform_int_distribution<int>(1, 127)(random);
        if (percent(random) < 20)
            n.pitchBends = {{0, 0.5}, {0.5, -1}};
        c.notes.append(n);
        if (percent(random) < 35)
            c.selection.insert(n.id);
    }
    if (percent(random) < 20)
        c.selection.insert(QStringLiteral("stale"));
    return c;
}

using Command = std::function<NoteEditResult(const Notes &, const QSet<QString> &)>;

struct NamedCommand {
    const char *name;
    Command command;
};

// Every command with inputs drawn for this round; split ids count up from the
// same seed each time, so that running a command twice must give equal results.
QList<NamedCommand> commandsFor(std::mt19937 &random)
{
    std::uniform_real_distribution<double> delta(-1, 1);
    std::uniform_real_distribution<double> time(0, audioDuration);
    const RollEditingState roll{true, true, audioDuration};
    const int step = std::uniform_int_distribution<int>(-20, 20)(random);
    const int velocity = std::uniform_int_distribution<int>(-10, 140)(random);
    const int pitchDelta = std::uniform_int_distribution<int>(-1, 1)(random);
    const double d1 = delta(random), d2 = delta(random), d3 = delta(random), length = delta(random) + 1;
    const double at = time(random);
    return {
        {"velocity step", [=](auto &n, auto &s) { return adjustSelectedVelocities(n, s, step); }},
        {"velocity", [=](auto &n, auto &s) { return setSelectedVelocity(n, s, velocity); }},
        {"note on", [=](auto &n, auto &s) { return adjustSelectedNoteStarts(n, s, d1); }},
        {"note off", [=](auto &n, auto &s) { return adjustSelectedNoteEnds(n, s, d2, audioDuration); }},
        {"duration", [=](auto &n, auto &s) { return setSelectedDuration(n, s, length, audioDuration); }},
        {"move", [=](auto &n, auto &s) { return moveSelectedAnnotations(n, s, {d3, pitchDelta, "Move"}, roll); }},
        {"pitch only", [=](auto &n, auto &s) { return moveSelectedAnnotations(n, s, {0, 1, "Up"}, roll); }},
        {"delete", [=](auto &n, auto &s) { return deleteSelectedAnnotation(n, s, roll); }},
        {"overlaps", [](auto &n, auto &s) { return removeSelectedNoteOverlaps(n, s); }},
        {"unify", [](auto &n, auto &s) { return unifySelectedNotesByPitch(n, s); }},
        {"split", [=](auto &n, auto &s) {
             int next = 0;
             return divideSelectedNotes(n, s, at, [&next] { return QStringLiteral("S%1").arg(++next); });
         }},
    };
}

// The notes whose id is in `ids`, in array order.
Notes restrictedTo(const Notes &notes, const QSet<QString> &ids)
{
    Notes kept;
    for (const MIDINotePreview &n : notes) {
        if (ids.contains(n.id))
            kept.append(n);
    }
    return kept;
}

} // namespace

class TestNoteEditExactness : public QObject {
    Q_OBJECT

private slots:
    // A refusal hands back the very input; a change leaves every unselected
    // note exactly as it was and where it was; the same command on the same
    // input gives the same result.
    void resultsTouchOnlyTheSelection()
    {
        std::mt19937 random(20);
        int changes = 0;
        for (int round = 0; round < rounds; ++round) {
            const RandomCase c = randomCase(random);
            QSet<QString> unselected;
            for (const MIDINotePreview &n : c.notes) {
                if (!c.selection.contains(n.id))
                    unselected.insert(n.id);
            }
            for (const NamedCommand &named : commandsFor(random)) {
                const NoteEditResult result = named.command(c.notes, c.selection);
                QVERIFY2(result == named.command(c.notes, c.selection), named.name);
                if (!result.changed) {
                    QVERIFY2(result.notes == c.notes && result.selection == c.selection, named.name);
                    continue;
                }
                ++changes;
                QVERIFY2(!result.actionName.isEmpty(), named.name);
                QVERIFY2(result.notes != c.notes, named.name);
                QVERIFY2(restrictedTo(result.notes, unselected) == restrictedTo(c.notes, unselected), named.name);
            }
        }
        QVERIFY(changes > rounds); // the cases do exercise the commands
    }

    // Undo assigns `before` and redo `after`, verbatim: the roll must hand
    // back exactly those arrays. Loading them instead would tidy them.
    void undoAndRedoRestoreExactArrays()
    {
        std::mt19937 random(21);
        PianoRollView roll;
        int tidiedByLoading = 0;
        for (int round = 0; round < rounds; ++round) {
            const RandomCase c = randomCase(random);
            if (loadedAnnotationNotes(c.notes) != c.notes)
                ++tidiedByLoading;
            for (const NamedCommand &named : commandsFor(random)) {
                const NoteEditResult result = named.command(c.notes, c.selection);
                if (!result.changed)
                    continue;
                roll.setNotes(c.notes);
                roll.setNotes(result.notes); // the edit
                QVERIFY2(roll.notes() == result.notes, named.name);
                roll.setNotes(c.notes); // undo
                QVERIFY2(roll.notes() == c.notes, named.name);
                roll.setNotes(result.notes); // redo
                QVERIFY2(roll.notes() == result.notes, named.name);
            }
        }
        QVERIFY(tidiedByLoading > rounds / 2);
    }

    // No duration or note-off edit leaves a selected note that ends at or
    // before its start, even next to a same-pitch note with the same onset
    // or past the end of the audio.
    void endsStayAfterStarts()
    {
        std::mt19937 random(22);
        std::uniform_real_distribution<double> length(-1, 2);
        for (int round = 0; round < rounds; ++round) {
            const RandomCase c = randomCase(random);
            const double d = length(random);
            for (const NoteEditResult &result : {setSelectedDuration(c.notes, c.selection, d, audioDuration),
                                                 adjustSelectedNoteEnds(c.notes, c.selection, d, audioDuration)}) {
                for (const MIDINotePreview &n : restrictedTo(result.notes, c.selection))
                    QVERIFY2(n.end > n.start, qPrintable(QStringLiteral("%1 %2-%3").arg(n.id).arg(n.start).arg(n.end)));
            }
        }
    }

    // A block move never pushes the selection further outside 0...D than it
    // already was, and a pitch-only move keeps every time.
    void movesNeverPushABlockOutward()
    {
        std::mt19937 random(23);
        std::uniform_real_distribution<double> delta(-15, 15);
        const RollEditingState roll{true, true, audioDuration};
        for (int round = 0; round < rounds; ++round) {
            const RandomCase c = randomCase(random);
            const Notes before = restrictedTo(c.notes, c.selection);
            if (before.isEmpty())
                continue;
            const auto span = [](const Notes &notes) {
                double lo = notes.first().start, hi = notes.first().end;
                for (const MIDINotePreview &n : notes) {
                    lo = std::min(lo, n.start);
                    hi = std::max(hi, n.end);
                }
                return std::pair{lo, hi};
            };
            const auto [lo, hi] = span(before);
            const NoteEditResult moved = moveSelectedAnnotations(c.notes, c.selection, {delta(random), 0, "Move"}, roll);
            const auto [newLo, newHi] = span(restrictedTo(moved.notes, c.selection));
            QVERIFY(newLo >= std::min(lo, 0.0) - 1e-9);
            QVERIFY(newHi <= std::max(hi, audioDuration) + 1e-9);

            const NoteEditResult down = moveSelectedAnnotations(c.notes, c.selection, {0, -1, "Down"}, roll);
            for (qsizetype i = 0; i < c.notes.size(); ++i) {
                QCOMPARE(down.notes[i].start, c.notes[i].start);
                QCOMPARE(down.notes[i].end, c.notes[i].end);
            }
        }
    }

    // The indexed same-pitch neighbour search agrees with a scan of all notes.
    void neighbourBoundsMatchAFullScan()
    {
        std::mt19937 random(24);
        for (int round = 0; round < rounds; ++round) {
            const RandomCase c = randomCase(random);
            const NoteEditResult on = adjustSelectedNoteStarts(c.notes, c.selection, -20);
            const NoteEditResult off = adjustSelectedNoteEnds(c.notes, c.selection, 20, audioDuration);
            for (qsizetype i = 0; i < c.notes.size(); ++i) {
                const MIDINotePreview &n = c.notes[i];
                if (!c.selection.contains(n.id))
                    continue;
                double lower = 0;
                double next = audioDuration;
                bool hasLower = false;
                for (const MIDINotePreview &other : c.notes) {
                    if (other.id == n.id || other.pitch != n.pitch)
                        continue;
                    if (other.end <= n.start && (!hasLower || other.end > lower)) {
                        lower = other.end;
                        hasLower = true;
                    }
                    if (other.start > n.start + 1e-7)
                        next = std::min(next, other.start);
                }
                if (on.changed)
                    QCOMPARE(on.notes[i].start, std::max(lower, std::min(n.start - 20, n.end - 0.02)));
                if (off.changed)
                    QCOMPARE(off.notes[i].end, std::max(n.start + 0.02, std::min(audioDuration, next)));
            }
        }
    }
};

QTEST_MAIN(TestNoteEditExactness)
#include "tst_noteeditcommands_exactness.moc"
