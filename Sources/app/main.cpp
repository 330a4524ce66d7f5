#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    configureApplication(application);

    SCORELOOMAppDelegate delegate;
    delegate.installAsApplicationDelegate();
    applyBundleIcon();

    // Files named on the command line are not opened: there are no project documents yet.
    return QApplication::exec();
}
