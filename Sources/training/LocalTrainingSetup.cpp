#include "training/LocalTrainingSetup.h"

#include "training/LocalPythonScript.h"

#include <QDir>
#include <QStandardPaths>

LocalTrainingSetup LocalTrainingSetup::forThisApplication()
{
    LocalTrainingSetup setup;
    setup.scriptStartDirectories = localScriptStartDirectories();
    setup.libraryRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Scoreloom/Training Library");
    return setup;
}

QString trainingWorkerLogPath(const LocalTrainingSetup &setup)
{
    return QDir(setup.libraryRoot).filePath(QStringLiteral("local-training-worker.log"));
}

QString trainingWorkerLockPath(const LocalTrainingSetup &setup)
{
    return QDir(setup.libraryRoot).filePath(QStringLiteral(".local-training-worker.lock"));
}
