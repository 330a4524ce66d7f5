#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUrl>

namespace {

// Files the desktop hands over arrive as arguments, the way its launcher passes them.
QList<QUrl> filesFromArguments(const QStringList &arguments)
{
    QList<QUrl> files;
    for (const QString &argument : arguments.mid(1))
        files.append(QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile));
    return files;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    configureApplication(application);

    SCORELOOMAppDelegate delegate;
    delegate.installAsApplicationDelegate();
    applyBundleIcon();

    const QList<QUrl> files = filesFromArguments(QApplication::arguments());
    QTimer::singleShot(0, &delegate, [&delegate, files] { delegate.openFilesHandedOver(files); });

    return QApplication::exec();
}
