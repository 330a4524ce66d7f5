// The developer-key lock in front of the training tools. It keeps no state:
// every call asks again, and the typed text is compared once and dropped.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AnimatedStatusTextField.h"
#include "app/DeveloperKeyPrompt.h"
#include "training/DeveloperKeyLock.h"

#include <QMainWindow>

bool SCORELOOMAppDelegate::authorizeTrainingProcess()
{
    const QString lockedText = QStringLiteral("Training process remains locked");
    const std::optional<QString> key = configuredDeveloperKey();
    // Without a configured key there is nothing a typed text could match.
    if (!key) {
        status->setStringValue(lockedText);
        return false;
    }
    const std::optional<QString> typed = promptDeveloperKey ? promptDeveloperKey() : runDeveloperKeyPrompt(window);
    if (!typed)
        return false;
    if (developerKeyUnlocks(key, *typed))
        return true;
    if (showIncorrectDeveloperKeyAlert)
        showIncorrectDeveloperKeyAlert();
    else
        runIncorrectDeveloperKeyAlert(window);
    status->setStringValue(lockedText);
    return false;
}
