#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Writes `bytes` to `path` through QSaveFile: the file is replaced whole or
// not at all. `simulateFailure` discards the written data instead of
// committing it, as a failed disk would. Returns the reason of a failure.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool simulateFailure = false);

// Copies the bytes of `from` to `to` through QSaveFile, in chunks: `to` is
// written whole or not at all. The failure says which side failed and why.
struct FileCopyFailure {
    enum class Side { read, write };
    Side side = Side::read;
    QString reason;
};
std::optional<FileCopyFailure> copyFileAtomically(const QString &from, const QString &to);
