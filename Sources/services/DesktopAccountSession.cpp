/*
 * Keeps the signed-in account and a status message, and runs sign-in, refresh and sign-out against
 * the client and the secret store. One task runs at a time: taskRunning_ turns further requests
 * away, and the shared Task lets signOut() cancel an answer still on its way. A sign-in stores the
 * token and then loads the account under the same task. Listeners hear of new state through
 * onChanged, and of a dropped account through onCleared.
 */
#include "services/DesktopAccountSession.h"

#include "services/DesktopAccountTexts.h"

#include <QPointer>

DesktopAccountSession::DesktopAccountSession(DesktopAccountClient *client, DesktopAccountKeychain keychain,
                                             QObject *parent)
    : QObject(parent), client_(client), keychain_(std::move(keychain))
{
}

std::shared_ptr<DesktopAccountSession::Task> DesktopAccountSession::startTask()
{
    task_ = std::make_shared<Task>();
    taskRunning_ = true;
    return task_;
}

void DesktopAccountSession::endTask(const std::shared_ptr<Task> &task)
{
    // Just the current task may clear the running flag; listeners are told in either case.
    if (task_ == task) {
        task_.reset();
        taskRunning_ = false;
    }
    changed();
}

void DesktopAccountSession::changed()
{
    if (onChanged)
        onChanged();
}

void DesktopAccountSession::refresh()
{
    if (taskRunning_)
        return;
    const std::optional<QString> token = keychain_.savedToken();
    if (!token)
        return;
    update(*token, startTask());
}

void DesktopAccountSession::update(const QString &token, const std::shared_ptr<Task> &task)
{
    // The client can outlive this session, so the callback checks that the session still exists
    // before touching it.
    QPointer<DesktopAccountSession> self(this);
    client_->load(token, [self, task](const std::variant<DesktopTestAccount, ScoreloomError> &result) {
        if (!self)
            return;
        // A cancelled task changes no state, but still reaches endTask() below, which lets new
        // requests in again.
        if (!task->cancelled) {
            if (const auto *account = std::get_if<DesktopTestAccount>(&result)) {
                self->account_ = *account;
                self->message_.reset();
            } else if (DesktopTestAccount::isFailure(std::get<ScoreloomError>(result),
                                                     DesktopTestAccount::unauthorized)) {
                // An expired session keeps the saved credentials for the next sign-in.
                self->keychain_.deleteItem(DesktopAccountKeychain::sessionAccount);
                // clear() also resets the message, so the expiry text has to be set after it.
                self->clear();
                self->message_ = DesktopAccountTexts::sessionExpired;
            } else {
                // The token and any loaded account stay, so a later refresh can succeed.
                self->message_ = DesktopAccountTexts::refreshFailed;
            }
        }
        self->endTask(task);
    });
}

void DesktopAccountSession::submitSignIn(const QString &email, const QString &password)
{
    if (taskRunning_)
        return;
    message_ = DesktopAccountTexts::signingIn;
    const std::shared_ptr<Task> task = startTask();
    changed();
    QPointer<DesktopAccountSession> self(this);
    client_->signIn(email, password, [self, task, email, password](const std::variant<QString, ScoreloomError> &result) {
        if (!self)
            return;
        // Checked before anything is stored, or signing out during a sign-in would leave a token
        // behind.
        if (task->cancelled)
            return self->endTask(task);
        const auto *token = std::get_if<QString>(&result);
        // An empty `stored` means either success or no token at all, which is why the next test
        // looks at the token as well.
        const std::optional<ScoreloomError> stored = token ? self->keychain_.storeToken(*token) : std::nullopt;
        if (!token || stored) {
            self->message_ = stored && DesktopAccountKeychain::isUnavailable(*stored) ? DesktopAccountTexts::noSecretService
                                                                                       : DesktopAccountTexts::signInFailed;
            return self->endTask(task);
        }
        // Failing to keep the credentials only means the form starts empty next time.
        self->keychain_.storeKeychainData(DesktopTestAccount::Credentials{email, password}.encoded(),
                                          DesktopAccountKeychain::credentialsAccount);
        // Goes on under the same task, so the session stays busy until the account is loaded and
        // signOut() can still cancel it.
        self->update(*token, task);
    });
}

void DesktopAccountSession::showMessage(const QString &message)
{
    message_ = message;
    changed();
}

void DesktopAccountSession::signOut()
{
    // The request itself isn't stopped; its answer is ignored. Until it arrives taskRunning_ stays
    // set, and refresh() and submitSignIn() do nothing.
    if (task_)
        task_->cancelled = true;
    keychain_.deleteItem(DesktopAccountKeychain::credentialsAccount);
    keychain_.deleteItem(DesktopAccountKeychain::sessionAccount);
    clear();
    changed();
}

void DesktopAccountSession::clear()
{
    // Both are reset before onCleared runs, so a listener sees the empty state. Calling changed()
    // is left to the callers, which may still set a message.
    account_.reset();
    message_.reset();
    if (onCleared)
        onCleared();
}
