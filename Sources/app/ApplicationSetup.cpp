/*
 * Sets up the application's identity and look, and finds its resource files relative to the
 * executable. The paths and the icon need an existing application object.
 */
#include "app/ApplicationSetup.h"

#include "app/DarkLook.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

void configureApplication(QApplication &application)
{
    application.setOrganizationName(QStringLiteral("Scoreloom"));
    application.setApplicationName(QStringLiteral("Scoreloom"));
    application.setDesktopFileName(QStringLiteral("scoreloom"));
    application.setQuitOnLastWindowClosed(true);
    DarkLook::applyTo(application);
}

QString bundleResourceFolder()
{
    // For a program in /opt/demo/bin this gives /opt/demo/share/scoreloom.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/scoreloom"));
}

QString bundleResourcePath(const QString &fileName)
{
    const QFileInfo file(QDir(bundleResourceFolder()).filePath(fileName));
    // A folder of that name counts as missing, so callers need to test only for an empty path.
    return file.isFile() ? file.absoluteFilePath() : QString();
}

void applyBundleIcon()
{
    const QString path = bundleResourcePath(QStringLiteral("AppIcon.png"));
    if (path.isEmpty())
        return;
    const QPixmap icon(path);
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(icon));
}
