#pragma once

#include <QString>

class QApplication;

// Everything the application object needs before the controller is created: the
// identity that names the settings file and standard paths, the dark look, and
// quitting when the last window closes.
void configureApplication(QApplication &application);

// The folder of the program's resources: share/scoreloom beside the program's
// bin folder, in the build tree and once installed.
QString bundleResourceFolder();

// The path of a resource when the resource folder holds it; empty otherwise.
QString bundleResourcePath(const QString &fileName);

// Makes "AppIcon.png" of the resource folder the application's icon. A missing or
// unreadable file leaves the icon as it is.
void applyBundleIcon();
