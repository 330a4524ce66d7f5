#pragma once

#include "documents/ProjectModel.h"

#include <QByteArray>

namespace ProjectJSONWriter {

enum class Keys {
    all,          // the 21 keys of a saved project
    emptyPackage, // the 18 of a new, empty package: no generated transcription
};

// The project object as UTF-8 JSON: keys sorted at every level, indented by
// two spaces, absent values and numbers that are not finite as null. Every
// double is written in its shortest form that reads back to the same value.
QByteArray serialize(const TranscriptionProject &project, Keys keys = Keys::all);

} // namespace ProjectJSONWriter
