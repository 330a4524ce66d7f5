#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Writes `bytes` to `path` through QSaveFile: the file is replaced whole or
// not at all. `simulateFailure` discards the written data instead of
// committing it, as a failed disk would. Returns the reason of a failure.
std::optional<QString> writeFileAtomically(const QString &path, const QByteArray &bytes, bool simulateFailure = false);
