// The release feed and the update check: automatic at launch when the setting
// is on, and from the menu.

#include "app/SCORELOOMAppDelegate.h"

#include "app/ApplicationVersion.h"

#include "services/DesktopReleaseFeed.h"
#include "services/DesktopSiteClient.h"

#include <QAction>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace {

// Shared by the reader and the toggle below, so both always name the same setting.
const QString automaticChecksKey = QStringLiteral("automaticUpdateChecks");

} // namespace

// True unless the setting says false: a Boolean, or its text as settings
// files give it back after a restart.
bool SCORELOOMAppDelegate::automaticUpdateChecks() const
{
    // The setting is read afresh on each call; nothing here caches it.
    const QVariant value = QSettings().value(automaticChecksKey);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A key never written arrives as an invalid value with empty text, so checks are on by
    // default; " False" is trimmed and lowered to "false" and turns them off.
    const QString text = value.toString().trimmed().toLower();
    return text != QLatin1String("false");
}

void SCORELOOMAppDelegate::checkForUpdates()
{
    // A request made while a check runs is dropped, not queued.
    if (updateCheckRunning)
        return;
    updateCheckRunning = true;
    checkForDesktopUpdate(true);
}

void SCORELOOMAppDelegate::toggleAutomaticUpdates(QAction &item)
{
    // The new value is the inverse of the stored setting, not of the item's check mark, which is
    // then made to match.
    const bool on = !automaticUpdateChecks();
    QSettings().setValue(automaticChecksKey, on);
    item.setChecked(on);
    // Switching on checks at once and quietly; switching off leaves a running check to finish.
    if (on && !updateCheckRunning) {
        updateCheckRunning = true;
        checkForDesktopUpdate(false);
    }
}

// Callers set updateCheckRunning before calling; the reply clears it.
void SCORELOOMAppDelegate::checkForDesktopUpdate(bool manual)
{
    // The reply may come after the controller is gone; the guarded pointer is then null and the
    // reply is ignored.
    const QPointer<SCORELOOMAppDelegate> weak(this);
    siteClient_->fetch<DesktopReleaseFeed>(
        QStringLiteral("desktop-releases.json"),
        [weak, manual](const std::variant<DesktopReleaseFeed, ScoreloomError> &result) {
            if (!weak)
                return;
            // Null when the fetch gave an error, which becomes the outcome `failed` below.
            const auto *feed = std::get_if<DesktopReleaseFeed>(&result);
            const ApplicationVersion ours = configuredApplicationVersion();
            const UpdateCheckOutcome outcome = feed ? compareRelease(feed->linux, ours.shortVersion,
                                                                     ours.build.value_or(QString()))
                                                    : UpdateCheckOutcome::failed;
            weak->reportUpdateCheck(outcome, feed && feed->linux ? feed->linux->version : QString(), manual);
            // Cleared only after the report returns, so a check still counts as running while its
            // alert is open.
            weak->updateCheckRunning = false;
        });
}

void SCORELOOMAppDelegate::reportUpdateCheck(UpdateCheckOutcome outcome, const QString &version, bool manual)
{
    UpdateAlert alert;
    switch (outcome) {
    case UpdateCheckOutcome::newerRelease:
        alert = {QStringLiteral("Scoreloom ") + version + QStringLiteral(" is available"), QString(),
                 {QStringLiteral("View Downloads"), QStringLiteral("Later")}};
        break;
    case UpdateCheckOutcome::upToDate:
        // A quiet check speaks up only for a newer release.
        if (!manual)
            return;
        alert = {QStringLiteral("Scoreloom is up to date"), QString(), {}};
        break;
    case UpdateCheckOutcome::failed:
        if (!manual)
            return;
        alert = {QStringLiteral("Could not check for updates"), QStringLiteral("Try again when you’re online."), {}};
        break;
    }
    // showUpdateAlert, when set, replaces the modal box and must return the same kind of index.
    const int chosen = showUpdateAlert ? showUpdateAlert(alert) : runUpdateAlert(alert);
    // Index 0 is "View Downloads", the first title given above.
    if (outcome == UpdateCheckOutcome::newerRelease && chosen == 0) {
        const QUrl downloads = DesktopSiteSettings::fromSettings(QSettings()).siteRoot.resolved(
            QUrl(QStringLiteral("landing/#desktop")));
        if (openURLInDesktop)
            openURLInDesktop(downloads);
        else
            QDesktopServices::openUrl(downloads);
    }
}

// A modal alert; the index of the button chosen.
int SCORELOOMAppDelegate::runUpdateAlert(const UpdateAlert &alert)
{
    QMessageBox box(window.data());
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QPushButton *> buttons;
    // The returned index follows the order of the titles, not where the platform's style places
    // the buttons.
    for (const QString &title : alert.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (buttons.isEmpty())
        box.addButton(QMessageBox::Ok);
    box.exec();
    // The stand-alone OK button is not in the list, so an alert without titles returns -1.
    return int(buttons.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
}
