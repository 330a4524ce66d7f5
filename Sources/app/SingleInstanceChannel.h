#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>

class QLocalServer;

// Lets a second launch hand its files to the instance already running for
// the same user. The first instance listens on a local socket named per user;
// a later one connects, sends its file paths (one UTF-8 line each) and exits.
// What arrives is checked: only absolute local paths pass.
class SingleInstanceChannel : public QObject {
    Q_OBJECT

public:
    explicit SingleInstanceChannel(QString serverName = defaultServerName(), QObject *parent = nullptr);

    // The socket name for this user: in the runtime folder when there is one,
    // else one named after the user id.
    static QString defaultServerName();

    // Sends `paths` to a running instance; false when none answers.
    bool forwardToRunningInstance(const QStringList &paths, int timeoutMilliseconds = 2000);

    // Starts listening; `received` gets the checked paths of each later launch.
    bool listen(std::function<void(const QStringList &paths)> received);

    // The absolute local paths of a received message, in order; at most
    // `maximumPaths` of them, the rest of the message ignored.
    static QStringList acceptedPaths(const QByteArray &message);

    static constexpr qsizetype maximumMessageBytes = 256 * 1024;
    static constexpr qsizetype maximumPaths = 64;

private:
    void acceptConnection();

    QString serverName_;
    QLocalServer *server_ = nullptr;
    std::function<void(const QStringList &)> received_;
};
