#include "app/ApplicationKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>

ApplicationKeyMonitor::ApplicationKeyMonitor(QObject *parent) : QObject(parent) {}

void ApplicationKeyMonitor::install()
{
    if (installed || !qApp)
        return;
    qApp->installEventFilter(this);
    installed = true;
}

void ApplicationKeyMonitor::remove()
{
    if (!installed)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    installed = false;
}

bool ApplicationKeyMonitor::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (!receiver->isWindowType() || !handler)
        return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    return handler(static_cast<QKeyEvent *>(event));
}
