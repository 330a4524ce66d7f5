#pragma once

#include "services/EngineClientError.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <variant>

// Where and how the transcription engine runs: its working directory, the
// interpreter that is executed, and the engine's whole environment.
struct EngineRuntime {
    QString root;
    QString python;
    QProcessEnvironment environment;

    bool operator==(const EngineRuntime &) const = default;
};

// What the runtime search looks at. `forThisApplication()` reads the running
// program; tests build their own.
//
// The installed layout mirrors an application bundle: the executable lives in
// <prefix>/bin and the bundle's resources in <prefix>/share/scoreloom, so the
// bundle itself is <prefix>.
struct EngineRuntimeSearch {
    QProcessEnvironment environment;
    QString resourcesDirectory;       // empty when the program has none
    QStringList checkoutStartDirectories; // tried in order, each with its nine nearest ancestors
    QString temporaryDirectory;

    static EngineRuntimeSearch forThisApplication();
};

// The application's environment without the variables that would make the
// engine load other models.
QProcessEnvironment offlineEngineEnvironment(const QProcessEnvironment &environment);

// The first matching rule: the SCORELOOM_PROJECT_ROOT override, the installed
// engine in the resources, then a developer checkout.
std::variant<EngineRuntime, EngineClientError> locateEngineRuntime(const EngineRuntimeSearch &search);
