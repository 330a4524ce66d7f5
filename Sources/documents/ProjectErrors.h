#pragma once

#include "model/ScoreloomError.h"

#include <QString>

// The errors of opening and saving a project, in domain "Scoreloom.Project".
namespace ProjectErrors {

inline constexpr int notAProject = 1;       // "This is not a Scoreloom transcription file."
inline constexpr int sourceNotFound = 2;    // "The source audio could not be found at " + path
inline constexpr int unreadable = 3;        // the file could not be read
inline constexpr int notJSON = 4;           // the file is not well-formed JSON
inline constexpr int pathOutsidePackage = 5; // a package member path leaves the package
inline constexpr int writeFailed = 6;       // a file of the project could not be written

ScoreloomError make(int code, const QString &message);
ScoreloomError notAProjectError();
ScoreloomError sourceNotFoundError(const QString &resolvedPath);
ScoreloomError unreadableError(const QString &path, const QString &reason);
ScoreloomError notJSONError(const QString &reason);
ScoreloomError pathOutsidePackageError(const QString &key, const QString &storedPath);
ScoreloomError writeFailedError(const QString &path, const QString &reason);

} // namespace ProjectErrors
