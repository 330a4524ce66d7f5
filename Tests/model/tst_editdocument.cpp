/*
 * Checks that EditDocument stores what it is given and announces each change with a signal that
 * says how the change came about. Values go in through the setters or through restore, which takes
 * an edit holding a before and an after state and writes the chosen side. The tests then compare
 * the stored state with the input and read the Change value from the recorded signals.
 */
#include "model/EditDocument.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The fixed length of 0.5 makes notes of one pitch overlap when their starts are closer than that.
MIDINotePreview note(const char *id, double start, int pitch)
{
    MIDINotePreview made;
    made.id = QString::fromLatin1(id);
    made.start = start;
    made.end = start + 0.5;
    made.pitch = pitch;
    made.velocity = 80;
    return made;
}

BeatMapState map(QList<double> beats, int numerator, int denominator)
{
    BeatMapState state;
    state.beats = std::move(beats);
    state.trimEnd = 10;
    state.barStarts = {0};
    state.meterNumerator = numerator;
    state.meterDenominator = denominator;
    return state;
}

} // namespace

class EditDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // The spies must exist before the setters run, since a signal sent earlier isn't recorded.
    // setNotes is called without a Change and must report edited; the other two pass theirs
    // explicitly.
    void eachChangeIsAnnouncedWithHowItCame()
    {
        EditDocument document;
        QSignalSpy beats(&document, &EditDocument::beatMapChanged);
        QSignalSpy notes(&document, &EditDocument::notesChanged);
        QSignalSpy pedal(&document, &EditDocument::pedalEventsChanged);

        document.setBeatMap(map({1, 2}, 3, 8), EditDocument::Change::loaded);
        document.setNotes({note("A", 1, 60)});
        document.setPedalEvents({PedalEvent{QStringLiteral("P"), 1.5, 127}}, EditDocument::Change::restored);

        QCOMPARE(beats.size(), 1);
        QCOMPARE(beats.first().first().value<EditDocument::Change>(), EditDocument::Change::loaded);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().first().value<EditDocument::Change>(), EditDocument::Change::edited);
        QCOMPARE(pedal.size(), 1);
        QCOMPARE(pedal.first().first().value<EditDocument::Change>(), EditDocument::Change::restored);
        QCOMPARE(document.beatMap().meterDenominator, 8);
        QCOMPARE(document.pedalEvents().first().value, 127);
    }

    // The document starts empty, so restore must not depend on the opposite side being present. B
    // lasts from 2 to 2.5 and A from 1.8 to 2.3; sorting by start or trimming the overlap would
    // make the comparison with the edit fail.
    void restorePutsBackEitherSideExactly()
    {
        // Two overlapping notes of one pitch and a note out of order: kept as they are.
        const NoteEdit edit{QStringLiteral("Move Note"), {note("B", 2, 60), note("A", 1.8, 60)},
                            {note("B", 2.1, 60), note("A", 1.8, 60)}};
        EditDocument document;
        QSignalSpy notes(&document, &EditDocument::notesChanged);
        document.restore(edit, EditDocument::Side::before);
        QCOMPARE(document.notes(), edit.before);
        document.restore(edit, EditDocument::Side::after);
        QCOMPARE(document.notes(), edit.after);
        QCOMPARE(notes.last().first().value<EditDocument::Change>(), EditDocument::Change::restored);

        const BeatMapEdit meter{QStringLiteral("Change Meter"), map({1, 2, 3}, 4, 4), map({1, 2, 3}, 6, 8)};
        QVERIFY(meter.changes());
        document.restore(meter, EditDocument::Side::after);
        QCOMPARE(document.beatMap(), meter.after);
        document.restore(meter, EditDocument::Side::before);
        QCOMPARE(document.beatMap(), meter.before);
        // An edit with equal sides counts as no change.
        QVERIFY(!(BeatMapEdit{QStringLiteral("Nothing"), meter.before, meter.before}.changes()));
    }

    // A cleared list can keep its storage; compared with an empty list that
    // has none, Qt would pass memcmp a null pointer (a sanitizer abort).
    void clearedBeatsCompareWithAnyEmptyList()
    {
        BeatMapState cleared = map({1, 2, 3}, 4, 4);
        cleared.beats.clear();
        // Makes sure storage is allocated whatever clear() kept, so the list is empty with a
        // non-null pointer.
        cleared.beats.reserve(8);
        EditDocument document;
        document.setBeatMap(cleared);
        // Both operand orders are tried because the null pointer could reach memcmp from either
        // side.
        QVERIFY(document.beatMap().beats == QList<double>());
        QVERIFY(QList<double>() == document.beatMap().beats);
    }
};

QTEST_MAIN(EditDocumentTest)
#include "tst_editdocument.moc"
