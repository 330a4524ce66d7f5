/*
 * Probes the lock by trying to take it, without waiting, on a descriptor of its own; any refusal
 * counts as held.
 */
#include "platform/AdvisoryFileLock.h"

#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool advisoryLockIsHeld(const QString &path)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    ::close(descriptor); // also drops the lock taken for the test
    return held;
}
