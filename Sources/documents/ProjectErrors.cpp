/*
 * Builds the ScoreloomError values for opening and saving a project. Each named builder pairs one
 * code from the header with its message and goes through make, which sets the shared domain, so
 * the domain string is written in one place.
 */
#include "documents/ProjectErrors.h"

namespace ProjectErrors {

ScoreloomError make(int code, const QString &message)
{
    return {QStringLiteral("Scoreloom.Project"), code, message};
}

ScoreloomError notAProjectError()
{
    return make(notAProject, QStringLiteral("This is not a Scoreloom transcription file."));
}

ScoreloomError sourceNotFoundError(const QString &resolvedPath)
{
    return make(sourceNotFound, QStringLiteral("The source audio could not be found at ") + resolvedPath);
}

ScoreloomError unreadableError(const QString &path, const QString &reason)
{
    // The two-argument arg fills both places in one pass, so a path that itself contains "%2" is
    // left as it is.
    return make(unreadable, QStringLiteral("Could not read %1: %2").arg(path, reason));
}

ScoreloomError notJSONError(const QString &reason)
{
    return make(notJSON, QStringLiteral("The project file is damaged: %1").arg(reason));
}

ScoreloomError pathOutsidePackageError(const QString &key, const QString &storedPath)
{
    return make(pathOutsidePackage,
                QStringLiteral("The project's \"%1\" points outside its package: %2").arg(key, storedPath));
}

ScoreloomError writeFailedError(const QString &path, const QString &reason)
{
    return make(writeFailed, QStringLiteral("Could not write %1: %2").arg(path, reason));
}

} // namespace ProjectErrors
