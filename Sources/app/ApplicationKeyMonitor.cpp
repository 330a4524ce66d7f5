/*
 * Filters the application's key events and lets one handler decide which to consume. A press is
 * normally judged at its shortcut override, and the answer is kept for the key press that follows.
 * Releases are judged at the window.
 */
#include "app/ApplicationKeyMonitor.h"

#include <QApplication>
#include <QKeyEvent>

ApplicationKeyMonitor::ApplicationKeyMonitor(QObject *parent) : QObject(parent) {}

void ApplicationKeyMonitor::install()
{
    // The filter needs an application object; without one, installed stays false and a later call
    // can succeed.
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
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!handler || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (type == QEvent::ShortcutOverride) {
        // First sent to the focus object, then to its parents while ignored.
        QObject *focus = QGuiApplication::focusObject();
        // With no focus object, the window itself receives the override and is accepted instead.
        if (receiver != focus && (focus || !receiver->isWindowType()))
            return false;
        const bool consumed = handler(key);
        // A refusal is stored too, so the handler is not asked twice about one press.
        pressDecision_ = consumed;
        if (consumed)
            key->accept();
        return consumed;
    }
    if (!receiver->isWindowType())
        return false;
    if (type == QEvent::KeyPress && pressDecision_) {
        const bool consumed = *pressDecision_;
        pressDecision_.reset();
        return consumed;
    }
    // Reached by releases, and by presses that had no override before them.
    return handler(key);
}
