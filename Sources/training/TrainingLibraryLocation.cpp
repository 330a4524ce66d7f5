/*
 * Works out the library folder below the user's data location and creates it on demand. An empty
 * path means that no such location was found, which ensureTrainingLibraryRoot() turns into an
 * error.
 */
#include "training/TrainingLibraryLocation.h"

#include <QDir>
#include <QStandardPaths>

QString trainingLibraryRootPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/Scoreloom/Training Library");
}

std::variant<QString, ScoreloomError> ensureTrainingLibraryRoot()
{
    const QString root = trainingLibraryRootPath();
    if (root.isEmpty())
        return ScoreloomError{QString::fromLatin1(trainingErrorDomain), 1,
                              QStringLiteral("The user's data folder could not be found.")};
    // mkpath() also succeeds when the folder already exists, so repeated calls do no harm.
    if (!QDir().mkpath(root))
        return ScoreloomError{QString::fromLatin1(trainingErrorDomain), 2,
                              QStringLiteral("The folder “%1” could not be created.").arg(root)};
    return root;
}
