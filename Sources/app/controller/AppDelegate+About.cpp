// The about panel: the application's name, version, build and credits.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AboutPanel.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

void SCORELOOMAppDelegate::showAboutPanel()
{
    if (!aboutPanel) {
        // The application's icon, as the launch set it from the bundle.
        auto *panel = new AboutPanel(aboutPanelContents(configuredApplicationVersion()),
                                     QApplication::windowIcon().pixmap(64, 64), window);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        aboutPanel = panel;
    }
    aboutPanel->show();
    aboutPanel->raise();
    aboutPanel->activateWindow();
}
