/*
 * Checks the controller's life from construction through launch to termination: window, sizes,
 * default texts, key handling and temporary files. Some tests launch the controller fully, while
 * others use one that was only constructed, because its widgets, file URLs and teardown must work
 * without a window. The file tests put small files in a temporary folder, assign their URLs to the
 * controller and then look at which files are left.
 */
#include "app/AnimatedStatusTextField.h"
#include "app/ApplicationKeyMonitor.h"
#include "app/ApplicationSetup.h"
#include "app/ReplaceOnClickTextField.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/DropWaveformView.h"
#include "app/WordmarkView.h"
#include "pianoroll/PianoRollView.h"
#include "services/EngineClient.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

// Writes just four bytes, since the tests ask only whether the file exists. Any failure to open or
// write gives false, and the file is closed when the function returns.
bool writeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("RIFF") == 4;
}

} // namespace

class LaunchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void launchOpensTheMainWindow()
    {
        SCORELOOMAppDelegate controller;
        QVERIFY(!controller.window);
        controller.applicationDidFinishLaunching();

        QMainWindow *window = controller.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowHandle()->title(), QStringLiteral("Scoreloom — Audio-to-MIDI Transcriber"));
        // The content below the menu bar has the window's sizes.
        QCOMPARE(window->centralWidget()->size(), QSize(1120, 720));
        window->resize(400, 300);
        // The window cannot go below a content size of 850 by 560, so the request for 400 by 300
        // ends there. The new size may arrive through the event loop, hence the retry.
        QTRY_COMPARE(window->centralWidget()->size(), QSize(850, 560));

        QVERIFY(controller.status->isVisible());
        QCOMPARE(controller.status->stringValue(), QStringLiteral("Drop an audio recording or phone video to begin"));
        QVERIFY(!controller.progress->isVisible());
        QVERIFY(!controller.cancel->isVisible());
        QVERIFY(window->findChild<DropWaveformView *>() == controller.waveform);
        QCOMPARE(QApplication::focusWidget(), controller.waveform.data());
        // One document and one time axis behind the waveform and the roll.
        QCOMPARE(&controller.waveform->document(), &controller.document());
        QCOMPARE(&controller.pianoRoll->document(), &controller.document());
        QCOMPARE(&controller.waveform->timeAxis(), &controller.timeAxis());
        QCOMPARE(controller.pianoRoll->timeAxis, &controller.timeAxis());
        QVERIFY(qApp->quitOnLastWindowClosed());
    }

    void launchWithoutResourcesKeepsTheDefaults()
    {
        // States the condition the test rests on: with the icon present, the checks below would
        // say nothing about the defaults.
        QVERIFY(bundleResourcePath(QStringLiteral("AppIcon.png")).isEmpty());
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();

        QVERIFY(QApplication::windowIcon().isNull());
        QVERIFY(!controller.window->findChild<WordmarkView *>());
        const QList<QLabel *> labels = controller.window->findChildren<QLabel *>();
        // Without the resources the name appears as a plain text label in place of the wordmark
        // view.
        const auto name = std::find_if(labels.begin(), labels.end(),
                                       [](QLabel *label) { return label->text() == QLatin1String("Scoreloom"); });
        QVERIFY(name != labels.end());
    }

    void countersStartAtTheBeginning()
    {
        // Not launched on purpose: the fields, the menu and the engine exist from construction,
        // and only the window waits for the launch.
        const SCORELOOMAppDelegate controller;
        QCOMPARE(controller.barField->text(), QStringLiteral("1"));
        QCOMPARE(controller.beatField->text(), QStringLiteral("1"));
        QCOMPARE(controller.clock->text(), QStringLiteral("00:00:00"));
        QCOMPARE(controller.tempo->text(), QStringLiteral("60"));
        QCOMPARE(controller.meter->text(), QStringLiteral("4/4"));
        QCOMPARE(controller.recentProjectsMenu->title(), QStringLiteral("Open Recent"));
        QVERIFY(controller.engine && !controller.engine->isBusy());
        QVERIFY(controller.pianoRoll);
        QVERIFY(!controller.window);
    }

    void keyMonitorSeesEachKeyOnceBeforeTheWindow()
    {
        SCORELOOMAppDelegate controller;
        controller.applicationDidFinishLaunching();
        QMainWindow *window = controller.window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // A focused widget that ignores keys hands them on to its parents.
        controller.status->setFocusPolicy(Qt::StrongFocus);
        // The status field normally need not take focus, so it is given a focus policy first. With
        // focus there, the key travels up through the parents, and a monitor that reported each
        // stop would list it several times.
        controller.status->setFocus();

        QList<QEvent::Type> seen;
        controller.keyboardMonitor->handler = [&seen](QKeyEvent *event) {
            seen.append(event->type());
            // Returning true claims the key. Only Space is claimed, so the J used below is passed
            // on.
            return event->key() == Qt::Key_Space;
        };
        QVERIFY(controller.keyboardMonitor->isInstalled());

        // The press is offered once, at the ShortcutOverride that comes before
        // any menu shortcut, and the release once.
        QTest::keyClick(window->windowHandle(), Qt::Key_J);
        QCOMPARE(seen, (QList<QEvent::Type>{QEvent::ShortcutOverride, QEvent::KeyRelease}));

        controller.applicationWillTerminate();
        // After termination the monitor must be silent, so the count stays at the two events from
        // before.
        QTest::keyClick(window->windowHandle(), Qt::Key_J);
        QCOMPARE(seen.size(), 2);
    }

    void teardownDeletesTheTemporaryAudio()
    {
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("source.wav"));
        const QString normalized = folder.filePath(QStringLiteral("normalized.wav"));
        const QString edited = folder.filePath(QStringLiteral("edited.wav"));
        QVERIFY(writeFile(source) && writeFile(normalized) && writeFile(edited));

        SCORELOOMAppDelegate controller;
        controller.sourceURL = QUrl::fromLocalFile(source);
        controller.normalizedSourceURL = QUrl::fromLocalFile(normalized);
        controller.editedSourceURL = QUrl::fromLocalFile(edited);
        // With all three URLs set, the normalized file is the one in effect. Once it is gone, the
        // source takes over, as the last check shows.
        QCOMPARE(controller.effectiveSourceURL(), controller.normalizedSourceURL);

        controller.applicationWillTerminate();

        QVERIFY(!QFile::exists(normalized));
        QVERIFY(!QFile::exists(edited));
        // Only the two derived files may be deleted; the source belongs to the user and must stay.
        QVERIFY(QFile::exists(source));
        QVERIFY(controller.normalizedSourceURL.isEmpty());
        QVERIFY(controller.editedSourceURL.isEmpty());
        QCOMPARE(controller.effectiveSourceURL(), QUrl::fromLocalFile(source));
    }

    void editedSourceIsReplacedUnlessKept()
    {
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.wav"));
        const QString second = folder.filePath(QStringLiteral("second.wav"));
        QVERIFY(writeFile(first) && writeFile(second));

        SCORELOOMAppDelegate controller;
        controller.editedSourceURL = QUrl::fromLocalFile(first);
        // Passing the current URL means keep it: neither the file nor the field changes.
        controller.removeEditedSource(QUrl::fromLocalFile(first));
        QVERIFY(QFile::exists(first));
        QCOMPARE(controller.editedSourceURL, QUrl::fromLocalFile(first));

        // Passing another URL deletes the old file and takes the new one as the edited source. The
        // call without an argument further down leaves the field empty.
        controller.removeEditedSource(QUrl::fromLocalFile(second));
        QVERIFY(!QFile::exists(first));
        QVERIFY(QFile::exists(second));
        QCOMPARE(controller.editedSourceURL, QUrl::fromLocalFile(second));

        // A file already gone is no failure.
        QVERIFY(QFile::remove(second));
        controller.removeEditedSource();
        QVERIFY(controller.editedSourceURL.isEmpty());
    }

    void leavingTheApplicationReleasesTheVelocityKey()
    {
        SCORELOOMAppDelegate controller;
        controller.installAsApplicationDelegate();
        controller.velocityShortcutHeld = true;
        // The signal is emitted by hand, as the test cannot switch applications. Becoming active
        // must leave the flag alone. Becoming inactive must clear it, because a key released in
        // another application sends no release event here.
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(controller.velocityShortcutHeld);
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QVERIFY(!controller.velocityShortcutHeld);
    }

    void closeWindowClosesTheLastWindow()
    {
        SCORELOOMAppDelegate controller;
        // Before the launch there is no window, and the call has to cope with that.
        controller.closeWindow();
        controller.applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller.window));
        QVERIFY(controller.window->testAttribute(Qt::WA_QuitOnClose));
        controller.closeWindow();
        QVERIFY(!controller.window->isVisible());
        // Closing hides the window without deleting it, so the controller's pointer stays set.
        QVERIFY(controller.window);
    }
};

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
