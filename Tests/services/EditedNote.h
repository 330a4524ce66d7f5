#pragma once

#include "model/MIDINotePreview.h"

// A note as the roll holds it after an edit.
inline MIDINotePreview editedNote(const char *id, double start, double end, int pitch)
{
    MIDINotePreview made;
    made.id = QString::fromLatin1(id);
    made.start = start;
    made.end = end;
    made.pitch = pitch;
    made.velocity = 77;
    made.annotationStatus = QStringLiteral("edited");
    return made;
}
