#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A script of a developer checkout and the checkout's own interpreter.
struct LocalPythonScript {
    QString python; // <root>/.venv/bin/python
    QString script; // <root>/scripts/<name>
    QString root;   // the working directory of the script

    bool operator==(const LocalPythonScript &) const = default;
};

// The nearest checkout above one of `startDirectories` whose "scripts" folder
// holds `name`. The working directory is never a start folder: a folder the
// program happens to be started from could hold a planted checkout.
std::optional<LocalPythonScript> localPythonScript(const QString &name, const QStringList &startDirectories);

// The application's start folders: the install prefix, the executable's
// folder and the source tree it was built from.
QStringList localScriptStartDirectories();
