#pragma once

#include <QString>
#include <QtGlobal>

// What the import preparation needs to know about a path, read afresh each time.
struct SourceFileState {
    bool exists = false;
    bool isDirectory = false;
    bool isReadable = false;
    qint64 size = 0;

    // A file whose contents can be read now: readable, not a folder, not empty.
    bool isReady() const { return exists && isReadable && !isDirectory && size > 0; }

    bool operator==(const SourceFileState &) const = default;
};

// The file system's answer, without caching.
SourceFileState probeSourceFile(const QString &path);
