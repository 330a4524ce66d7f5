#pragma once

#include <QString>
#include <functional>

class QWidget;

// A save panel asks before replacing only the name it returned. When the
// application then adjusts the name (an extension added or changed), this
// asks about the adjusted file: true when `path` is the chosen name, names no
// existing file, or may be replaced. `confirm`, when set, answers instead of
// the dialog titled `title`.
bool mayWriteAdjustedPath(QWidget *parent, const QString &title, const QString &chosen, const QString &path,
                          const std::function<bool(const QString &path)> &confirm);
