#pragma once

#include <QString>

// An error raised by a platform layer (device, plug-in, decoder). Callers above
// pass it on unchanged as their own error record.
struct PlatformError {
    QString domain;
    int code = 0;
    QString message;

    bool operator==(const PlatformError &) const = default;
};
