/*
 * Tests the update check in two layers. Table tests call compareRelease and
 * DesktopReleaseFeed::decode directly, while the others run a whole SCORELOOMAppDelegate against a
 * local fake site. Those runs start in controllerFor, which publishes a feed, points the settings
 * at it and swaps the delegate's alert and browser hooks for recorders. What a user would have
 * seen then lands in alerts and opened, which init empties before each test. A check finishes
 * asynchronously, so tests wait for updateCheckRunning to fall before they read the lists.
 */
#include "app/ApplicationVersion.h"
#include "app/SCORELOOMAppDelegate.h"
#include "services/DesktopReleaseFeed.h"
#include "FakeSite.h"

#include <QSettings>
#include <QTest>

using Release = DesktopReleaseFeed::Release;
// Makes the enum a Qt metatype, so that it can be a column in releasesCompare_data.
Q_DECLARE_METATYPE(UpdateCheckOutcome)

class UpdateCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeSite> site;

    // A controller whose site client reads the fake site, the feed holding `feed`.
    std::unique_ptr<SCORELOOMAppDelegate> controllerFor(const QByteArray &feed, const QString &route = "files")
    {
        // Counts calls over the whole run: the first feed goes to folder "1", the second to "2",
        // so no controller reads a feed written for another.
        static int folders = 0;
        const QString folder = QString::number(++folders);
        site->write(folder, "desktop-releases.json", feed);
        // Written before the delegate exists, so the values hold whether it reads them when
        // constructed or later.
        QSettings settings;
        settings.setValue("productSiteRoot", site->siteRoot(route, folder));
        settings.setValue("testTrustedCertificatePath", site->certificatePath());
        auto controller = std::make_unique<SCORELOOMAppDelegate>();
        // Joins the three parts so that one string comparison covers them all. An alert without
        // detail or buttons ends in " |  | ".
        controller->showUpdateAlert = [this](const SCORELOOMAppDelegate::UpdateAlert &alert) {
            alerts.append(alert.message + " | " + alert.informativeText + " | " + alert.buttons.join(","));
            return answer;
        };
        // Reports success without starting a browser.
        controller->openURLInDesktop = [this](const QUrl &url) {
            opened.append(url);
            return true;
        };
        return controller;
    }

    QStringList alerts;
    QList<QUrl> opened;
    // Handed back by the alert hook as the user's choice. With 0 and the buttons "View
    // Downloads,Later" the download page is expected to open.
    int answer = 0;

private slots:
    void initTestCase()
    {
        // Comes first, so that QStandardPaths answers with its test locations from here on.
        QStandardPaths::setTestModeEnabled(true);
        site = std::make_unique<FakeSite>();
    }

    void init()
    {
        alerts.clear();
        opened.clear();
        answer = 0;
        // Settings outlive a controller. theAutomaticSettingSwitches needs "automaticUpdateChecks"
        // to be absent at its start.
        QSettings().clear();
    }

    void releasesCompare_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<qint64>("releaseBuild");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("localBuild");
        QTest::addColumn<UpdateCheckOutcome>("outcome");
        const auto newer = UpdateCheckOutcome::newerRelease, current = UpdateCheckOutcome::upToDate,
                   failed = UpdateCheckOutcome::failed;
        QTest::newRow("same version, later build") << "1.2.3" << qint64(42) << "1.2.3" << "41" << newer;
        QTest::newRow("same version and build") << "1.2.3" << qint64(42) << "1.2.3" << "42" << current;
        QTest::newRow("same version, earlier build") << "1.2.3" << qint64(42) << "1.2.3" << "43" << current;
        // As numbers 10 is above 9, though as text "1.10.0" sorts before "1.9.9". The builds, 1
        // against 500, count only when the versions are equal.
        QTest::newRow("digit runs by value") << "1.10.0" << qint64(1) << "1.9.9" << "500" << newer;
        QTest::newRow("older version, any build") << "1.2.9" << qint64(900) << "1.3.0" << "1" << current;
        // With equal versions, a local build that is empty or no number counts as older than build
        // 1; it does not make the check fail.
        QTest::newRow("no build of ours") << "1.2.3" << qint64(1) << "1.2.3" << "" << newer;
        QTest::newRow("a build that is no number") << "1.2.3" << qint64(1) << "1.2.3" << "x7" << newer;
        // A release version that is not three numbers joined by dots gives failed, even where its
        // leading numbers, 1.2 against 1.0, look newer.
        QTest::newRow("two numbers") << "1.2" << qint64(1) << "1.0.0" << "1" << failed;
        QTest::newRow("a letter first") << "v1.2.3" << qint64(1) << "1.0.0" << "1" << failed;
        QTest::newRow("something after") << "1.2.3-beta" << qint64(1) << "1.0.0" << "1" << failed;
    }

    void releasesCompare()
    {
        QFETCH(QString, release);
        QFETCH(qint64, releaseBuild);
        QFETCH(QString, local);
        QFETCH(QString, localBuild);
        QFETCH(UpdateCheckOutcome, outcome);
        QCOMPARE(compareRelease(Release{release, releaseBuild}, local, localBuild), outcome);
        // Without a release the local version does not matter, so this holds in each row.
        QCOMPARE(compareRelease(std::nullopt, local, localBuild), UpdateCheckOutcome::failed);
    }

    void feedsDecode_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("hasRelease");
        // The unknown key "x" must not keep the entry from decoding.
        QTest::newRow("a release") << QByteArray(R"({"linux": {"version": "1.2.3", "build": 4, "x": 1}})") << true
                                   << true;
        // An absent entry and a null one both decode to a feed without a release.
        QTest::newRow("another platform's entry only") << QByteArray(R"({"macos": {"version": "9.9.9", "build": 1}})")
                                                       << true << false;
        QTest::newRow("null") << QByteArray(R"({"linux": null})") << true << false;
        // An entry that is present but incomplete or of the wrong type fails the whole decode; it
        // does not pass as "no release".
        QTest::newRow("no build") << QByteArray(R"({"linux": {"version": "1.2.3"}})") << false << false;
        QTest::newRow("version as a number") << QByteArray(R"({"linux": {"version": 1.2, "build": 4}})") << false
                                             << false;
        QTest::newRow("not an object") << QByteArray("[1]") << false << false;
    }

    void feedsDecode()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QFETCH(bool, hasRelease);
        const auto result = DesktopReleaseFeed::decode(json);
        QCOMPARE(std::holds_alternative<DesktopReleaseFeed>(result), decodes);
        // std::get throws if the variant holds its other alternative, so the release is read only
        // where a feed is expected.
        if (decodes)
            QCOMPARE(std::get<DesktopReleaseFeed>(result).linux.has_value(), hasRelease);
    }

    void aNewerReleaseOffersTheDownloads()
    {
        auto controller = controllerFor(R"({"linux": {"version": "99.0.0", "build": 1}})");
        controller->checkForUpdates();
        // Already true before the event loop has run, which is how the next call can tell that a
        // check is under way.
        QVERIFY(controller->updateCheckRunning);
        controller->checkForUpdates(); // a second request while one runs is dropped
        QTRY_VERIFY_WITH_TIMEOUT(!controller->updateCheckRunning, 10000);
        // A single entry also shows that the dropped request raised no alert of its own.
        QCOMPARE(alerts, QStringList{"Scoreloom 99.0.0 is available |  | View Downloads,Later"});
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().toString().endsWith("landing/#desktop"), qPrintable(opened.first().toString()));
    }

    void outcomesOfAManualAndAnAutomaticCheck_data()
    {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("manualAlert");
        // The feed repeats the application's own version with build 0, so neither the version nor
        // the build is later than ours.
        const QByteArray ours = configuredApplicationVersion().shortVersion.value_or(QString()).toUtf8();
        QTest::newRow("up to date") << QByteArray(R"({"linux": {"version": ")" + ours + R"(", "build": 0}})")
                                    << "files" << "Scoreloom is up to date |  | ";
        QTest::newRow("the server fails") << QByteArray("{}") << "status/500"
                                          << "Could not check for updates | Try again when you’re online. | ";
        // Reported in the same words as a server error, not as being up to date.
        QTest::newRow("no release for this platform") << QByteArray(R"({"macos": {"version": "99.0.0", "build": 1}})")
                                                      << "files"
                                                      << "Could not check for updates | Try again when you’re online. | ";
    }

    // Only a manual check says that nothing is new or that it failed.
    void outcomesOfAManualAndAnAutomaticCheck()
    {
        QFETCH(QByteArray, feed);
        QFETCH(QString, route);
        QFETCH(QString, manualAlert);
        auto controller = controllerFor(feed, route);
        controller->checkForUpdates();
        QTRY_VERIFY_WITH_TIMEOUT(!controller->updateCheckRunning, 10000);
        QCOMPARE(alerts, QStringList{manualAlert});

        alerts.clear();
        controller->applicationDidFinishLaunching(); // the automatic check at launch
        // Proves that the automatic check did start; without this the empty lists below would show
        // nothing.
        QVERIFY(controller->updateCheckRunning);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->updateCheckRunning, 10000);
        QVERIFY(alerts.isEmpty());
        QVERIFY(opened.isEmpty());
    }

    void theAutomaticSettingSwitches()
    {
        auto controller = controllerFor(R"({"linux": {"version": "99.0.0", "build": 1}})");
        QAction item;
        item.setCheckable(true);
        QVERIFY(controller->automaticUpdateChecks()); // absent: on
        // The toggle flips the stored setting and brings the item's check mark into line with it.
        controller->toggleAutomaticUpdates(item);
        QVERIFY(!controller->automaticUpdateChecks() && !item.isChecked());
        QVERIFY(!controller->updateCheckRunning); // switching off starts nothing
        // A non-empty string must still read as off here, not as true for merely being present.
        QSettings().setValue("automaticUpdateChecks", "false"); // as a settings file gives it back
        QVERIFY(!controller->automaticUpdateChecks());
        controller->toggleAutomaticUpdates(item);
        QVERIFY(controller->automaticUpdateChecks() && item.isChecked());
        QVERIFY(controller->updateCheckRunning); // switching on checks at once
        QTRY_VERIFY_WITH_TIMEOUT(!controller->updateCheckRunning, 10000);
        // Comes from the check that switching on started: an automatic check stays quiet about
        // failures but does announce 99.0.0.
        QCOMPARE(alerts.size(), 1);
    }
};

// Creates an application object with GUI support, to which QAction belongs. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(UpdateCheckTest)
#include "tst_updatecheck.moc"
