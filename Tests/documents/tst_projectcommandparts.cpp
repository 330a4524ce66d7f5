/*
 * Exercises the helpers behind project naming, the recent-projects list and the import of a tempo
 * map. The table-driven tests come in pairs: a slot ending in _data fills the rows, and Qt Test
 * runs the slot of the same name once per row. QFETCH looks columns up by name and type, so both
 * halves of a pair have to change together. The remaining tests build their input in place.
 */
#include "documents/ProjectNaming.h"
#include "documents/RecentProjects.h"
#include "documents/TempoMapImport.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class ProjectCommandPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so later QStandardPaths lookups give test
    // directories instead of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void packageExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("package");
        QTest::newRow("no extension") << "/p/Song" << "/p/Song.scrlom";
        // The extension is recognised in any case here, so no second one is appended and the
        // chosen spelling stays.
        QTest::newRow("upper case stays") << "/p/Song.SCRLOM" << "/p/Song.SCRLOM";
        QTest::newRow("other extension kept") << "/p/Song.txt" << "/p/Song.txt.scrlom";
    }

    void packageExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, package);
        QCOMPARE(ProjectNaming::withPackageExtension(chosen), package);
        // section('/', -1) takes the file name and section('.', 0, -2) drops only its last
        // extension: "/p/Song.txt.scrlom" must give a title ending in "Song.txt".
        QCOMPARE(ProjectNaming::windowTitle(package), QStringLiteral("Scoreloom — ")
                                                          + package.section('/', -1).section('.', 0, -2));
    }

    void recentList_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("third moves to the front") << QStringList{"/a", "/b", "/c", "/d"} << "/c"
                                                  << QStringList{"/c", "/a", "/b", "/d"};
        // Paths are compared exactly, so "/Song" is neither moved nor replaced.
        QTest::newRow("letter case makes another entry") << QStringList{"/Song"} << "/song"
                                                         << QStringList{"/song", "/Song"};
        QStringList ten;
        for (int i = 0; i < 10; ++i)
            ten << QStringLiteral("/p%1").arg(i);
        // mid(0, 9) keeps /p0 to /p8; with "/new" in front the list holds ten again and /p9 is
        // gone.
        QStringList eleventh = QStringList{"/new"} + ten.mid(0, 9);
        QTest::newRow("an eleventh drops the oldest") << ten << "/new" << eleventh;
    }

    void recentList()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        QCOMPARE(RecentProjects::remembered(before, path), after);
    }

    // A one-entry list comes back from the settings file as text.
    void oneRecentEntrySurvivesTheSettingsFile()
    {
        QSettings settings;
        settings.setValue(RecentProjects::settingsKey, QStringLiteral("/only.scrlom"));
        QCOMPARE(RecentProjects::read(settings), QStringList{"/only.scrlom"});
        RecentProjects::clear(settings);
        QVERIFY(RecentProjects::read(settings).isEmpty());
    }

    void gridFitsTheAudio()
    {
        MIDIFileReader::Result result;
        result.beats = {-0.0000005, 0.5, 1.0, 1.5, 2.0000005, 2.5};
        result.barStarts = {0, 2, 5};
        result.meterEvents = {{0, 0, 3, 8}, {4, 2, 4, 4}};
        result.tempoEvents = {{0, 0, 96.5}, {2, 1, 120}};
        // The current beats must be replaced by the imported ones, while the trim range must come
        // through unchanged.
        BeatMapState current;
        current.beats = {0.1, 0.2};
        current.trimStart = 0.25;
        current.trimEnd = 1.75;
        const FittedTempoMap fitted = TempoMapImport::fit(result, current, 2.0);
        // Just before 0 survives as 0, just past the end as the end; the bar
        // start of the dropped last beat is lost.
        QCOMPARE(fitted.beatMap.beats, (QList<double>{0, 0.5, 1.0, 1.5, 2.0}));
        QCOMPARE(fitted.beatMap.barStarts, (QSet<int>{0, 2}));
        QCOMPARE(fitted.beatsKept, 5);
        // The fitted map has a single meter, taken from the first event (3/8); the later 4/4 does
        // not replace it.
        QCOMPARE(fitted.beatMap.meterNumerator, 3);
        QCOMPARE(fitted.beatMap.meterDenominator, 8);
        QCOMPARE(fitted.beatMap.trimStart, 0.25);
        QCOMPARE(fitted.beatMap.trimEnd, 1.75);
        QCOMPARE(fitted.firstBPM, std::optional<double>(96.5));

        // A renumbered bar start follows its beat when an earlier one is dropped.
        result.beats = {-0.5, 0.5, 1.0};
        result.barStarts = {0, 2};
        // Bar starts are indices into beats. Dropping -0.5 removes index 0 with its bar start, and
        // beat 1.0 moves from index 2 to 1.
        QCOMPARE(TempoMapImport::fit(result, current, 2.0).beatMap.barStarts, (QSet<int>{1}));
    }

    void lengthCheck_data()
    {
        QTest::addColumn<double>("midi");
        QTest::addColumn<double>("audio");
        QTest::addColumn<QString>("suffix");
        // The tolerance grows with the length: 0.51 s is too much at 20 s, yet 2 s still passes at
        // 100 s. A difference of exactly 0.5 s passes.
        QTest::newRow("20 s, 0.5 s apart") << 20.5 << 20.0 << " · timing aligned";
        QTest::newRow("20 s, 0.51 s apart") << 19.49 << 20.0 << " · warning: MIDI/audio lengths differ by 0.51 seconds";
        QTest::newRow("100 s, 2 s apart") << 102.0 << 100.0 << " · timing aligned";
        QTest::newRow("100 s, 2.5 s apart") << 97.5 << 100.0 << " · warning: MIDI/audio lengths differ by 2.50 seconds";
    }

    void lengthCheck()
    {
        QFETCH(double, midi);
        QFETCH(double, audio);
        QFETCH(QString, suffix);
        QCOMPARE(TempoMapImport::lengthCheckSuffix(midi, audio), suffix);
    }

    void tempoMapSummaryCountsMeterEvents()
    {
        MIDIFileReader::Result result;
        result.beats = {0, 0.5};
        result.meterEvents = {{0, 0, 4, 4}};
        QCOMPARE(TempoMapImport::tempoMapImportSummary(result, 2, "a.mid", 0.5),
                 QStringLiteral("Imported 2 beats and 1 meter event from a.mid · notes and pedal preserved · timing aligned"));
        // A second event must switch the noun to its plural.
        result.meterEvents.append({2, 1, 3, 4});
        QVERIFY(TempoMapImport::tempoMapImportSummary(result, 2, "a.mid", 0.5).contains("2 meter events from"));
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ProjectCommandPartsTest)
#include "tst_projectcommandparts.moc"
