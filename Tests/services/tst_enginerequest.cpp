/*
 * Checks the JSON objects that EngineRequest builds for the engine. A request consists of an
 * envelope shared by the operations and of keys belonging to its own operation. One data-driven
 * test checks the envelope values; the other removes the envelope and compares the rest as a
 * whole, so a surplus key fails as well as a missing one.
 */
#include "services/EngineRequest.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

class EngineRequestTest : public QObject {
    Q_OBJECT

private slots:
    void everyRequestCarriesTheEnvelope_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QString>("operation");
        // The path contains a space and a non-ASCII letter to show that it goes into the request
        // unescaped.
        QTest::newRow("analyze") << EngineRequest::analyze("/a b/ü.wav", true) << "analyze";
        QTest::newRow("normalize") << EngineRequest::normalize("/a b/ü.wav", "/tmp/n.wav") << "normalize";
        QTest::newRow("preview") << EngineRequest::preview("/a b/ü.wav", 1, 2) << "preview";
        QTest::newRow("render_audio") << EngineRequest::renderAudio("/a b/ü.wav", "/tmp/r.wav", 0, {})
                                      << "render_audio";
    }

    void everyRequestCarriesTheEnvelope()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QString, operation);
        QCOMPARE(request.value("protocol_version"), QJsonValue("1.0"));
        QCOMPARE(request.value("operation"), QJsonValue(operation));
        QCOMPARE(request.value("source_path"), QJsonValue("/a b/ü.wav"));
        // Upper case without braces is required. QUuid::toString() by default gives lower case in
        // braces, which this pattern refuses.
        static const QRegularExpression canonicalUUID(
            "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
        QVERIFY(canonicalUUID.match(request.value("request_id").toString()).hasMatch());
    }

    void requestIdsAreNew()
    {
        QVERIFY(EngineRequest::analyze("/a.wav", false).value("request_id")
                != EngineRequest::analyze("/a.wav", false).value("request_id"));
    }

    void operationKeys_data()
    {
        QTest::addColumn<QJsonObject>("request");
        QTest::addColumn<QByteArray>("ownKeys"); // the request without its envelope, as JSON

        QTest::newRow("analyze") << EngineRequest::analyze("/a.wav", false)
                                 << QByteArray(R"({"detect_beats": false, "source_profile": "piano"})");
        QTest::newRow("normalize") << EngineRequest::normalize("/a.wav", "/tmp/n.wav")
                                   << QByteArray(R"({"output_path": "/tmp/n.wav"})");
        // The range must sit inside options here, whereas render_audio carries trim_start and
        // trim_end at the top level.
        QTest::newRow("preview: range only inside options")
            << EngineRequest::preview("/a.wav", 12, 30.5)
            << QByteArray(R"({"options": {"trim_start": 12, "trim_end": 30.5}, "source_profile": "piano"})");
        // Without an end the key trim_end is absent rather than null, but a start of 0 is still
        // written.
        QTest::newRow("render_audio for audio save")
            << EngineRequest::renderAudio("/a.wav", "/tmp/r.wav", 0, std::nullopt)
            << QByteArray(R"({"output_path": "/tmp/r.wav", "trim_start": 0})");
        QTest::newRow("render_audio for trim")
            << EngineRequest::renderAudio("/a.wav", "/tmp/r.wav", 1.5, 4.25)
            << QByteArray(R"({"output_path": "/tmp/r.wav", "trim_start": 1.5, "trim_end": 4.25})");
    }

    void operationKeys()
    {
        QFETCH(QJsonObject, request);
        QFETCH(QByteArray, ownKeys);
        for (const char *key : {"protocol_version", "request_id", "operation", "source_path"})
            QVERIFY(request.take(QLatin1String(key)).isString());
        QCOMPARE(request, QJsonDocument::fromJson(ownKeys).object());
    }

    void detectBeatsIsABoolean()
    {
        // A number such as 1 or the text "true" would not pass.
        QVERIFY(EngineRequest::analyze("/a.wav", true).value("detect_beats").isBool());
        QCOMPARE(EngineRequest::analyze("/a.wav", true).value("detect_beats"), QJsonValue(true));
    }
};

QTEST_GUILESS_MAIN(EngineRequestTest)
#include "tst_enginerequest.moc"
