#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The nearest developer checkout above one of `startDirectories` (tried in
// order, each with its nine nearest ancestors): a folder whose
// ".venv/bin/python" is an executable file and which holds `requiredEntry`
// (a path relative to it, file or folder).
std::optional<QString> findCheckoutRoot(const QStringList &startDirectories, const QString &requiredEntry);

// The checkout's interpreter, relative to its root.
inline const QString checkoutInterpreter = QStringLiteral(".venv/bin/python");
