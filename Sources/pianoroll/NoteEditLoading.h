#pragma once

#include "model/MIDINotePreview.h"

#include <QList>

// A note set as the roll shows it when it is loaded from outside (imports,
// restores, review clips): sorted by pitch, then start; of two overlapping
// same-pitch notes without bends the earlier one is cut at the later onset,
// or, when they start less than the minimum duration apart, the later one
// starts where the earlier ends; then every note shorter than the minimum
// duration is dropped. Statuses are kept.
QList<MIDINotePreview> loadedAnnotationNotes(QList<MIDINotePreview> notes);
