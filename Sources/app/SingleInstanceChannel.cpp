/*
 * Hands file paths from a newly started process to the one already running, over a local socket.
 * The sender writes one UTF-8 path per line and disconnects, and that disconnect marks the end of
 * the message. The receiver collects the bytes of each connection and filters them through
 * acceptedPaths() before its callback runs. Try forwardToRunningInstance() before listen(),
 * because listen() takes over a name that is in use.
 */
#include "app/SingleInstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QStringDecoder>
#include <unistd.h>

SingleInstanceChannel::SingleInstanceChannel(QString serverName, QObject *parent)
    : QObject(parent), serverName_(std::move(serverName))
{
}

QString SingleInstanceChannel::defaultServerName()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(QStringLiteral("scoreloom-instance"));
    // Without a per-user runtime directory, the user id keeps the names of different users apart.
    return QStringLiteral("scoreloom-instance-%1").arg(getuid());
}

bool SingleInstanceChannel::forwardToRunningInstance(const QStringList &paths, int timeoutMilliseconds)
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMilliseconds))
        return false;
    QByteArray message;
    for (const QString &path : paths)
        message += path.toUtf8() + '\n';
    socket.write(message);
    // write() may only queue the data, so this waits until it has left. The timeout applies to
    // each wait, not to the whole transfer.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(timeoutMilliseconds))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMilliseconds);
    return true;
}

bool SingleInstanceChannel::listen(std::function<void(const QStringList &)> received)
{
    received_ = std::move(received);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstanceChannel::acceptConnection);
    if (server_->listen(serverName_))
        return true;
    // A socket file left by an instance that crashed: nobody answers on it.
    if (server_->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(serverName_);
        return server_->listen(serverName_);
    }
    return false;
}

void SingleInstanceChannel::acceptConnection()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > maximumMessageBytes)
                socket->abort();
        });
        // Also reached after the abort() above, where the size test drops the message. A
        // connection that sent nothing still runs the callback, with an empty list.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            socket->deleteLater();
            if (buffer->size() <= maximumMessageBytes && received_)
                received_(acceptedPaths(*buffer));
        });
    }
}

QStringList SingleInstanceChannel::acceptedPaths(const QByteArray &message)
{
    QStringList paths;
    if (message.size() > maximumMessageBytes)
        return paths;
    for (const QByteArray &line : message.split('\n')) {
        if (paths.size() == maximumPaths)
            break;
        // The newline after the last path leaves an empty piece when split.
        if (line.isEmpty() || line.contains('\0'))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString path = decoder(line);
        // A relative path is dropped, since the sender's working directory is not part of the
        // message.
        if (decoder.hasError() || !path.startsWith(QLatin1Char('/')))
            continue;
        paths.append(QDir::cleanPath(path));
    }
    return paths;
}
