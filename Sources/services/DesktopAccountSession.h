#pragma once

#include "services/DesktopAccountClient.h"
#include "services/DesktopAccountKeychain.h"
#include "services/DesktopTestAccount.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

// The signed-in account kept in memory, and the one account task (a sign-in
// or a refresh) that may run at a time. `onChanged` is called after every
// change a task makes, and when a task ends.
class DesktopAccountSession : public QObject {
    Q_OBJECT

public:
    DesktopAccountSession(DesktopAccountClient *client, DesktopAccountKeychain keychain, QObject *parent = nullptr);

    const std::optional<DesktopTestAccount> &account() const { return account_; }
    const std::optional<QString> &message() const { return message_; }
    bool isTaskRunning() const { return taskRunning_; }
    const DesktopAccountKeychain &keychain() const { return keychain_; }
    DesktopAccountClient &client() const { return *client_; }

    std::function<void()> onChanged;
    // Called when the account is forgotten: on signing out and when the session expired.
    std::function<void()> onCleared;

    // Loads the account of the saved session, unless a task runs or none is saved.
    void refresh();
    // Signs in with the email (already trimmed) and password, unless a task
    // runs; saves the session and the credentials, then loads the account.
    void submitSignIn(const QString &email, const QString &password);
    // The message for an incomplete form.
    void showMessage(const QString &message);
    // Stops the running task silently and forgets the account, its session
    // and the saved credentials.
    void signOut();

private:
    struct Task {
        bool cancelled = false;
    };

    std::shared_ptr<Task> startTask();
    void endTask(const std::shared_ptr<Task> &task);
    void update(const QString &token, const std::shared_ptr<Task> &task);
    void clear();
    void changed();

    DesktopAccountClient *client_;
    DesktopAccountKeychain keychain_;
    std::optional<DesktopTestAccount> account_;
    std::optional<QString> message_;
    std::shared_ptr<Task> task_;
    bool taskRunning_ = false;
};
