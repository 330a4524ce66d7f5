/*
 * Decides which engine to launch and prepares its working directory, interpreter path and
 * environment. locateEngineRuntime() takes the first source that applies, and both kinds of
 * runtime start from offlineEngineEnvironment() before adding their own Python variables.
 */
#include "services/EngineRuntime.h"

#include "services/CheckoutSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// A variable not listed here reaches the engine unchanged, so a new model override must be added
// to this list to be removed.
const char *const modelOverrideVariables[] = {
    "SCORELOOM_BEAT_MODEL",  "SCORELOOM_PIANO_MODEL",  "SCORELOOM_PIANO_MODEL_132",
    "SCORELOOM_DRUM_MODEL",  "SCORELOOM_GUITAR_MODEL", "SCORELOOM_VOCAL_RHYTHM_MODEL",
};

const QString entryScript = QStringLiteral("transcriber/engine_service.py");

// Both tests are needed, since a directory can carry the execute permission too.
bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString joined(const QString &directory, const QString &relative)
{
    return QDir(directory).filePath(relative);
}

// Checks nothing on disk, so a root without an interpreter shows up only when the process is
// launched.
EngineRuntime checkoutRuntime(const QString &root, const QProcessEnvironment &environment)
{
    QProcessEnvironment engineEnvironment = offlineEngineEnvironment(environment);
    engineEnvironment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    return {root, joined(root, checkoutInterpreter), engineEnvironment};
}

std::optional<EngineRuntime> installedRuntime(const EngineRuntimeSearch &search)
{
    if (search.resourcesDirectory.isEmpty() || !QFileInfo(search.resourcesDirectory).isDir())
        return std::nullopt;
    // The architecture folder wins as soon as it exists. If it is incomplete, "Engine" is not
    // tried and no installed runtime is reported.
    const QString architectureEngine = joined(search.resourcesDirectory, QStringLiteral("Engine-x86_64"));
    const QString engine = QFileInfo::exists(architectureEngine)
        ? architectureEngine
        : joined(search.resourcesDirectory, QStringLiteral("Engine"));
    const QString python = joined(engine, QStringLiteral("python/bin/python3.11"));
    if (!isExecutableFile(python) || !QFileInfo::exists(joined(engine, entryScript)))
        return std::nullopt;

    QProcessEnvironment environment = offlineEngineEnvironment(search.environment);
    // Makes the interpreter take its standard library from the engine's own python directory.
    environment.insert(QStringLiteral("PYTHONHOME"), joined(engine, QStringLiteral("python")));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    // Numba stores compiled code here, which keeps those files out of the engine directory.
    environment.insert(QStringLiteral("NUMBA_CACHE_DIR"),
                       joined(search.temporaryDirectory, QStringLiteral("Scoreloom-numba")));
    // Replaces any inherited value. The engine directory comes first, so its modules are found
    // before those in site-packages.
    environment.insert(QStringLiteral("PYTHONPATH"),
                       engine + QLatin1Char(':') + joined(engine, QStringLiteral("site-packages")));
    return EngineRuntime{engine, python, environment};
}

} // namespace

EngineRuntimeSearch EngineRuntimeSearch::forThisApplication()
{
    // For an executable in /opt/app/bin the bundle becomes /opt/app and the resources directory
    // /opt/app/share/scoreloom.
    const QString executableDirectory = QCoreApplication::applicationDirPath();
    const QString bundle = QDir::cleanPath(executableDirectory + QStringLiteral("/.."));
    // The working directory is no candidate: anyone can plant a checkout layout
    // in a folder the program happens to be started from.
    return {
        QProcessEnvironment::systemEnvironment(),
        joined(bundle, QStringLiteral("share/scoreloom")),
        {bundle, executableDirectory, QStringLiteral(SCORELOOM_SOURCE_ROOT)},
        QDir::tempPath(),
    };
}

QProcessEnvironment offlineEngineEnvironment(const QProcessEnvironment &environment)
{
    QProcessEnvironment offline = environment;
    for (const char *name : modelOverrideVariables)
        offline.remove(QString::fromLatin1(name));
    return offline;
}

std::variant<EngineRuntime, EngineClientError> locateEngineRuntime(const EngineRuntimeSearch &search)
{
    const QString overrideVariable = QStringLiteral("SCORELOOM_PROJECT_ROOT");
    // An empty value would name the working directory, which is no safe place to run from.
    const QString overrideRoot = search.environment.value(overrideVariable);
    // A non-empty override ends the search even if its directory is wrong; the later rules are not
    // a fallback for it.
    if (!overrideRoot.isEmpty())
        return checkoutRuntime(overrideRoot, search.environment);
    if (auto installed = installedRuntime(search))
        return *installed;
    if (auto root = findCheckoutRoot(search.checkoutStartDirectories, entryScript))
        return checkoutRuntime(*root, search.environment);
    return EngineClientError::projectNotFound();
}
