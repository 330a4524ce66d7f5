/*
 * Fills in the folders for local training and derives the worker's log and lock paths from the
 * library root, so that every user of a setup gets the same paths.
 */
#include "training/LocalTrainingSetup.h"

#include "training/LocalPythonScript.h"
#include "training/TrainingLibraryLocation.h"

#include <QDir>

LocalTrainingSetup LocalTrainingSetup::forThisApplication()
{
    // The monitor port and its answer timeout keep the defaults given in the struct.
    LocalTrainingSetup setup;
    setup.scriptStartDirectories = localScriptStartDirectories();
    setup.libraryRoot = trainingLibraryRootPath();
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
