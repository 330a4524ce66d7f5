/*
 * Drives the account window through the controller's own methods and through real clicks and key
 * presses, then reads back the card text, the fields and the window size. A fresh controller is
 * launched before each test and destroyed after it, so an unfolded form or typed text never
 * carries over. The two helpers find widgets anew on each call, because showing the account again
 * may rebuild the card.
 */
#include "app/ApplicationSetup.h"
#include "app/SCORELOOMAppDelegate.h"
#include "services/DesktopAccountSession.h"
#include "services/DesktopAccountTexts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

// The account window's cards and form, with no account service and no
// Secret Service behind them.
class AccountWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SCORELOOMAppDelegate> controller;

    // The title must match exactly: "Sign In…" unfolds the form, while "Sign In" submits it.
    // Hidden buttons are passed over, and null means that no visible one matches.
    QPushButton *button(const QString &title) const
    {
        for (QPushButton *candidate : controller->accountWindow->findChildren<QPushButton *>())
            if (candidate->text() == title && candidate->isVisible())
                return candidate;
        return nullptr;
    }

    // Searches below the content widget by object name, so both names must stay as the window sets
    // them.
    QString profileText() const
    {
        const auto *content = controller->accountWindow->findChild<QWidget *>("accountContent");
        return content->findChild<QLabel *>("accountProfileText")->text();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        configureApplication(*qApp);
    }

    void init()
    {
        controller = std::make_unique<SCORELOOMAppDelegate>();
        controller->applicationDidFinishLaunching();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window));
    }

    // Destroys the controller while the application object still exists, which its widgets need.
    void cleanup() { controller.reset(); }

    void theMenuItemOpensTheSignedOutCard()
    {
        QAction *item = controller->window->menuBar()->findChild<QAction *>("openAccountWindow");
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(controller->accountWindow));
        QCOMPARE(controller->accountWindow->windowTitle(), "Account");
        QCOMPARE(controller->accountWindow->size(), QSize(500, 460));
        QCOMPARE(profileText(), DesktopAccountTexts::offlineInvitation);
        QVERIFY(button("Sign In…"));
        QVERIFY(!controller->accountEmailField->isVisible());
    }

    void blankFieldsSendNothingAndAsk()
    {
        controller->openAccountWindow();
        button("Sign In…")->click();
        QVERIFY(controller->isAccountSignInExpanded);
        QLineEdit *email = controller->accountEmailField;
        QVERIFY(email->isVisible());
        // Focus arrives through the event loop, so this retries instead of checking once.
        QTRY_VERIFY(email->hasFocus());
        email->setText("   ");
        controller->accountPasswordField->setText("secret");
        button("Sign In")->click();
        // No task may have started, since the e-mail is blank even though a password is given.
        QVERIFY(!controller->desktopAccount().isTaskRunning());
        QCOMPARE(profileText(), DesktopAccountTexts::offlineInvitation + "\n" + DesktopAccountTexts::enterCredentials);
        // The spaces count as blank but stay in the field as typed.
        QCOMPARE(email->text(), "   ");
    }

    void typingInTheFormTriggersNoShortcut()
    {
        controller->expandDesktopAccountSignIn();
        QVERIFY(QTest::qWaitForWindowActive(controller->accountWindow));
        // Text arriving complete, space included, shows that no key was taken as a shortcut on the
        // way.
        QTest::keyClicks(controller->accountEmailField, "tv m");
        QCOMPARE(controller->accountEmailField->text(), "tv m");
        QVERIFY(!controller->velocityShortcutHeld);
    }

    void rebuildsKeepTheSameFieldsAndSize()
    {
        controller->expandDesktopAccountSignIn();
        QLineEdit *email = controller->accountEmailField;
        // Each call shows the account again, and the form must come through all three unchanged.
        for (int rebuild = 0; rebuild < 3; ++rebuild)
            controller->showAccount();
        // Compares the pointers: the same widget has to survive, not merely one with equal text.
        QCOMPARE(controller->accountEmailField.data(), email);
        QCOMPARE(email->width(), 420);
        QCOMPARE(controller->accountWindow->size(), QSize(500, 460));
        // Fields left over from an earlier rebuild would raise this above two.
        QCOMPARE(controller->accountWindow->findChildren<QLineEdit *>().size(), 2);
        QVERIFY(controller->accountPasswordField->echoMode() == QLineEdit::Password);
    }

    void signingOutFoldsAndEmptiesTheForm()
    {
        controller->expandDesktopAccountSignIn();
        // Filled in first, so that the empty field checked below is the work of signing out.
        controller->accountEmailField->setText("ada@example.com");
        controller->signOutDesktopAccount();
        QVERIFY(!controller->isAccountSignInExpanded);
        QVERIFY(controller->accountEmailField->text().isEmpty());
        // The folded card offers the button that unfolds the form again.
        QVERIFY(button("Sign In…"));
    }
};

QTEST_MAIN(AccountWindowTest)
#include "tst_accountwindow.moc"
