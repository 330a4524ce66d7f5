#pragma once

#include <QString>

// Whether another process holds an exclusive flock(2) on the file at `path`.
// A missing file is not held; the file is never created.
bool advisoryLockIsHeld(const QString &path);
