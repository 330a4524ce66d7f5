/*
 * Checks how an AnalysisSnapshot is built from the JSON result of an analysis and how its rhythm
 * is later replaced. Tests of the first path patch one complete base object with a few changed
 * keys, hand it to fromEventResult, and expect either an empty optional or a filled snapshot.
 * Tests of the second path start from a hand-made snapshot and pass it to replacingRhythm with a
 * new tempo, beats and downbeats. The two paths treat beats and downbeats by different rules, so
 * an expectation from one can't be copied to the other. Most checks are table-driven: a slot
 * ending in _data fills the rows, and the slot of the same name without the suffix runs once per
 * row.
 */
#include "model/AnalysisSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <cmath>
#include <limits>

using Doubles = QList<double>;
using Indices = QList<qint64>;

namespace {

// The five required keys, with plain peaks.
QJsonObject baseResult()
{
    // Holds no downbeats and no downbeat_index, so a test that doesn't add them sees the values
    // used for absent keys: no indices and 0.
    return QJsonObject{{"duration", 12.5}, {"sample_rate", 44100}, {"bpm", 120.0},     {"confidence", 0.8},
                       {"beats", QJsonArray{0.5, 1.0, 1.5}},         {"peaks", QJsonArray{0.0, 0.5, 1.0}}};
}

// Applies the changes to top-level keys alone: a list given here replaces the whole base list, and
// a null inside a list stays in it. Text that isn't a valid JSON object parses to an empty one,
// which would leave the base result unchanged without any warning, so check the spelling of a new
// row.
QJsonObject withChanges(const char *json)
{
    QJsonObject result = baseResult();
    const QJsonObject changes = QJsonDocument::fromJson(json).object();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            result.remove(it.key());
        else
            result.insert(it.key(), it.value());
    }
    return result;
}

// The default tempo of 52 lies below the 60 that replacesTempo expects as a floor, and the
// duration of 10 is the upper limit for beats in replacesBeatsAndDownbeats. Both parameters are
// doubles, tempo first, so swapped arguments would still compile.
AnalysisSnapshot oldSnapshot(double bpm = 52, double duration = 10)
{
    AnalysisSnapshot s;
    s.duration = duration;
    s.sampleRate = 48000;
    s.peaks = {0.1, 0.2};
    s.bpm = bpm;
    s.confidence = 0.9;
    return s;
}

} // namespace

class AnalysisSnapshotTest : public QObject {
    Q_OBJECT

private slots:
    // Fractions in integer fields are cut off, not rounded: 44100.9 becomes 44100 and 2.7 becomes
    // 2. The unknown key must not cause a rejection.
    void readsResult()
    {
        const QJsonObject result = withChanges(R"({"sample_rate": 44100.9, "downbeat_index": 2.7, "extra": "x"})");
        const auto snapshot = AnalysisSnapshot::fromEventResult(result);
        // QVERIFY returns from the test on failure, so the dereferences below never touch an empty
        // optional.
        QVERIFY(snapshot);
        QCOMPARE(snapshot->duration, 12.5);
        QCOMPARE(snapshot->sampleRate, 44100);
        QCOMPARE(snapshot->bpm, 120.0);
        QCOMPARE(snapshot->confidence, 0.8);
        QCOMPARE(snapshot->beats, (Doubles{0.5, 1.0, 1.5}));
        QCOMPARE(snapshot->peaks, (Doubles{0.0, 0.5, 1.0}));
        QCOMPARE(snapshot->downbeatIndex, 2);
        QVERIFY(snapshot->downbeatIndices.isEmpty());
    }

    // null in the changes removes the key.
    void rejectsIncompleteResult_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::newRow("duration missing") << QByteArray(R"({"duration": null})");
        QTest::newRow("sample rate as text") << QByteArray(R"({"sample_rate": "44100"})");
        QTest::newRow("bpm missing") << QByteArray(R"({"bpm": null})");
        QTest::newRow("confidence Boolean") << QByteArray(R"({"confidence": true})");
        QTest::newRow("beats with a text element") << QByteArray(R"({"beats": [1.0, "2.0"]})");
        QTest::newRow("beats as a map") << QByteArray(R"({"beats": {"a": 1}})");
        QTest::newRow("no peaks at all") << QByteArray(R"({"peaks": null})");
        QTest::newRow("peaks with a null element") << QByteArray(R"({"peaks": [0.1, [], 0.2]})");
        // The same bad text is accepted in readsPackedPeaks, where plain peaks are there to fall
        // back on. Here nothing is left to take the peaks from, so the whole result is refused.
        QTest::newRow("invalid packed peaks and no plain peaks")
            << QByteArray(R"({"peaks": null, "peak_encoding": "u16le-base64", "peaks_u16le": "AA!A"})");
        QTest::newRow("unknown encoding and no plain peaks")
            << QByteArray(R"({"peaks": null, "peak_encoding": "f32", "peaks_u16le": "AACA"})");
        QTest::newRow("packed peaks not text") << QByteArray(R"({"peaks": null, "peak_encoding": "u16le-base64", "peaks_u16le": 5})");
    }

    void rejectsIncompleteResult()
    {
        // The name and type must match the column added in the _data slot, or QtTest aborts the
        // run.
        QFETCH(QByteArray, changes);
        QVERIFY(!AnalysisSnapshot::fromEventResult(withChanges(changes)));
    }

    void rejectsEmptyResult() { QVERIFY(!AnalysisSnapshot::fromEventResult(QJsonObject{})); }

    // Packed peaks are unsigned 16-bit values, low byte first, divided by 65535. Bytes 00 80 thus
    // give 0x8000 = 32768, and 32768 / 65535 is just above 0.5. Text that breaks strict Base64
    // counts as absent, and the plain peaks are used instead.
    void readsPackedPeaks_data()
    {
        QTest::addColumn<QString>("packed");
        QTest::addColumn<bool>("withPlainPeaks");
        QTest::addColumn<Doubles>("expected");

        const Doubles plain{0.0, 0.5, 1.0};
        QTest::newRow("empty string gives no peaks") << "" << false << Doubles{};
        QTest::newRow("odd trailing byte ignored") << "AID/" << false << Doubles{32768 / 65535.0}; // 00 80 FF
        QTest::newRow("little endian, full range") << "AAD//w==" << false << Doubles{0.0, 1.0};   // 00 00 FF FF
        QTest::newRow("one padding byte") << "AQAC" << false << Doubles{1 / 65535.0};             // 01 00 02
        QTest::newRow("packed wins over plain") << "//8=" << true << Doubles{1.0};
        // QByteArray::fromBase64 skips invalid characters unless told to abort on errors, so a
        // default decode would give peaks here instead of the fallback.
        QTest::newRow("invalid character falls back") << "AA!A" << true << plain;
        QTest::newRow("missing padding falls back") << "AAE" << true << plain;
        QTest::newRow("line break falls back") << "AAAA\nAAAA" << true << plain;
        QTest::newRow("padding inside falls back") << "AA==AAAA" << true << plain;
        // In the URL-safe alphabet '_' stands for '/', so a decoder that took both would read the
        // same peaks as in the "packed wins over plain" row, {1.0}, and not fall back.
        QTest::newRow("url alphabet falls back") << "__8=" << true << plain;
    }

    void readsPackedPeaks()
    {
        QFETCH(QString, packed);
        QFETCH(bool, withPlainPeaks);
        QFETCH(Doubles, expected);
        QJsonObject result = baseResult();
        if (!withPlainPeaks)
            result.remove("peaks");
        result.insert("peak_encoding", "u16le-base64");
        result.insert("peaks_u16le", packed);
        const auto snapshot = AnalysisSnapshot::fromEventResult(result);
        QVERIFY(snapshot);
        QCOMPARE(snapshot->peaks, expected);
    }

    // Loading neither sorts beats nor drops repeats, while replacingRhythm does both.
    void keepsBeatsAsGiven()
    {
        const auto snapshot = AnalysisSnapshot::fromEventResult(withChanges(R"({"beats": [2.0, 1.0, 1.0]})"));
        QVERIFY(snapshot);
        QCOMPARE(snapshot->beats, (Doubles{2.0, 1.0, 1.0}));
    }

    // Each downbeat becomes the index of the closest beat, however far away: 100.0 maps to the
    // beat at 1.0, index 1. A downbeat at 0.5 is equally far from 0.0 and 1.0 and takes index 0.
    // The separate downbeatIndex comes from its own key, which is why it stays 0 in the second row
    // although the first index there is 2.
    void mapsDownbeatsToNearestBeat_data()
    {
        QTest::addColumn<QByteArray>("changes");
        QTest::addColumn<Indices>("expected");
        QTest::addColumn<qint64>("downbeatIndex");

        QTest::newRow("tie takes lower index, no distance limit")
            << QByteArray(R"({"beats": [0.0, 1.0], "downbeats": [0.5, 100.0]})") << Indices{0, 1} << qint64(0);
        QTest::newRow("same index twice, given order")
            << QByteArray(R"({"beats": [0.0, 1.0, 2.0], "downbeats": [2.1, 0.1, 0.05]})") << Indices{2, 0, 0}
            << qint64(0);
        QTest::newRow("no beats, no indices") << QByteArray(R"({"beats": [], "downbeats": [0.5]})") << Indices{}
                                              << qint64(0);
        // One text element discards the whole downbeat list, since 0.5 alone would have matched
        // the first beat. The result is still accepted, unlike with a text element in beats,
        // because downbeats are optional.
        QTest::newRow("downbeats of another type ignored")
            << QByteArray(R"({"downbeats": [0.5, "x"], "downbeat_index": "3"})") << Indices{} << qint64(0);
        // Converting a double outside the range of qint64 is undefined behaviour in C++, so the
        // value has to be limited before the cast.
        QTest::newRow("huge downbeat index saturates")
            << QByteArray(R"({"downbeat_index": -1e300})") << Indices{} << std::numeric_limits<qint64>::min();
    }

    void mapsDownbeatsToNearestBeat()
    {
        QFETCH(QByteArray, changes);
        const auto snapshot = AnalysisSnapshot::fromEventResult(withChanges(changes));
        QVERIFY(snapshot);
        QTEST(snapshot->downbeatIndices, "expected");
        QTEST(snapshot->downbeatIndex, "downbeatIndex");
    }

    // A finite tempo above zero is taken as it is, even the smallest one a double can hold.
    // Otherwise the larger of 60 and the old tempo is used: 52 gives 60, 128 stays 128. An old
    // tempo that is not a number must also end at 60, which depends on the order of operands if
    // the maximum is taken by a plain comparison.
    void replacesTempo_data()
    {
        QTest::addColumn<double>("oldBPM");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<double>("expected");

        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("valid kept") << 52.0 << 97.5 << 97.5;
        QTest::newRow("smallest positive kept") << 52.0 << std::numeric_limits<double>::denorm_min()
                                                << std::numeric_limits<double>::denorm_min();
        QTest::newRow("zero, slow old") << 52.0 << 0.0 << 60.0;
        QTest::newRow("negative, slow old") << 52.0 << -120.0 << 60.0;
        QTest::newRow("infinite, slow old") << 52.0 << inf << 60.0;
        QTest::newRow("not a number, slow old") << 52.0 << nan << 60.0;
        QTest::newRow("zero, fast old") << 128.0 << 0.0 << 128.0;
        QTest::newRow("not a number, old not a number") << nan << nan << 60.0;
    }

    void replacesTempo()
    {
        QFETCH(double, oldBPM);
        QFETCH(double, bpm);
        const AnalysisSnapshot replaced = AnalysisSnapshot::replacingRhythm(oldSnapshot(oldBPM), bpm, {}, {});
        QTEST(replaced.bpm, "expected");
    }

    // Beats are kept from 0 up to and including the duration of 10, then sorted and made unique,
    // so -0.1, 10.5 and the NaN go and 10.0 stays. A downbeat takes the first beat at most 30 ms
    // away, or is skipped. In these rows downbeatIndex equals the first index found, or 0 when
    // there is none.
    void replacesBeatsAndDownbeats_data()
    {
        QTest::addColumn<Doubles>("beats");
        QTest::addColumn<Doubles>("downbeats");
        QTest::addColumn<Doubles>("expectedBeats");
        QTest::addColumn<Indices>("expectedIndices");
        QTest::addColumn<qint64>("expectedDownbeat");

        QTest::newRow("inside, sorted, unique")
            << Doubles{3.0, -0.1, 1.0, 3.0, 10.5, 10.0, std::nan("")} << Doubles{} << Doubles{1.0, 3.0, 10.0}
            << Indices{} << qint64(0);
        // 1.019 is 19 ms from the first beat and 1 ms from the second; the first wins because the
        // search stops at a match within the limit.
        QTest::newRow("first beat within 30 ms, not nearest")
            << Doubles{1.00, 1.02} << Doubles{1.019} << Doubles{1.00, 1.02} << Indices{0} << qint64(0);
        // 1.035 is 35 ms from the first beat, just too far, and 15 ms from the second.
        QTest::newRow("only the later beat within 30 ms")
            << Doubles{1.00, 1.02} << Doubles{1.035} << Doubles{1.00, 1.02} << Indices{1} << qint64(1);
        QTest::newRow("downbeat too far skipped")
            << Doubles{1.00, 1.02} << Doubles{1.06} << Doubles{1.00, 1.02} << Indices{} << qint64(0);
        // Indices refer to the sorted beats but follow the order of the downbeats: 5.0 is now beat
        // 1 and 1.0 is beat 0.
        QTest::newRow("given order kept") << Doubles{5.0, 1.0} << Doubles{5.0, 1.0} << Doubles{1.0, 5.0}
                                          << Indices{1, 0} << qint64(1);
    }

    void replacesBeatsAndDownbeats()
    {
        QFETCH(Doubles, beats);
        QFETCH(Doubles, downbeats);
        const AnalysisSnapshot old = oldSnapshot();
        const AnalysisSnapshot replaced = AnalysisSnapshot::replacingRhythm(old, 100, beats, downbeats);
        QTEST(replaced.beats, "expectedBeats");
        QTEST(replaced.downbeatIndices, "expectedIndices");
        QTEST(replaced.downbeatIndex, "expectedDownbeat");
        // The old snapshot has a confidence of 0.9, so this shows a reset and not a value carried
        // over like the three below.
        QCOMPARE(replaced.confidence, 0.0);
        QCOMPARE(replaced.duration, old.duration);
        QCOMPARE(replaced.sampleRate, old.sampleRate);
        QCOMPARE(replaced.peaks, old.peaks);
    }

    // With a duration of -1 no time can be both at least 0 and at most the duration, so even the
    // beat at 0.0 goes, and the downbeat has nothing left to match.
    void replacementOnNegativeDurationKeepsNoBeats()
    {
        const AnalysisSnapshot replaced = AnalysisSnapshot::replacingRhythm(oldSnapshot(52, -1), 90, {0.0, 1.0}, {0.0});
        QVERIFY(replaced.beats.isEmpty());
        QVERIFY(replaced.downbeatIndices.isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(AnalysisSnapshotTest)
#include "tst_analysissnapshot.moc"
