/*
 * Asks the kernel whether a pid exists, then reads its state from /proc to rule out dead
 * processes.
 */
#include "platform/ProcessLiveness.h"

#include <QFile>

#include <cerrno>
#include <csignal>

bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 only tests; EPERM means the process exists.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) S ...": the state follows the last parenthesis.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // A line too short to hold a state counts as running.
    return close < 0 || close + 2 >= line.size() || (line.at(close + 2) != 'Z' && line.at(close + 2) != 'X');
}
