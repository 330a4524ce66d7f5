#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    configureApplication(application);

    SCORELOOMAppDelegate delegate;
    delegate.installAsApplicationDelegate();
    applyBundleIcon();

    // Files named on the command line arrive as the desktop hands them over.
    QList<QUrl> files;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        files.append(QUrl::fromLocalFile(QFileInfo(arguments[i]).absoluteFilePath()));
    delegate.openFiles(files);
    return QApplication::exec();
}
