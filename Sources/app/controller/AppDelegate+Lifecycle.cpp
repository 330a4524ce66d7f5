/*
 * Takes the application from launch to quit on Qt's application signals. Registration hooks the
 * quit and activation signals and posts the launch step, which runs once the event loop turns.
 * Launch builds the menu bar, puts the window around it, then starts keyboard and MIDI handling; a
 * set `window` marks that launch has already happened. Quitting stops the running parts, testing
 * for the ones launch may not have created yet.
 */
#include "app/SCORELOOMAppDelegate.h"

#include "app/ApplicationKeyMonitor.h"
#include "app/ApplicationSetup.h"
#include "app/DropWaveformView.h"
#include "audio/AUInstrumentHost.h"
#include "audio/MIDIInputManager.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

namespace {

const QSize contentSize(1120, 720);
const QSize minimumContentSize(850, 560);

} // namespace

void SCORELOOMAppDelegate::installAsApplicationDelegate()
{
    connect(qApp, &QCoreApplication::aboutToQuit, this, &SCORELOOMAppDelegate::applicationWillTerminate);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // Inactive, hidden and suspended all count as losing focus here, not just one of them.
        if (state != Qt::ApplicationActive)
            applicationDidResignActive();
    });
    QTimer::singleShot(0, this, &SCORELOOMAppDelegate::applicationDidFinishLaunching);
}

void SCORELOOMAppDelegate::applicationDidFinishLaunching()
{
    if (window)
        return;

    if (automaticUpdateChecks() && !updateCheckRunning) {
        updateCheckRunning = true;
        checkForDesktopUpdate(false);
    }
    // Has to come before the window, which takes `mainMenuBar_` just below. The menu table also
    // reads `waveform` while it is built, so that view must exist by now.
    installMainMenu();
    applyBundleIcon();
    startDesktopAccountRefresh();

    auto *mainWindow = new QMainWindow;
    mainWindow->setMenuBar(mainMenuBar_);
    // "[*]" shows the edited mark after the title while the window is marked as edited.
    mainWindow->setWindowTitle(QStringLiteral("Scoreloom — Audio-to-MIDI Transcriber[*]"));
    mainWindow->setCentralWidget(buildInterface());
    // The menu bar sits inside the window, above the content.
    const QSize menuBarSize(0, mainWindow->menuBar()->sizeHint().height());
    mainWindow->setMinimumSize(minimumContentSize + menuBarSize);
    // The bar adds height only: with a 24-pixel bar the window opens at 1120 by 744 and can shrink
    // to 850 by 584.
    mainWindow->resize(contentSize + menuBarSize);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Centred in the area left free by docks and panels. In a free area of 1920 by 1040 at the
        // origin, a 1120 by 744 frame lands at (400, 148).
        QRect frame(QPoint(), contentSize + menuBarSize);
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow->move(frame.topLeft());
    }
    window = mainWindow;
    mainWindow->show();
    mainWindow->raise();
    mainWindow->activateWindow();

    waveform->setFocus(Qt::OtherFocusReason);
    keyboardMonitor->install();
    // Needs the menu and the interface in place, because source reports rebuild the MIDI submenu
    // and write to the status line.
    configureMIDIInput();
    restoreLastAudioUnitSelection();
}

void SCORELOOMAppDelegate::applicationWillTerminate()
{
    // A take in progress is closed and kept on disk, not loaded.
    stopRecording(false);
    removePlaybackObserver();
    if (midiInputManager)
        midiInputManager->stop();
    if (hasAUInstrumentHost())
        auInstrumentHost().stopPreview();
    removeNormalizedSource();
    removeEditedSource();
    if (keyboardMonitor)
        keyboardMonitor->remove();
}

void SCORELOOMAppDelegate::applicationDidResignActive()
{
    // The key release may go to another application, so the held state is dropped here instead of
    // waiting for it.
    velocityShortcutHeld = false;
}

void SCORELOOMAppDelegate::closeWindow()
{
    if (window)
        window->close();
}
