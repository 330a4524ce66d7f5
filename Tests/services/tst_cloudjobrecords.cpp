/*
 * Checks how JSON answers about cloud jobs become records and then engine events. Decoding gives
 * either a record or a ScoreloomError; a decoded result is turned into an event whose payload is
 * compared as JSON. The helpers nest text: resultWithNote puts one note into a result, doneWith
 * puts a result into a finished status, and decodedResult decodes the whole. Refused HTTP answers
 * are checked separately, as errors. Everything works on bytes in memory, so no service is
 * contacted.
 */
#include "services/CloudJobRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

const QByteArray fullResult = R"({"notes": [{"start": 1.0, "end": 1.5, "note": 60, "velocity": 90}],
    "pedal": [], "bpm": 120, "beats": [0.5, 1.0], "downbeats": [0.5]})";

// Joins the text without parsing it, so a test can also pass a result that must be refused.
QByteArray doneWith(const QByteArray &result) { return R"({"state": "done", "progress": 100, "result": )" + result + "}"; }

QByteArray resultWithNote(const QByteArray &note)
{
    return R"({"notes": [)" + note + R"(], "pedal": [], "bpm": 120, "beats": [], "downbeats": []})";
}

// For tests that need a valid result and look at what is made of it. There is nothing sensible to
// return when decoding fails, so qFatal ends the program with the decoder's message.
CloudResult decodedResult(const QByteArray &result)
{
    const auto decoded = CloudJobStatus::decode(doneWith(result));
    if (const auto *status = std::get_if<CloudJobStatus>(&decoded); status && status->result)
        return *status->result;
    qFatal("the result does not decode: %s", qPrintable(std::get<ScoreloomError>(decoded).message));
}

// A result that is not an object gives an empty one, so a wrong event fails the comparison instead
// of crashing.
QJsonObject payload(const EngineEvent &event) { return event.result.toObject(); }

} // namespace

class CloudJobRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void statusDecoding_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        // Unknown keys such as "extra" are ignored, and a job still in the queue needs no result.
        QTest::newRow("queued") << QByteArray(R"({"state": "queued", "progress": 0, "extra": true})") << true;
        QTest::newRow("null result counts as none") << QByteArray(R"({"state": "running", "progress": 3, "result": null})") << true;
        QTest::newRow("done with a result") << doneWith(fullResult) << true;
        QTest::newRow("pitch 60.0 is an integer") << doneWith(resultWithNote(R"({"start": 1, "end": 2, "note": 60.0, "velocity": 90})")) << true;
        QTest::newRow("pitch 60.5 is not") << doneWith(resultWithNote(R"({"start": 1, "end": 2, "note": 60.5, "velocity": 90})")) << false;
        // 1e300 has no fraction but lies far beyond the range of an int, so being whole is not
        // enough.
        QTest::newRow("velocity 1e300 is not") << doneWith(resultWithNote(R"({"start": 1, "end": 2, "note": 60, "velocity": 1e300})")) << false;
        QTest::newRow("note without velocity") << doneWith(resultWithNote(R"({"start": 1, "end": 2, "note": 60})")) << false;
        QTest::newRow("note start as text") << doneWith(resultWithNote(R"({"start": "1", "end": 2, "note": 60, "velocity": 9})")) << false;
        // A bend entry with something other than numbers refuses the whole status, whereas an
        // entry of numbers with the wrong length is only skipped, as the mapping test shows.
        QTest::newRow("bends not numbers") << doneWith(resultWithNote(R"({"start": 1, "end": 2, "note": 60, "velocity": 9, "bends": [["a", 1]]})")) << false;
        QTest::newRow("result without downbeats")
            << doneWith(R"({"notes": [], "pedal": [], "bpm": 120, "beats": []})") << false;
        QTest::newRow("pedal entry not an array")
            << doneWith(R"({"notes": [], "pedal": [5], "bpm": 120, "beats": [], "downbeats": []})") << false;
        QTest::newRow("missing progress") << QByteArray(R"({"state": "queued"})") << false;
        // Null stands for "none" only in the optional result; the required state may not be null.
        QTest::newRow("null state") << QByteArray(R"({"state": null, "progress": 0})") << false;
        QTest::newRow("result of another type") << QByteArray(R"({"state": "done", "progress": 1, "result": []})") << false;
        QTest::newRow("not JSON") << QByteArray("<html>") << false;
    }

    void statusDecoding()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto decoded = CloudJobStatus::decode(body);
        QCOMPARE(std::holds_alternative<CloudJobStatus>(decoded), decodes);
        // The domain is compared too, so a refusal has to be reported as a decoding error and not
        // as any other kind.
        if (!decodes)
            QCOMPARE(std::get<ScoreloomError>(decoded).domain, cloudDecodingDomain);
    }

    void jobDecoding()
    {
        QCOMPARE(std::get<CloudJob>(CloudJob::decode(R"({"id": "abc", "queue": 3})")).id, QStringLiteral("abc"));
        // A numeric id is refused and not converted to text.
        QVERIFY(std::holds_alternative<ScoreloomError>(CloudJob::decode(R"({"id": 7})")));
        QVERIFY(std::holds_alternative<ScoreloomError>(CloudJob::decode("{}")));
    }

    void notesMapForTheNoteReader_data()
    {
        QTest::addColumn<QByteArray>("note");
        QTest::addColumn<QJsonObject>("mapping");
        // The service's "note" becomes "pitch", and a confidence of 1.0 is added that the answer
        // does not contain.
        const QJsonObject plain{{"start", 1.0}, {"end", 1.5}, {"pitch", 60}, {"velocity", 90}, {"confidence", 1.0}};
        QJsonObject withEmptyBends = plain;
        // An empty bend list stays an empty list, while a note without "bends" gets no
        // "pitch_bends" key at all.
        withEmptyBends.insert("pitch_bends", QJsonArray());
        QJsonObject withOneBend = plain;
        withOneBend.insert("pitch_bends", QJsonArray{QJsonObject{{"position", 0.5}, {"semitones", 1.0}}});
        QTest::newRow("no bends") << QByteArray(R"({"start": 1.0, "end": 1.5, "note": 60, "velocity": 90})") << plain;
        QTest::newRow("empty bends")
            << QByteArray(R"({"start": 1.0, "end": 1.5, "note": 60.0, "velocity": 90, "bends": []})") << withEmptyBends;
        // Only pairs count: of the three entries, [0.5, 1.0] becomes position 0.5 and semitones
        // 1.0, and those with one or three numbers are left out.
        QTest::newRow("short and long bend entries skipped")
            << QByteArray(R"({"start": 1.0, "end": 1.5, "note": 60, "velocity": 90,
                              "bends": [[0.5, 1.0], [0.7], [0.9, 0.0, 1.0]]})")
            << withOneBend;
    }

    void notesMapForTheNoteReader()
    {
        QFETCH(QByteArray, note);
        QFETCH(QJsonObject, mapping);
        const CloudResult result = decodedResult(resultWithNote(note));
        QCOMPARE(result.notes.size(), 1);
        QCOMPARE(result.notes[0].mapping(), mapping);
        // The same mapping must also arrive in the event, which is built here without rhythm.
        QCOMPARE(payload(result.event(false)).value("notes").toArray(), QJsonArray{mapping});
    }

    void pedalKeepsTwoNumberEntriesInRange()
    {
        const CloudResult result = decodedResult(
            R"({"notes": [], "pedal": [[2.0, 64.7], [3.0, 127.0], [4.0, 127.5], [5.0, -1.0], [6.0], [7.0, 0, 1]],
                "bpm": 120, "beats": [], "downbeats": []})");
        // 64.7 is cut to 64, not rounded to 65. 127.5 and -1.0 are dropped, not clamped, so the
        // range applies before the fraction is cut; otherwise 127.5 would pass as 127. Entries
        // with one or three numbers are dropped as well.
        const QJsonArray expected{QJsonObject{{"time", 2.0}, {"value", 64}}, QJsonObject{{"time", 3.0}, {"value", 127}}};
        QCOMPARE(payload(result.event(false)).value("pedal_events").toArray(), expected);
    }

    void rhythmOnlyWhenAsked()
    {
        const CloudResult result = decodedResult(fullResult);
        const EngineEvent without = result.event(false);
        QCOMPARE(without.kind, EngineEvent::Kind::result);
        // The key is absent when rhythm is not asked for, not present with an empty value.
        QVERIFY(!payload(without).contains("cloud_rhythm"));
        const QJsonObject rhythm = payload(result.event(true)).value("cloud_rhythm").toObject();
        QCOMPARE(rhythm, (QJsonObject{{"bpm", 120}, {"beats", QJsonArray{0.5, 1.0}}, {"downbeats", QJsonArray{0.5}}}));

        // An empty rhythm is still sent when asked for: a bpm of 0 and empty lists are passed on
        // as they are.
        const CloudResult empty = decodedResult(R"({"notes": [], "pedal": [], "bpm": 0, "beats": [], "downbeats": []})");
        QCOMPARE(payload(empty.event(true)).value("cloud_rhythm").toObject(),
                 (QJsonObject{{"bpm", 0}, {"beats", QJsonArray()}, {"downbeats", QJsonArray()}}));
    }

    void refusedAnswersCarryTheServiceText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("error text") << QByteArray(R"({"error": "Quota used up"})") << "Quota used up";
        // An "error" that is not text is treated like a missing one and gives the general message.
        QTest::newRow("error not text") << QByteArray(R"({"error": 5})") << CloudHTTPError::unavailableText;
        QTest::newRow("empty body") << QByteArray() << CloudHTTPError::unavailableText;
        QTest::newRow("not JSON") << QByteArray("Bad gateway") << CloudHTTPError::unavailableText;
    }

    void refusedAnswersCarryTheServiceText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const ScoreloomError error = CloudHTTPError::fromAnswer(503, body);
        QCOMPARE(error.message, message);
        // The status must be recognisable in the error whatever its message, since the text may
        // come from the service.
        QVERIFY(CloudHTTPError::hasStatus(error, 503));
    }
};

QTEST_MAIN(CloudJobRecordsTest)
#include "tst_cloudjobrecords.moc"
