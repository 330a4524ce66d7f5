#pragma once

#include "model/ScoreloomError.h"

#include <QString>
#include <optional>

class SCORELOOMAppDelegate;

// How a running engine job shows itself: the status line, the activity row's
// progress bar and Cancel button, and the waveform view's analysing overlay.
// Percentages are the engine's own 0...100 values, shown as they are.
namespace JobActivity {

void started(SCORELOOMAppDelegate &controller, double percent, const QString &text);
void progressed(SCORELOOMAppDelegate &controller, double percent, const QString &message);
void ended(SCORELOOMAppDelegate &controller);

// Why the file a job was asked to write cannot be taken up: the job's error,
// `noFileText` when its result named no file, `elsewhereText` when it named
// another file than `requested` (which the application would later treat as
// its own, and delete). None when the requested file was written.
std::optional<QString> outputRefusal(const std::optional<ScoreloomError> &error,
                                     const std::optional<QString> &delivered, const QString &requested,
                                     const QString &noFileText, const QString &elsewhereText);

} // namespace JobActivity
