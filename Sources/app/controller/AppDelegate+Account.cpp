// The cloud account: the account window, sign-in and sign-out, and the
// refresh of the signed-in account at launch, every 300 s and on opening the window.

#include "app/SCORELOOMAppDelegate.h"

#include "app/AccountCard.h"
#include "services/DesktopAccountClient.h"
#include "services/DesktopAccountSession.h"
#include "services/DesktopAccountTexts.h"

#include <QApplication>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QSettings>
#include <QTimer>

namespace {

constexpr int refreshIntervalMilliseconds = 300 * 1000;
const QSize accountContentSize(500, 460);

} // namespace

// Creates the window on first use and returns the same one afterwards. Closing only hides it,
// because deletion on close is off, so the text in the fields outlasts a close.
QWidget &SCORELOOMAppDelegate::ensureAccountWindow()
{
    if (!accountWindow) {
        accountWindow = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                 | Qt::CustomizeWindowHint);
        accountWindow->setAttribute(Qt::WA_DeleteOnClose, false);
        accountWindow->setWindowTitle(QStringLiteral("Account"));
        accountWindow->setFixedSize(accountContentSize);
        accountEmailField = new QLineEdit(accountWindow);
        accountPasswordField = new QLineEdit(accountWindow);
        // The fields belong to the window but stay hidden until the card needs them; showAccount()
        // hands the same two to buildAccountCard() each time.
        accountEmailField->hide();
        accountPasswordField->hide();
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame(QPoint(), accountContentSize);
            // Centres on the area left free by panels and docks. A free area of 1440 by 900 at the
            // origin puts the top left corner at 470, 220.
            frame.moveCenter(screen->availableGeometry().center());
            accountWindow->move(frame.topLeft());
        }
    }
    return *accountWindow;
}

// Creates client and session on first use, both owned by this object.
DesktopAccountSession &SCORELOOMAppDelegate::desktopAccount()
{
    if (!desktopAccountSession) {
        auto *client = new DesktopAccountClient(new QNetworkAccessManager(this),
                                                DesktopAccountSettings::fromSettings(QSettings()), this);
        desktopAccountSession = new DesktopAccountSession(client, DesktopAccountKeychain(), this);
        // The visibility check matters because showAccount() also raises and activates the window:
        // without it, a change found by the timed refresh would pop up a window the user had
        // closed.
        desktopAccountSession->onChanged = [this] {
            if (isAccountWindowVisible())
                showAccount();
        };
        desktopAccountSession->onCleared = [this] { clearDesktopAccount(); };
    }
    return *desktopAccountSession;
}

void SCORELOOMAppDelegate::startDesktopAccountRefresh()
{
    // The timer first fires after a full interval, so the first refresh is made here. A repeated
    // call refreshes again but adds no second timer.
    refreshDesktopAccount();
    if (desktopRefreshTimer)
        return;
    desktopRefreshTimer = new QTimer(this);
    desktopRefreshTimer->setInterval(refreshIntervalMilliseconds);
    connect(desktopRefreshTimer, &QTimer::timeout, this, &SCORELOOMAppDelegate::refreshDesktopAccount);
    desktopRefreshTimer->start();
}

bool SCORELOOMAppDelegate::isAccountWindowVisible() const { return accountWindow && accountWindow->isVisible(); }

void SCORELOOMAppDelegate::openAccountWindow()
{
    // Shows what the session holds now, without waiting for the refresh; a change reported later
    // redraws the card through onChanged.
    showAccount();
    refreshDesktopAccount();
}

// Rebuilds the card from the session's current state on each call, so callers change the state
// first and then call this.
void SCORELOOMAppDelegate::showAccount()
{
    DesktopAccountSession &session = desktopAccount();
    ensureAccountWindow();
    accountWindow->setWindowTitle(QStringLiteral("Account"));
    accountWindow->setFixedSize(accountContentSize);

    const AccountCardState state{session.account(), session.message(), isAccountSignInExpanded,
                                 session.isTaskRunning()};
    buildAccountCard(*accountWindow, state, *accountEmailField, *accountPasswordField,
                     {[this] { signOutDesktopAccount(); }, [this] { expandDesktopAccountSignIn(); },
                      [this] { signInDesktopAccount(); }});
    accountWindow->show();
    accountWindow->raise();
    accountWindow->activateWindow();
    // Focus moves only when the sign-in form is open and idle. It goes to the email field if that
    // is empty, otherwise to the password, which is the next thing to type once an email is filled
    // in.
    if (!session.account() && isAccountSignInExpanded && !session.isTaskRunning()) {
        QLineEdit *focus = accountEmailField->text().isEmpty() ? accountEmailField.data() : accountPasswordField.data();
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void SCORELOOMAppDelegate::refreshDesktopAccount() { desktopAccount().refresh(); }

void SCORELOOMAppDelegate::signInDesktopAccount()
{
    DesktopAccountSession &session = desktopAccount();
    // A second click while a task is running does nothing.
    if (session.isTaskRunning())
        return;
    ensureAccountWindow();
    // Only the email is trimmed; spaces can be a genuine part of a password.
    const QString email = accountEmailField->text().trimmed();
    const QString password = accountPasswordField->text();
    if (!email.isEmpty() && !password.isEmpty())
        return submitDesktopSignIn(email, password);
    session.showMessage(DesktopAccountTexts::enterCredentials);
    // Called explicitly because the onChanged handler leaves a hidden window hidden.
    showAccount();
}

void SCORELOOMAppDelegate::submitDesktopSignIn(const QString &email, const QString &password)
{
    desktopAccount().submitSignIn(email, password);
}

void SCORELOOMAppDelegate::expandDesktopAccountSignIn()
{
    DesktopAccountSession &session = desktopAccount();
    if (session.account())
        return;
    ensureAccountWindow();
    // Saved credentials are fetched only when both fields are empty, so they never overwrite
    // typing: with an email entered and no password, the keychain is not read.
    if (accountEmailField->text().isEmpty() && accountPasswordField->text().isEmpty()) {
        if (const auto credentials = session.keychain().savedCredentials()) {
            accountEmailField->setText(credentials->email);
            accountPasswordField->setText(credentials->password);
        }
    }
    // Set before showAccount(), which reads it to build the card.
    isAccountSignInExpanded = true;
    showAccount();
}

void SCORELOOMAppDelegate::signOutDesktopAccount() { desktopAccount().signOut(); }

void SCORELOOMAppDelegate::clearDesktopAccount()
{
    // The session can be cleared before the window was ever opened. Both fields are created
    // together, so testing one covers both.
    if (!accountEmailField)
        return;
    accountEmailField->clear();
    accountPasswordField->clear();
    isAccountSignInExpanded = false;
}
