/*
 * Polls by scheduling itself again on a copy, so the caller's object need not outlive the wait.
 */
#include "services/EngineStopWait.h"

#include <QTimer>

void EngineStopWait::start(QObject *context, int attempts) const
{
    if (attempts <= 0) {
        onGaveUp();
        return;
    }
    if (!isBusy()) {
        onStopped();
        return;
    }
    QTimer::singleShot(intervalMilliseconds, context, [wait = *this, context, attempts] {
        wait.start(context, attempts - 1);
    });
}
