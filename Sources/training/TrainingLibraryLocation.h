#pragma once

#include "model/ScoreloomError.h"

#include <QString>
#include <variant>

// The one place that says where the training library lives: the folder
// "Scoreloom/Training Library" in the user's data folder ($XDG_DATA_HOME,
// by default ~/.local/share). The training worker and monitor scripts read
// the same folder.
QString trainingLibraryRootPath();

// The library folder, created with every missing folder above it; an
// existing folder is no error. The error says why it could not be made.
std::variant<QString, ScoreloomError> ensureTrainingLibraryRoot();

// The domain of the training library's errors.
inline constexpr const char *trainingErrorDomain = "Scoreloom.Training";
