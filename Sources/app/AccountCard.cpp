/*
 * Rebuilds the account window's content from a state value instead of updating widgets in place.
 * The two line edits belong to the caller and are moved out of the old content and, when the form
 * is open, into the new one, so typed text survives a rebuild. Everything else is created anew
 * each time. Clicks go out through the callbacks, and a changed state shows only after another
 * build.
 */
#include "app/AccountCard.h"

#include "services/DesktopAccountTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int fieldWidth = 420;

// Adding the fields to a layout already installed on the form makes them the form's children. They
// must be taken out again before that form is deleted, which buildAccountCard does at its start.
QWidget *signInForm(const AccountCardState &state, QLineEdit &email, QLineEdit &password,
                    const AccountCardActions &actions)
{
    auto *form = new QWidget;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // A running task disables both fields and the button, so a second sign-in cannot be started
    // from the form.
    const bool enabled = !state.taskRunning;
    email.setPlaceholderText(QStringLiteral("Email"));
    email.setAccessibleName(QStringLiteral("Email"));
    password.setPlaceholderText(QStringLiteral("Password"));
    password.setAccessibleName(QStringLiteral("Password"));
    password.setEchoMode(QLineEdit::Password);
    for (QLineEdit *field : {&email, &password}) {
        field->setFixedWidth(fieldWidth);
        field->setEnabled(enabled);
        layout->addWidget(field, 0, Qt::AlignLeft);
    }

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *button = new QPushButton(QStringLiteral("Sign In"));
    button->setEnabled(enabled);
    button->setDefault(true);
    // The callback is copied into the connection because the button outlives the call that the
    // actions reference belongs to.
    QObject::connect(button, &QPushButton::clicked, button, [signIn = actions.signIn] { signIn(); });
    // Return in either field presses the button; disabled, it does nothing.
    for (QLineEdit *field : {&email, &password}) {
        // The fields survive rebuilds and would otherwise gather one connection per form. This
        // drops every receiver of the signal, including any connected elsewhere, so Return reaches
        // just the newest button.
        QObject::disconnect(field, &QLineEdit::returnPressed, nullptr, nullptr);
        QObject::connect(field, &QLineEdit::returnPressed, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    }
    row->addWidget(button, 0, Qt::AlignVCenter);
    if (state.taskRunning) {
        auto *spinner = new QProgressBar;
        // An empty range makes the bar show a moving busy indicator instead of a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(60, 12);
        spinner->setAccessibleName(QStringLiteral("Signing in"));
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    }
    row->addStretch();
    layout->addLayout(row);
    // The order is set after the row has joined the form's layout, since that makes the button a
    // child of the form and setTabOrder needs both widgets in the same window.
    QWidget::setTabOrder(&email, &password);
    QWidget::setTabOrder(&password, button);
    QWidget::setTabOrder(button, &email);
    return form;
}

QPushButton *cardButton(const QString &title, const std::function<void()> &action)
{
    auto *button = new QPushButton(title);
    QObject::connect(button, &QPushButton::clicked, button, [action] { action(); });
    return button;
}

} // namespace

QString accountProfileText(const AccountCardState &state)
{
    QStringList lines;
    if (state.account)
        lines << state.account->name + QStringLiteral(" · ") + state.account->email;
    else
        lines << DesktopAccountTexts::offlineInvitation;
    // The message is added in both cases, so it can stand below the invitation as well as below an
    // account.
    if (state.message)
        lines << *state.message;
    return lines.join(u'\n');
}

void buildAccountCard(QWidget &window, const AccountCardState &state, QLineEdit &email, QLineEdit &password,
                      const AccountCardActions &actions)
{
    // The fields outlive the old content, which is deleted with everything else it holds.
    email.setParent(&window);
    password.setParent(&window);
    // An explicit hide holds even while the parent is visible. Without it the fields could appear
    // loose in the window when no form is built.
    email.hide();
    password.hide();
    // The old content may hold the button whose click is being handled: it goes later.
    if (auto *old = window.findChild<QWidget *>(QStringLiteral("accountContent"), Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old content is still a child for now. Without
        // its name it cannot be found in place of the new content if another rebuild comes first.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    // A widget accepts a new layout only once the old one is gone. Deleting the layout leaves the
    // widgets it arranged alive.
    delete window.layout();

    auto *content = new QWidget(&window);
    content->setObjectName(QStringLiteral("accountContent"));
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 0);
    stack->setSpacing(16);

    auto *card = new QVBoxLayout;
    card->setSpacing(5);
    auto *title = new QLabel(QStringLiteral("Profile"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    card->addWidget(title);
    auto *profile = new QLabel(accountProfileText(state));
    profile->setObjectName(QStringLiteral("accountProfileText"));
    profile->setWordWrap(true);
    profile->setForegroundRole(QPalette::PlaceholderText);
    card->addWidget(profile);

    // An account takes precedence over signInExpanded, so the form can appear only while signed
    // out.
    if (state.account) {
        card->addWidget(cardButton(QStringLiteral("Sign Out"), actions.signOut), 0, Qt::AlignLeft);
    } else if (!state.signInExpanded) {
        card->addWidget(cardButton(QStringLiteral("Sign In…"), actions.expandSignIn), 0, Qt::AlignLeft);
    } else {
        card->addWidget(signInForm(state, email, password, actions));
        // This undoes the explicit hide above; the fields become visible together with the form
        // that holds them.
        email.show();
        password.show();
    }
    stack->addLayout(card);
    stack->addStretch();
    // A child added to a window that is already visible starts hidden, so the finished content is
    // shown explicitly.
    content->show();
}
