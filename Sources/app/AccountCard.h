#pragma once

#include "services/DesktopTestAccount.h"

#include <QString>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

// What the account window's profile card shows.
struct AccountCardState {
    std::optional<DesktopTestAccount> account;
    std::optional<QString> message;
    bool signInExpanded = false;
    bool taskRunning = false;
};

struct AccountCardActions {
    std::function<void()> signOut;
    std::function<void()> expandSignIn;
    std::function<void()> signIn;
};

// "name · email" or the offline invitation, then the message, one per line.
QString accountProfileText(const AccountCardState &state);

// Replaces the window's content with a fresh profile card: the signed-in
// account with "Sign Out", or the invitation with "Sign In…" or the sign-in
// form. The two fields are the same every time and outlive the content.
void buildAccountCard(QWidget &window, const AccountCardState &state, QLineEdit &email, QLineEdit &password,
                      const AccountCardActions &actions);
