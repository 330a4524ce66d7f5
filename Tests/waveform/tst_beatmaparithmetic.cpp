/*
 * Checks the functions of the beatmap namespace against small hand-worked beat lists: intervals,
 * positions, tempo, shift limits, number parsing and clock text. A slot with a matching _data slot
 * runs once per row and reads its columns by name through QFETCH; the others hold their numbers
 * inline. A beat map here is a list of times in seconds plus a set of beat indices at which bars
 * start. Indices count from 0, while bars and the beats within them count from 1. An empty
 * optional is the expected answer where a question has none.
 */
#include "waveform/BeatMapArithmetic.h"

#include <QTest>
#include <optional>

using beatmap::MusicalPosition;

// Test data columns store their values by metatype, so the optional types used as columns are
// declared to that system.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<MusicalPosition>)

namespace {

// With the defaults, beat i lies at 1.0 + 0.5 * i, so index 4 is 3.0 s. Each time comes from its
// index and not from a running sum, so rounding errors do not build up along the list.
QList<double> evenBeats(int count, double first = 1.0, double step = 0.5)
{
    QList<double> beats;
    for (int i = 0; i < count; ++i)
        beats.append(first + i * step);
    return beats;
}

} // namespace

class BeatMapArithmeticTest : public QObject {
    Q_OBJECT

private slots:
    void medianBeatInterval_data()
    {
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<double>("lowerBound");
        QTest::addColumn<std::optional<double>>("median");
        // The intervals are 0.5, 1.0 and 0.3, deliberately out of order: sorted, the middle one is
        // 0.5, while an unsorted pick would give 1.0.
        QTest::newRow("odd count") << QList<double>{0, 0.5, 1.5, 1.8} << 0.02 << std::optional<double>(0.5);
        // The intervals sort to 0.4, 0.6, 0.7, 0.8. The element at index 4 / 2 is 0.7; averaging
        // the middle two would give 0.65.
        QTest::newRow("even count takes the upper middle")
            << QList<double>{0, 0.4, 1.0, 1.7, 2.5} << 0.02 << std::optional<double>(0.7);
        // The bound is exclusive. If the two 0.02 intervals were kept beside 0.5, the median would
        // be 0.02.
        QTest::newRow("intervals at the bound are left out")
            << QList<double>{0, 0.02, 0.04, 0.54} << 0.02 << std::optional<double>(0.5);
        QTest::newRow("nothing above the bound") << QList<double>{1, 1.01} << 0.02 << std::optional<double>();
        QTest::newRow("one beat") << QList<double>{1} << 0.0 << std::optional<double>();
    }
    void medianBeatInterval()
    {
        QFETCH(QList<double>, beats);
        QFETCH(double, lowerBound);
        QFETCH(std::optional<double>, median);
        const auto found = beatmap::medianBeatInterval(beats, lowerBound);
        // Presence is compared first because a failed QCOMPARE returns from the slot, so *found is
        // read only when it holds a value. Differences such as 1.7 - 1.0 are not exact in binary,
        // hence the fuzzy comparison below.
        QCOMPARE(found.has_value(), median.has_value());
        if (median)
            QVERIFY(qFuzzyCompare(*found, *median));
    }

    // 2.5 is equally far from 2 and 3 and must give the lower index; 2.51 tips it to the next one.
    // An empty list gives -1, so a result has to be checked before it is used as an index.
    void nearestBeatPrefersTheEarlierOfTwo()
    {
        QCOMPARE(beatmap::nearestBeatIndex({1, 2, 3}, 2.5), qsizetype(1));
        QCOMPARE(beatmap::nearestBeatIndex({1, 2, 3}, 2.51), qsizetype(2));
        QCOMPARE(beatmap::nearestBeatIndex({}, 2), qsizetype(-1));
    }

    void musicalPosition_data()
    {
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<QSet<int>>("bars");
        QTest::addColumn<double>("time");
        QTest::addColumn<std::optional<MusicalPosition>>("position");
        const QList<double> beats = evenBeats(12);
        const QSet<int> fourFour{0, 4, 8};
        QTest::newRow("before the first beat") << beats << fourFour << 0.2 << std::optional(MusicalPosition{1, 1});
        QTest::newRow("on a downbeat") << beats << fourFour << 3.0 << std::optional(MusicalPosition{2, 1});
        // 3.7 s comes after beat index 5 (3.5 s). The second bar starts at index 4, so the beat is
        // 5 - 4 + 1 = 2.
        QTest::newRow("between beats") << beats << fourFour << 3.7 << std::optional(MusicalPosition{2, 2});
        // Without bar starts the whole map counts as bar 1, so index 5 is its sixth beat.
        QTest::newRow("no bar starts") << beats << QSet<int>{} << 3.5 << std::optional(MusicalPosition{1, 6});
        QTest::newRow("a long bar counts past the meter")
            << beats << QSet<int>{0, 2} << 5.0 << std::optional(MusicalPosition{2, 7});
        // Bars are counted from the set, not by dividing by a meter: 5.0 s is index 8, the third
        // bar starts at index 7, so the beat is 8 - 7 + 1 = 2.
        QTest::newRow("meter change from 4 to 3") << beats << QSet<int>{0, 4, 7, 10} << 5.0
                                                  << std::optional(MusicalPosition{3, 2});
        QTest::newRow("no beats") << QList<double>{} << fourFour << 1.0 << std::optional<MusicalPosition>();
    }
    void musicalPosition()
    {
        QFETCH(QList<double>, beats);
        QFETCH(QSet<int>, bars);
        QFETCH(double, time);
        QFETCH(std::optional<MusicalPosition>, position);
        QCOMPARE(beatmap::musicalPosition(beats, bars, time), position);
    }

    // The reverse of musicalPosition, on the map built in timeFor, whose beats run from 1.0 to 5.5
    // s.
    void timeFor_data()
    {
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("beat");
        QTest::addColumn<std::optional<double>>("time");
        QTest::newRow("first beat") << 1 << 1 << std::optional<double>(1.0);
        QTest::newRow("third bar, second beat") << 3 << 2 << std::optional<double>(5.5);
        // Bar 2 starts at index 4, so a fifth beat would be index 8, which exists at 5.0 s. It is
        // still refused, because the meter passed is 4.
        QTest::newRow("beat above the meter") << 2 << 5 << std::optional<double>();
        QTest::newRow("bar 0") << 0 << 1 << std::optional<double>();
        QTest::newRow("beat 0") << 1 << 0 << std::optional<double>();
        QTest::newRow("beyond the last bar start") << 4 << 1 << std::optional<double>();
        QTest::newRow("last bar runs out of beats") << 3 << 4 << std::optional<double>();
    }
    void timeFor()
    {
        QFETCH(int, bar);
        QFETCH(int, beat);
        QFETCH(std::optional<double>, time);
        // Ten beats, bars at 0, 4 and 8 (the last bar has two beats), and a
        // stray bar start past the end that counts for nothing.
        QCOMPARE(beatmap::timeFor(evenBeats(10), {8, 0, 4, 40}, 4, bar, beat), time);
    }

    void localTempo_data()
    {
        QTest::addColumn<QList<double>>("beats");
        QTest::addColumn<double>("time");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<std::optional<double>>("bpm");
        QTest::newRow("half-second beats in quarters") << evenBeats(4) << 1.2 << 4 << std::optional<double>(120);
        // Tempo is given in quarter notes: 60 / 0.5 = 120 beats a minute, times 4 / 8, makes 60.
        QTest::newRow("half-second beats in eighths") << evenBeats(4) << 1.2 << 8 << std::optional<double>(60);
        QTest::newRow("before the first beat uses the first interval")
            << evenBeats(4) << 0.0 << 4 << std::optional<double>(120);
        // An interval of 0.01 s would otherwise come out as 6000.
        QTest::newRow("close beats cap at 1200 / denominator · 4")
            << QList<double>{1, 1.01} << 1.0 << 4 << std::optional<double>(1200);
        QTest::newRow("on the last beat") << evenBeats(4) << 2.5 << 4 << std::optional<double>();
    }
    void localTempo()
    {
        QFETCH(QList<double>, beats);
        QFETCH(double, time);
        QFETCH(int, denominator);
        QFETCH(std::optional<double>, bpm);
        const auto found = beatmap::localTempo(beats, time, denominator);
        QCOMPARE(found.has_value(), bpm.has_value());
        if (bpm)
            QCOMPARE(QString::asprintf("%.1f", *found), QString::asprintf("%.1f", *bpm));
    }

    // Beat 5 sits at 3.0 s between 2.5 and 3.5, and 10 ms must remain to each neighbour, so it may
    // move 0.49 s either way.
    void shiftLimitsKeepNeighboursApart()
    {
        const QList<double> beats = evenBeats(10, 0.5, 0.5); // 0.5 ... 5.0
        std::vector<bool> moving(10, false);
        moving[5] = true;
        auto limits = beatmap::shiftLimits(beats, moving, 0, 20, false);
        QVERIFY(qFuzzyCompare(limits.upper, 0.49));
        QVERIFY(qFuzzyCompare(limits.lower, -0.49));
        moving[6] = true;
        limits = beatmap::shiftLimits(beats, moving, 0, 20, false);
        QVERIFY(qFuzzyCompare(limits.upper, 0.49)); // beat 6 stops short of beat 7
        limits = beatmap::shiftLimits(beats, {true, false}, 0.2, 20, false);
        QVERIFY(qFuzzyCompare(limits.lower, -0.3)); // beat 0 stops at the trim start
        std::vector<bool> ripple(10, false);
        for (int k = 5; k < 10; ++k)
            ripple[size_t(k)] = true;
        // A ripple frees only the last moving beat; the others still stop at the trim end.
        limits = beatmap::shiftLimits(beats, ripple, 0, 20, true);
        // Beat 8 at 4.5 s is the last one still held by the trim end: 20 - 4.5 = 15.5. Without the
        // ripple, beat 9 at 5.0 s holds too and leaves 15.0.
        QVERIFY(qFuzzyCompare(limits.upper, 15.5));
        limits = beatmap::shiftLimits(beats, ripple, 0, 20, false);
        QVERIFY(qFuzzyCompare(limits.upper, 15.0));
        // Conflicting bounds: the lower one wins.
        QCOMPARE((beatmap::ShiftLimits{0.3, 0.1}.limited(0.2)), 0.3);
    }

    // Spaces and tabs are trimmed at the ends only, and what remains must be one whole integer
    // that fits an int.
    void parseInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("value");
        QTest::newRow("plain") << "12" << std::optional(12);
        QTest::newRow("spaces and tabs around") << " \t7 " << std::optional(7);
        QTest::newRow("signs") << "+3" << std::optional(3);
        QTest::newRow("negative") << "-3" << std::optional(-3);
        QTest::newRow("empty") << "" << std::optional<int>();
        QTest::newRow("inner space") << "1 2" << std::optional<int>();
        QTest::newRow("fraction") << "2.0" << std::optional<int>();
        QTest::newRow("too large") << "99999999999" << std::optional<int>();
        QTest::newRow("newline is not trimmed") << "4\n" << std::optional<int>();
        QTest::newRow("nothing but a sign") << "-" << std::optional<int>();
    }
    void parseInteger()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, value);
        QCOMPARE(beatmap::parseInteger(text), value);
    }

    // The result must be finite, so text that reads as infinity or overflows a double is refused
    // like letters are.
    void parseDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("value");
        QTest::newRow("integer") << "96" << std::optional(96.0);
        QTest::newRow("fraction with spaces") << "  120.5\t" << std::optional(120.5);
        QTest::newRow("leading point") << ".5" << std::optional(0.5);
        QTest::newRow("exponent") << "1e2" << std::optional(100.0);
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("not a number") << "nan" << std::optional<double>();
        QTest::newRow("overflow") << "1e400" << std::optional<double>();
        QTest::newRow("letters") << "12a" << std::optional<double>();
        QTest::newRow("empty") << "" << std::optional<double>();
    }
    void parseDecimal()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, value);
        QCOMPARE(beatmap::parseDecimal(text), value);
    }

    void clockTextRoundsToHundredths()
    {
        QCOMPARE(beatmap::clockText(0), QStringLiteral("00:00:00"));
        QCOMPARE(beatmap::clockText(65.505), QStringLiteral("01:05:51"));
        // Rounding comes before the split into minutes and seconds: 59.996 s becomes 6000
        // hundredths and carries into the minute, so "00:59:100" cannot appear.
        QCOMPARE(beatmap::clockText(59.996), QStringLiteral("01:00:00"));
        // There is no hours piece; the minutes simply grow past two digits.
        QCOMPARE(beatmap::clockText(6000), QStringLiteral("100:00:00"));
    }

    void microsecondsRoundToNearest()
    {
        QCOMPARE(beatmap::roundedToMicroseconds(1.23456789), 1.234568);
        QCOMPARE(beatmap::roundedToMicroseconds(-1.23456789), -1.234568);
        QCOMPARE(beatmap::roundedToMicroseconds(2.1234564), 2.123456);
    }
};

// The functions take plain values and need no application object, so this main creates none.
QTEST_APPLESS_MAIN(BeatMapArithmeticTest)
#include "tst_beatmaparithmetic.moc"
