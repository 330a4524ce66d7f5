#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"
#include "app/SingleInstanceChannel.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QUrl>

namespace {

QList<QUrl> fileURLs(const QStringList &paths)
{
    QList<QUrl> files;
    for (const QString &path : paths)
        files.append(QUrl::fromLocalFile(path));
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    configureApplication(application);

    // Files named on the command line arrive as the desktop hands them over.
    QStringList paths;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        paths.append(QFileInfo(arguments[i]).absoluteFilePath());

    // A window of this user is already open: it takes the files.
    SingleInstanceChannel channel;
    if (channel.forwardToRunningInstance(paths))
        return 0;

    SCORELOOMAppDelegate delegate;
    delegate.installAsApplicationDelegate();
    applyBundleIcon();
    channel.listen([&delegate](const QStringList &forwarded) {
        if (delegate.window) {
            delegate.window->raise();
            delegate.window->activateWindow();
        }
        delegate.openFiles(fileURLs(forwarded));
    });
    delegate.openFiles(fileURLs(paths));
    return QApplication::exec();
}
