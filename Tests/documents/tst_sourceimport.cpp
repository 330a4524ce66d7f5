/*
 * Tests how a chosen file gets into the application: whether it can be read, what kind of file it
 * is and how its conversion starts. Except in probingRealFiles, the preparation looks at fake file
 * states that the test changes while a wait for an iCloud download is polling them. Its callbacks
 * are turned into one list of strings, so order and wording are checked together. Poll interval
 * and count are passed in, which keeps the waits short and lets tests calculate how often a file
 * may be looked at.
 */
#include "documents/OpenedFileRouting.h"
#include "documents/SourceConversionPlan.h"
#include "documents/SourceImportPreparation.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = SourceProfile::Kind;
using Failure = SourceImportPreparation::Failure;
using Alert = SourceImportPreparation::Alert;

// Needed for the file column of preparation_data, whose values are stored as QVariant.
Q_DECLARE_METATYPE(SourceFileState)

namespace {

// The values say, in order, whether the path exists, is a directory and is readable, and its size
// in bytes. probingRealFiles expects {true, false, true, 4} for a readable file of four bytes.
const SourceFileState ready{true, false, true, 1000};
const SourceFileState missing{};
// Readable but without content. On its own this is refused at once, while beside a placeholder it
// counts as a download still under way.
const SourceFileState empty{true, false, true, 0};
const SourceFileState unreadable{true, false, false, 1000};
const SourceFileState folder{true, true, true, 0};

// Files by path, changed by the test while a wait polls them; every probe is
// counted.
class FakeFiles {
public:
    // Replaces the whole state of a path. Later probes see it, including those of a wait that is
    // already running.
    void set(const QString &path, const SourceFileState &state)
    {
        QMutexLocker lock(&mutex_);
        states_[path] = state;
    }
    // The file becomes ready after `probes` more probes of it.
    void readyAfter(const QString &path, int probes)
    {
        QMutexLocker lock(&mutex_);
        readyAfter_[path] = probes;
    }
    // A path that has never been probed gives 0.
    int probes(const QString &path) const
    {
        QMutexLocker lock(&mutex_);
        return probes_.value(path);
    }
    // The returned function points back to this object, so the tests declare their FakeFiles
    // before the preparation, which is then destroyed first.
    SourceImportPreparation::Probe probe()
    {
        return [this](const QString &path) {
            QMutexLocker lock(&mutex_);
            ++probes_[path];
            // With readyAfter set to 3, the next three probes lower the counter to 2, 1 and 0 and
            // still return the stored state. The fourth reaches -1 and reports the file as ready.
            if (readyAfter_.contains(path) && --readyAfter_[path] < 0)
                return ready;
            // A path that was never set gives the default state, the same as `missing`.
            return states_.value(path);
        };
    }

private:
    // Guards the three maps, which the test and a running wait both use. It is mutable so that the
    // const probes() can lock it.
    mutable QMutex mutex_;
    QHash<QString, SourceFileState> states_;
    QHash<QString, int> readyAfter_;
    QHash<QString, int> probes_;
};

// Everything the preparation reported, in order.
struct Reports {
    QStringList events;
    QList<Failure> failures;

    // Must be called before prepare() when a test wants every report, because a file that needs no
    // waiting is reported before prepare() returns.
    void attach(SourceImportPreparation &preparation)
    {
        preparation.onReady = [this](const QUrl &url, const std::optional<QString> &status) {
            // A bare "ready take.wav" means that the file was usable at once. The status text is
            // added only when there is one, as after a finished download.
            events << "ready " + url.fileName() + (status ? " · " + *status : QString());
        };
        preparation.onFailed = [this](const QUrl &url, const Failure &failure) {
            events << "failed " + url.fileName();
            failures << failure;
        };
        preparation.onDownloadStarted = [this](const QUrl &url, const QString &status) {
            events << "waiting " + url.fileName() + " · " + status;
        };
        preparation.onDownloadEnded = [this] { events << "wait ended"; };
        preparation.onSuperseded = [this](const QUrl &url) { events << "superseded " + url.fileName(); };
    }
};

const QString directory = QStringLiteral("/music");

QUrl fileURL(const QString &name)
{
    return QUrl::fromLocalFile(directory + "/" + name);
}

// The name a file has while its content is still in iCloud: take.wav is represented by
// /music/.take.wav.icloud.
QString placeholder(const QString &name)
{
    return directory + "/." + name + ".icloud";
}

// The alert text contains the file name, so this expectation fits only a file called take.wav.
const Failure unavailable{"The selected audio file is not readable",
                          Alert{"Audio File Is Unavailable",
                                "Scoreloom cannot read take.wav. Check that the drive is connected and the file "
                                "permissions allow access."}};
const Failure stillInCloud{"The iCloud audio download did not complete",
                           Alert{"Audio Is Still in iCloud",
                                 "take.wav could not be downloaded. Let your cloud storage client download it, then "
                                 "try the import again."}};

} // namespace

class SourceImportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void preparation_data()
    {
        QTest::addColumn<SourceFileState>("file");
        QTest::addColumn<bool>("hasPlaceholder");
        QTest::addColumn<int>("readyAfterProbes"); // -1: never
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QList<Failure>>("failures");

        const QString waiting = "waiting take.wav · Downloading take.wav from iCloud…";
        QTest::newRow("readable") << ready << false << -1 << QStringList{"ready take.wav"} << QList<Failure>{};
        // A readable file wins over a placeholder beside it, so no wait begins.
        QTest::newRow("readable beside a placeholder")
            << ready << true << -1 << QStringList{"ready take.wav"} << QList<Failure>{};
        QTest::newRow("missing") << missing << false << -1 << QStringList{"failed take.wav"}
                                 << QList<Failure>{unavailable};
        QTest::newRow("unreadable") << unreadable << false << -1 << QStringList{"failed take.wav"}
                                    << QList<Failure>{unavailable};
        QTest::newRow("a folder") << folder << false << -1 << QStringList{"failed take.wav"}
                                  << QList<Failure>{{"The selected item is a folder, not an audio or video file", {}}};
        // A folder is refused straight away even with a placeholder, since waiting would not turn
        // it into an audio file.
        QTest::newRow("a folder beside a placeholder")
            << folder << true << -1 << QStringList{"failed take.wav"}
            << QList<Failure>{{"The selected item is a folder, not an audio or video file", {}}};
        // The failure carries no alert, unlike that of an unreadable file.
        QTest::newRow("empty") << empty << false << -1 << QStringList{"failed take.wav"}
                               << QList<Failure>{{"The selected audio file is empty", {}}};
        // The three probes allowed for here still see a missing file and a later one finds it
        // ready, well within the eight checks the test permits.
        QTest::newRow("placeholder becoming ready")
            << missing << true << 3
            << QStringList{waiting, "wait ended",
                           "ready take.wav · iCloud download complete · choose the converter model"}
            << QList<Failure>{};
        // A file of size 0 does not end the wait as ready. When the checks run out, the failure is
        // the iCloud one and not the one for an empty file.
        QTest::newRow("placeholder, file stays empty")
            << empty << true << -1 << QStringList{waiting, "wait ended", "failed take.wav"}
            << QList<Failure>{stillInCloud};
        QTest::newRow("placeholder never ready") << missing << true << -1
                                                 << QStringList{waiting, "wait ended", "failed take.wav"}
                                                 << QList<Failure>{stillInCloud};
    }

    void preparation()
    {
        QFETCH(SourceFileState, file);
        QFETCH(bool, hasPlaceholder);
        QFETCH(int, readyAfterProbes);
        QFETCH(QStringList, events);
        QFETCH(QList<Failure>, failures);

        FakeFiles files;
        const QUrl url = fileURL("take.wav");
        files.set(url.toLocalFile(), file);
        if (hasPlaceholder)
            files.set(placeholder("take.wav"), ready);
        // Polls every 2 ms and at most 8 times, so a row that never becomes ready is over quickly.
        SourceImportPreparation preparation(files.probe(), {2, 8});
        Reports reports;
        reports.attach(preparation);
        preparation.prepare(url);
        // Set after prepare() so that the first look, which is made inside that call, sees the
        // row's own file state and is not counted.
        if (readyAfterProbes >= 0)
            files.readyAfter(url.toLocalFile(), readyAfterProbes);

        // Only a wait needs the event loop to run before its reports arrive. In the other rows the
        // events are complete once prepare() has returned.
        if (events.first().startsWith("waiting")) {
            QVERIFY(preparation.pendingDownloadID());
            QTRY_COMPARE(reports.events.size(), events.size());
        }
        QCOMPARE(reports.events, events);
        QCOMPARE(reports.failures, failures);
        // The pending ID exists only while a wait is running, so it has to be gone after success
        // as well as after failure.
        QVERIFY(!preparation.pendingDownloadID());
        // Never more checks than the poll count, besides the first look.
        QVERIFY(files.probes(url.toLocalFile()) <= 1 + 8);
    }

    // A wait that never succeeds checks the file exactly the poll count of
    // times, one poll interval apart.
    void waitIsBoundedByTheInjectedCount()
    {
        FakeFiles files;
        // Only the placeholder is set, so the audio file itself is missing at each probe.
        files.set(placeholder("take.wav"), ready);
        SourceImportPreparation preparation(files.probe(), {20, 5});
        Reports reports;
        reports.attach(preparation);
        QElapsedTimer clock;
        clock.start();
        preparation.prepare(fileURL("take.wav"));
        // The three events are the start of the wait, its end and the failure.
        QTRY_COMPARE(reports.events.size(), 3);
        // Five checks at 20 ms intervals cannot take less than 100 ms, which shows that an
        // interval also comes before the first check of the wait.
        QVERIFY(clock.elapsed() >= 5 * 20);
        // One look inside prepare() and five by the wait make six probes.
        QCOMPARE(files.probes(fileURL("take.wav").toLocalFile()), 1 + 5);
    }

    void laterImportSupersedesTheWait_data()
    {
        QTest::addColumn<bool>("secondIsPlaceholder");
        QTest::newRow("second file readable") << false;
        QTest::newRow("second file also downloading") << true;
    }

    void laterImportSupersedesTheWait()
    {
        QFETCH(bool, secondIsPlaceholder);
        FakeFiles files;
        const QUrl first = fileURL("first.wav");
        const QUrl second = fileURL("second.wav");
        files.set(placeholder("first.wav"), ready);
        files.set(secondIsPlaceholder ? placeholder("second.wav") : second.toLocalFile(), ready);
        // 1000 checks at 5 ms would last about five seconds, so the first wait cannot run out by
        // itself during this test.
        SourceImportPreparation preparation(files.probe(), {5, 1000});
        Reports reports;
        reports.attach(preparation);

        preparation.prepare(first);
        const std::optional<QUuid> firstWait = preparation.pendingDownloadID();
        // One probe comes from prepare(), so a count of three proves that the wait is polling
        // before it is superseded.
        QTRY_VERIFY(files.probes(first.toLocalFile()) >= 3);
        preparation.prepare(second);
        // There is either a new ID for the second wait or none when the second file is readable.
        // The first ID must not remain in either case.
        QVERIFY(preparation.pendingDownloadID() != firstWait);
        // The first wait stops within one pass, even when its file turns up now.
        files.set(first.toLocalFile(), ready);
        // Eight poll intervals give a pass that was already running time to finish. The count
        // taken after that must then stay the same for another 60 ms.
        QTest::qWait(40);
        const int probesAfterSuperseding = files.probes(first.toLocalFile());
        QTest::qWait(60);
        QCOMPARE(files.probes(first.toLocalFile()), probesAfterSuperseding);

        // A superseded wait reports that instead of "wait ended", and nothing more about the first
        // file follows, although it is ready by now.
        QStringList expected{"waiting first.wav · Downloading first.wav from iCloud…", "superseded first.wav"};
        if (secondIsPlaceholder) {
            expected << "waiting second.wav · Downloading second.wav from iCloud…";
            // The second file turns ready only here, so its wait is certain to have started as a
            // download.
            files.set(second.toLocalFile(), ready);
            // The list holds three entries at this point, so five are awaited: the two appended
            // below are the end of the wait and the ready report.
            QTRY_COMPARE(reports.events.size(), expected.size() + 2);
            expected << "wait ended"
                     << "ready second.wav · iCloud download complete · choose the converter model";
        } else {
            expected << "ready second.wav";
        }
        QCOMPARE(reports.events, expected);
    }

    void abandonedWaitHasNoEffect()
    {
        FakeFiles files;
        const QUrl url = fileURL("take.wav");
        files.set(placeholder("take.wav"), ready);
        SourceImportPreparation preparation(files.probe(), {5, 1000});
        Reports reports;
        reports.attach(preparation);
        preparation.prepare(url);
        preparation.abandonPendingDownload();
        QVERIFY(!preparation.pendingDownloadID());
        files.set(url.toLocalFile(), ready);
        // Twelve poll intervals, enough for a wait that was still alive to notice the file and
        // report it.
        QTest::qWait(60);
        QCOMPARE(reports.events, (QStringList{"waiting take.wav · Downloading take.wav from iCloud…",
                                              "superseded take.wav"}));
        // Abandoning again with nothing pending adds no second "superseded" report.
        preparation.abandonPendingDownload();
        QCOMPARE(reports.events.size(), 2);
    }

    void destroyedWhileWaiting()
    {
        FakeFiles files;
        const QUrl url = fileURL("take.wav");
        files.set(placeholder("take.wav"), ready);
        bool reported = false;
        {
            SourceImportPreparation preparation(files.probe(), {5, 1000});
            preparation.prepare(url);
            // Set after prepare(), which is early enough here because the file is still missing
            // and only the wait could report it.
            preparation.onReady = [&](const QUrl &, const std::optional<QString> &) { reported = true; };
            QTRY_VERIFY(files.probes(url.toLocalFile()) >= 2);
            // The file turns ready just before the preparation is destroyed at the end of this
            // block, so a wait that outlived it would have something to report.
            files.set(url.toLocalFile(), ready);
        }
        // Runs the event loop so that a report queued before the destruction would still be
        // delivered and raise the flag.
        QTest::qWait(60);
        QVERIFY(!reported);
    }

    void probingRealFiles()
    {
        QTemporaryDir temporary;
        QDir folder(temporary.path());
        QFile audio(folder.filePath("take.wav"));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("RIFF");
        audio.close();
        QFile(folder.filePath("empty.wav")).open(QIODevice::WriteOnly);
        folder.mkdir("folder.wav");

        QCOMPARE(probeSourceFile(folder.filePath("take.wav")), (SourceFileState{true, false, true, 4}));
        QCOMPARE(probeSourceFile(folder.filePath("empty.wav")), (SourceFileState{true, false, true, 0}));
        QCOMPARE(probeSourceFile(folder.filePath("gone.wav")), SourceFileState{});
        // Only the directory flag is compared, because the size reported for a directory depends
        // on the platform.
        QVERIFY(probeSourceFile(folder.filePath("folder.wav")).isDirectory);
        QCOMPARE(SourceImportPreparation::placeholderPath(folder.filePath("take.wav")),
                 folder.filePath(".take.wav.icloud"));

        // Built without arguments, so it looks at the real disk. None of the four files has a
        // placeholder, so no wait starts and the events are complete right after the loop.
        SourceImportPreparation preparation;
        Reports reports;
        reports.attach(preparation);
        for (const char *name : {"take.wav", "empty.wav", "gone.wav", "folder.wav"})
            preparation.prepare(QUrl::fromLocalFile(folder.filePath(name)));
        QCOMPARE(reports.events, (QStringList{"ready take.wav", "failed empty.wav", "failed gone.wav",
                                              "failed folder.wav"}));
    }

    void routing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<OpenedFileKind>("kind");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("project") << "Song.scrlom" << QByteArray("{}") << OpenedFileKind::project
                                 << QString();
        // The extension is matched without regard to case, and "scoreloom" counts as a project
        // just as "scrlom" does.
        QTest::newRow("project, other extension, upper case") << "Song.SCORELOOM" << QByteArray("{}")
                                                               << OpenedFileKind::project
                                                               << QString();
        QTest::newRow("MIDI") << "Song.mid" << QByteArray("MThd") << OpenedFileKind::midiFile
                              << QString();
        QTest::newRow("MIDI, long extension") << "Song.MIDI" << QByteArray("MThd") << OpenedFileKind::midiFile
                                              << QString();
        QTest::newRow("WAV") << "take.wav" << QByteArray("RIFF") << OpenedFileKind::sourceMedia << "";
        // The file is empty, so the extension alone has to identify it as media.
        QTest::newRow("MP4 video") << "clip.mp4" << QByteArray() << OpenedFileKind::sourceMedia << "";
        // The name has no extension, so the kind must come from the bytes. The length of 8 is
        // given because the array would otherwise end at the first zero byte, after "fLaC".
        QTest::newRow("FLAC by content") << "take" << QByteArray("fLaC\0\0\0\x22", 8) << OpenedFileKind::sourceMedia
                                         << "";
        QTest::newRow("text") << "notes.txt" << QByteArray("hello") << OpenedFileKind::unsupported
                              << "notes.txt is not an audio or video file";
        QTest::newRow("PDF") << "score.pdf" << QByteArray("%PDF-1.4") << OpenedFileKind::unsupported
                             << "score.pdf is not an audio or video file";
    }

    void routing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(OpenedFileKind, kind);
        QFETCH(QString, refusal);
        QTemporaryDir temporary;
        // The file is really written to disk because routing may depend on its content as well as
        // on its name.
        const QString path = QDir(temporary.path()).filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the bytes, so that routing, which opens the path on its own, finds them.
        file.close();
        QCOMPARE(routeOpenedFile(path), kind);
        const std::optional<QString> text = openedFileRefusal(kind, QUrl::fromLocalFile(path));
        // Kinds that are accepted give no refusal text, which is compared here as an empty string.
        QCOMPARE(text.value_or(QString()), refusal);
    }

    // Direct cloud transcription needs four things together: a cloud profile, no reset of the
    // normalization, the effective source and a snapshot. The last three rows each break one of
    // these for a cloud profile and fall back to analysis.
    void conversionStart_data()
    {
        QTest::addColumn<SourceProfile>("profile");
        QTest::addColumn<bool>("resetsNormalization");
        QTest::addColumn<bool>("isEffectiveSource");
        QTest::addColumn<bool>("hasSnapshot");
        QTest::addColumn<ConversionStart>("start");
        const auto direct = ConversionStart::directCloudTranscription;
        const auto analysis = ConversionStart::analysis;
        QTest::newRow("cloud, re-conversion of the analysed source")
            << SourceProfile(Kind::drums) << false << true << true << direct;
        QTest::newRow("catalog model, re-conversion") << SourceProfile::cloud("strings") << false << true << true
                                                      << direct;
        // A local or legacy profile goes through analysis even when the other three conditions
        // hold.
        QTest::newRow("local, re-conversion") << SourceProfile(Kind::piano) << false << true << true << analysis;
        QTest::newRow("legacy, re-conversion") << SourceProfile(Kind::pianoAI132) << false << true << true
                                               << analysis;
        QTest::newRow("cloud, new import") << SourceProfile(Kind::pianoAI) << true << true << true << analysis;
        QTest::newRow("cloud, no snapshot") << SourceProfile(Kind::pianoAI) << false << true << false << analysis;
        QTest::newRow("cloud, another file") << SourceProfile(Kind::pianoAI) << false << false << true << analysis;
    }

    void conversionStart()
    {
        QFETCH(SourceProfile, profile);
        QFETCH(bool, resetsNormalization);
        QFETCH(bool, isEffectiveSource);
        QFETCH(bool, hasSnapshot);
        QFETCH(ConversionStart, start);
        QCOMPARE(conversionStartFor(profile, resetsNormalization, isEffectiveSource, hasSnapshot), start);
        // The status text depends on the profile alone, so it is the same for both kinds of start.
        QCOMPARE(conversionStartingStatus(profile), profile.title() + " selected · starting conversion…");
    }
};

QTEST_GUILESS_MAIN(SourceImportTest)
#include "tst_sourceimport.moc"
