#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Where local training looks for its scripts and library, and the monitor's port.
struct LocalTrainingSetup {
    QStringList scriptStartDirectories;
    QString libraryRoot;
    quint16 monitorPort = 8765;
    int monitorAnswerTimeoutMilliseconds = 5000;

    bool operator==(const LocalTrainingSetup &) const = default;

    // The application's start folders and "Scoreloom/Training Library" in the
    // user's data folder.
    static LocalTrainingSetup forThisApplication();
};

// The worker's log, appended to by every run, at the library root.
QString trainingWorkerLogPath(const LocalTrainingSetup &setup);
// The lock file a running worker holds, at the library root.
QString trainingWorkerLockPath(const LocalTrainingSetup &setup);
