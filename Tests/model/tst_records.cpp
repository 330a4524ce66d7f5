/*
 * Checks the note, bend-point and pedal records: how they are read from JSON, written back,
 * cropped and compared. The small JSON helpers turn text into the values that fromMapping() and
 * decode() take, and the data functions hold the accepted and refused forms. Bend positions are
 * fractions of a note from 0 to 1, and a bend value holds until the next point. Cropping a note
 * depends on slicing its curve, so the crop rows rest on the rules that the slice rows set out.
 */
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>
#include <QUuid>
#include <cmath>
#include <limits>
#include <thread>

using Curve = QList<PitchBendPoint>;
Q_DECLARE_METATYPE(Curve)

namespace {

// Text that does not parse gives an empty object, so a typing error in a row reads as a map
// without fields.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonValue value(const char *json)
{
    // QJsonDocument parses only an array or an object at the top level, so a bare value such as 42
    // is wrapped in an array and taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

} // namespace

class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    void readsNoteMapping_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("velocity");
        QTest::addColumn<QString>("status");

        // The offset is added to both times: 1 + 2.5 = 3.5 and 2 + 2.5 = 4.5. The pitch 60.9 is
        // cut to 60, not rounded to 61.
        QTest::newRow("fractions cut toward zero, offset added")
            << QByteArray(R"({"start":1,"end":2,"pitch":60.9,"velocity":100})") << 2.5 << true << 3.5 << 4.5
            << 60 << 100 << "prediction";
        QTest::newRow("negative fraction gives zero")
            << QByteArray(R"({"start":0,"end":1,"pitch":-0.5,"velocity":-0.9})") << 0.0 << true << 0.0 << 1.0
            << 0 << 0 << "prediction";
        QTest::newRow("status kept")
            << QByteArray(R"({"start":0,"end":1,"pitch":64,"velocity":5,"status":"edited","confidence":0.3})")
            << 0.0 << true << 0.0 << 1.0 << 64 << 5 << "edited";
        // A status of the wrong type falls back to the default, while a required number of the
        // wrong type, in the rows further down, refuses the whole note.
        QTest::newRow("status not text")
            << QByteArray(R"({"start":0,"end":1,"pitch":64,"velocity":5,"status":7})") << 0.0 << true << 0.0
            << 1.0 << 64 << 5 << "prediction";
        // Converting a double outside the range of int is undefined in C++, so the value has to be
        // limited before the conversion.
        QTest::newRow("huge pitch saturates instead of overflowing")
            << QByteArray(R"({"start":0,"end":1,"pitch":1e300,"velocity":-1e300})") << 0.0 << true << 0.0 << 1.0
            << std::numeric_limits<int>::max() << std::numeric_limits<int>::min() << "prediction";
        // From here on the rows are refused, and their remaining columns are only fillers that the
        // test does not compare.
        QTest::newRow("velocity missing") << QByteArray(R"({"start":1,"end":2,"pitch":60})") << 0.0 << false
                                          << 0.0 << 0.0 << 0 << 0 << "";
        QTest::newRow("start as text") << QByteArray(R"({"start":"1.0","end":2,"pitch":60,"velocity":1})") << 0.0
                                       << false << 0.0 << 0.0 << 0 << 0 << "";
        QTest::newRow("end null") << QByteArray(R"({"start":1,"end":null,"pitch":60,"velocity":1})") << 0.0
                                  << false << 0.0 << 0.0 << 0 << 0 << "";
        QTest::newRow("pitch Boolean") << QByteArray(R"({"start":1,"end":2,"pitch":true,"velocity":1})") << 0.0
                                       << false << 0.0 << 0.0 << 0 << 0 << "";
        QTest::newRow("empty map") << QByteArray("{}") << 0.0 << false << 0.0 << 0.0 << 0 << 0 << "";
    }

    void readsNoteMapping()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, offset);
        QFETCH(bool, accepted);
        const auto note = MIDINotePreview::fromMapping(object(json), offset);
        QCOMPARE(note.has_value(), accepted);
        // A refused note has no value, so the comparisons below must not reach it.
        if (!accepted)
            return;
        QTEST(note->start, "start");
        QTEST(note->end, "end");
        QTEST(note->pitch, "pitch");
        QTEST(note->velocity, "velocity");
        QTEST(note->annotationStatus, "status");
        QVERIFY(note->pitchBends.isEmpty());
    }

    void readsNoteIdentity_data()
    {
        QTest::addColumn<QByteArray>("idJSON");
        QTest::addColumn<QString>("expected"); // empty: a new UUID

        QTest::newRow("text") << QByteArray(R"("n-1")") << "n-1";
        QTest::newRow("number") << QByteArray("42") << "";
        QTest::newRow("absent") << QByteArray() << "";
        // An empty expected string already means a new UUID, so this row uses a marker for an id
        // that is present but empty.
        QTest::newRow("empty text is an id") << QByteArray(R"("")") << "<empty>";
    }

    void readsNoteIdentity()
    {
        QFETCH(QByteArray, idJSON);
        QFETCH(QString, expected);
        QJsonObject map = object(R"({"start":0,"end":1,"pitch":60,"velocity":90})");
        // The absent row leaves the key out altogether instead of inserting a null.
        if (!idJSON.isEmpty())
            map.insert(QStringLiteral("id"), value(idJSON));
        // The same map is read twice because a generated id has to differ on each reading, while
        // an id from the map stays the same.
        const auto first = MIDINotePreview::fromMapping(map);
        const auto second = MIDINotePreview::fromMapping(map);
        QVERIFY(first && second);
        if (expected == QLatin1String("<empty>")) {
            QCOMPARE(first->id, QString(""));
        } else if (expected.isEmpty()) {
            // A UUID without braces has 32 digits and 4 hyphens.
            QCOMPARE(first->id.size(), 36);
            QVERIFY(!QUuid::fromString(first->id).isNull());
            QCOMPARE(first->id, first->id.toUpper());
            QVERIFY(first->id != second->id);
        } else {
            QCOMPARE(first->id, expected);
        }
    }

    // Record ids come from a generator per thread: each must still be a
    // well-formed random UUID, and no two alike, within a thread or across two.
    void makesDistinctRecordIDs()
    {
        QSet<QString> ids;
        // Each thread fills a set of its own, so the sets need no lock.
        const auto makeMany = [](QSet<QString> &into) {
            for (int i = 0; i < 50'000; ++i)
                into.insert(MIDINotePreview::make(0, 1, 60, 90).id);
        };
        makeMany(ids);
        QSet<QString> otherThread;
        std::thread worker([&] { makeMany(otherThread); });
        // The second set may be read only after the join, when the worker has finished writing to
        // it.
        worker.join();
        // A set drops duplicates, so a full count means that no id occurred twice within the
        // thread.
        QCOMPARE(ids.size(), 50'000);
        QCOMPARE(otherThread.size(), 50'000);
        QVERIFY(!ids.intersects(otherThread));
        // as_const keeps the loop from detaching the set, which would copy its 50,000 ids if the
        // data were shared.
        for (const QString &id : std::as_const(ids)) {
            const QUuid uuid = QUuid::fromString(id);
            QCOMPARE(uuid.version(), QUuid::Random);
            QCOMPARE(uuid.variant(), QUuid::DCE);
            QCOMPARE(id, uuid.toString(QUuid::WithoutBraces).toUpper());
        }
    }

    void decodesBendCurve_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Curve>("expected");

        QTest::newRow("sorted, out of range dropped")
            << QByteArray(R"([{"position":0.5,"semitones":1},{"position":1.2,"semitones":2},)"
                          R"({"position":0.25,"semitones":-1}])")
            << Curve{{0.25, -1}, {0.5, 1}};
        // Order matters between equal positions because the later point is the one that takes
        // effect, so the sort has to be stable.
        QTest::newRow("equal positions keep input order")
            << QByteArray(R"([{"position":0.5,"semitones":1},{"position":0.5,"semitones":2},{"position":0,"semitones":3}])")
            << Curve{{0, 3}, {0.5, 1}, {0.5, 2}};
        QTest::newRow("bounds included")
            << QByteArray(R"([{"position":1,"semitones":1},{"position":0,"semitones":2}])") << Curve{{0, 2}, {1, 1}};
        // A bad field costs only its own point. An element that is not a map at all, in the text
        // element row below, empties the whole curve.
        QTest::newRow("entry with missing or text field skipped")
            << QByteArray(R"([{"position":0.1},{"position":"0.2","semitones":1},{"position":0.3,"semitones":4}])")
            << Curve{{0.3, 4}};
        QTest::newRow("a map instead of an array") << QByteArray(R"({"position":0.1,"semitones":1})") << Curve{};
        QTest::newRow("one text element empties the curve")
            << QByteArray(R"([{"position":0.1,"semitones":1},"x",{"position":0.2,"semitones":1}])") << Curve{};
        QTest::newRow("absent") << QByteArray() << Curve{};
    }

    void decodesBendCurve()
    {
        QFETCH(QByteArray, json);
        QFETCH(Curve, expected);
        // Undefined is what a JSON object returns for a missing key, so this stands for a note
        // without a curve.
        const QJsonValue input = json.isEmpty() ? QJsonValue(QJsonValue::Undefined) : value(json);
        QCOMPARE(PitchBendPoint::decode(input), expected);
    }

    // A position that is not a number compares false with everything and would break the order
    // that sorting relies on, so such points have to go before the sort.
    void dropsNonFiniteBendPoint()
    {
        // JSON cannot carry infinities; a reader of another source can.
        QJsonArray bends{QJsonObject{{"position", 0.2}, {"semitones", std::numeric_limits<double>::infinity()}},
                         QJsonObject{{"position", 0.4}, {"semitones", 1.5}},
                         QJsonObject{{"position", std::nan("")}, {"semitones", 1.0}}};
        QCOMPARE(PitchBendPoint::decode(bends), (Curve{{0.4, 1.5}}));
    }

    void mappingRoundTrips_data()
    {
        QTest::addColumn<Curve>("bends");
        QTest::newRow("unbent") << Curve{};
        QTest::newRow("bent") << Curve{{0, -0.5}, {0.25, 1.75}, {1, 0}};
    }

    void mappingRoundTrips()
    {
        QFETCH(Curve, bends);
        const MIDINotePreview note{"A-1", 1.25, 2.5, 72, 88, "edited", bends};
        const QJsonObject map = note.mapping();
        // QJsonObject returns its keys sorted, so the list is alphabetical. The curve is written
        // even when it is empty, as the unbent row shows.
        QCOMPARE(map.keys(), (QStringList{"end", "id", "pitch", "pitch_bends", "start", "status", "velocity"}));
        QVERIFY(map.value("pitch_bends").isArray());
        // Through text, as project files carry it.
        const QJsonObject reread = QJsonDocument::fromJson(QJsonDocument(map).toJson()).object();
        // Offset 0 leaves the times as written, so the whole record, id and status included, must
        // compare equal.
        QCOMPARE(MIDINotePreview::fromMapping(reread, 0), note);
    }

    void slicesCurve_data()
    {
        QTest::addColumn<Curve>("points");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<Curve>("expected");

        // A position p becomes (p - a) / (b - a): (0.5 - 0.25) / 0.5 = 0.5. The slice opens with a
        // point at 0 that carries the value in force at a, here 1 from the point at 0, without
        // interpolating towards 2.
        QTest::newRow("inner points rescaled") << Curve{{0, 1}, {0.5, 2}} << 0.25 << 0.75 << Curve{{0, 1}, {0.5, 2}};
        QTest::newRow("value before first point is zero") << Curve{{0.3, 1}} << 0.1 << 0.2 << Curve{{0, 0}};
        QTest::newRow("empty window") << Curve{{0.3, 1}} << 0.5 << 0.5 << Curve{};
        QTest::newRow("reversed window") << Curve{{0.3, 1}} << 0.6 << 0.5 << Curve{};
        QTest::newRow("empty curve") << Curve{} << 0.0 << 1.0 << Curve{};
        // The points at a itself are merged into the opening point, so the result has one point at
        // 0 and not two.
        QTest::newRow("later of equal positions wins at a") << Curve{{0.2, 1}, {0.2, 3}} << 0.2 << 1.0 << Curve{{0, 3}};
        // The window leaves out its end: the point at 0.5 is dropped, and the opening value is 0
        // because no point comes before it.
        QTest::newRow("point at b dropped") << Curve{{0.5, 2}, {0.9, 1}} << 0.0 << 0.5 << Curve{{0, 0}};
        QTest::newRow("unsorted input") << Curve{{0.75, 4}, {0.1, 2}} << 0.0 << 1.0 << Curve{{0, 0}, {0.1, 2}, {0.75, 4}};
        // Comparisons with a value that is not a number are false, so a check for b <= a alone
        // would let this window through.
        QTest::newRow("not-a-number window") << Curve{{0.5, 2}} << std::nan("") << 1.0 << Curve{};
    }

    void slicesCurve()
    {
        QFETCH(Curve, points);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(Curve, expected);
        QCOMPARE(PitchBendPoint::slice(points, a, b), expected);
    }

    void cropsNote_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<Curve>("bends");

        // The window covers 2 to 3 s of the note, and the offset is subtracted here, where
        // fromMapping() adds it: 2 - 1 = 1 and 3 - 1 = 2. Within the note that is 0.5 to 1, so the
        // bend of 2 at 0.5 becomes the opening point.
        QTest::newRow("second half shifted") << 2.0 << 5.0 << 1.0 << 1.0 << 2.0 << Curve{{0, 2}};
        QTest::newRow("first half in place") << 0.0 << 2.0 << 0.0 << 1.0 << 2.0 << Curve{{0, 0}};
        QTest::newRow("whole note") << 0.0 << 10.0 << 0.0 << 1.0 << 3.0 << Curve{{0, 0}, {0.5, 2}};
        // A window that misses the note gives a start after the end, 4 and 3, and no curve. A
        // caller has to test for that itself.
        QTest::newRow("window outside the note") << 4.0 << 5.0 << 0.0 << 4.0 << 3.0 << Curve{};
    }

    void cropsNote()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, offset);
        const MIDINotePreview note{"N", 1.0, 3.0, 61, 70, "edited", {{0, 0}, {0.5, 2}}};
        const MIDINotePreview cropped = note.cropped(from, to, offset);
        QTEST(cropped.start, "start");
        QTEST(cropped.end, "end");
        QTEST(cropped.pitchBends, "bends");
        QCOMPARE(cropped.id, note.id);
        QCOMPARE(cropped.pitch, note.pitch);
        QCOMPARE(cropped.velocity, note.velocity);
        QCOMPARE(cropped.annotationStatus, note.annotationStatus);
    }

    // Positions in a note are fractions of its length, which do not exist for a length of zero, so
    // the curve is dropped instead of dividing by zero.
    void cropsZeroLengthNoteWithoutCurve()
    {
        const MIDINotePreview note{"N", 1.0, 1.0, 60, 70, "edited", {{0, 1}}};
        QVERIFY(note.cropped(0, 2, 0).pitchBends.isEmpty());
    }

    void comparesRecords()
    {
        const MIDINotePreview a{"N", 0, 1, 60, 100, "prediction", {{0.1, 1}, {0.1, 2}}};
        MIDINotePreview b = a;
        QCOMPARE(a, b);
        // Swapping two points at one position changes which bend takes effect, so the order of the
        // points counts in the comparison.
        std::swap(b.pitchBends[0], b.pitchBends[1]);
        QVERIFY(!(a == b));

        MIDINotePreview nan = a;
        nan.start = std::nan("");
        // Times are compared as floating-point values: a record whose start is not a number
        // differs even from itself, and -0.0 equals 0.0 although their bytes differ.
        QVERIFY(!(nan == nan));

        MIDINotePreview negativeZero = a;
        negativeZero.start = -0.0;
        MIDINotePreview positiveZero = a;
        positiveZero.start = 0.0;
        QCOMPARE(negativeZero, positiveZero);

        QCOMPARE((PedalEvent{"P", 1.5, 127}), (PedalEvent{"P", 1.5, 127}));
        // The pedal value takes part in the comparison, so events that differ by 1 there are not
        // equal.
        QVERIFY(!(PedalEvent{"P", 1.5, 127} == PedalEvent{"P", 1.5, 126}));
    }
};

QTEST_GUILESS_MAIN(RecordsTest)
#include "tst_records.moc"
