#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QTemporaryFile>
#include <unistd.h>

// Sends the process's standard error to a temporary file while it lives, and
// gives the lines written so far that begin with a prefix.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        file_.open();
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }

    ~StandardErrorCapture()
    {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }

    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QList<QByteArray> lines(const QByteArray &prefix = "SCORELOOM_SYNC") const
    {
        QFile reader(file_.fileName());
        if (!reader.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> found;
        for (const QByteArray &line : reader.readAll().split('\n')) {
            if (line.startsWith(prefix))
                found.append(line);
        }
        return found;
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
};
