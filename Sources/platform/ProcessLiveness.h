#pragma once

#include <QtGlobal>

// Whether the process `pid` still runs. A detached process is no child of
// ours, and the program that adopts it may never reap it, so a zombie counts
// as ended.
bool processIsRunning(qint64 pid);
