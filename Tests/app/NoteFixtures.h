#pragma once

#include "model/MIDINotePreview.h"

#include <QList>

inline MIDINotePreview note(const char *id, double start, double end, int pitch, int velocity = 80)
{
    MIDINotePreview made;
    made.id = QString::fromLatin1(id);
    made.start = start;
    made.end = end;
    made.pitch = pitch;
    made.velocity = velocity;
    return made;
}

// Three notes over a 10 s analysis with beats every 0.5 s: A and B overlap
// on pitch 60, C lies alone on 64.
inline QList<MIDINotePreview> threeNotes()
{
    return {note("A", 1.0, 2.0, 60, 90), note("B", 1.5, 2.5, 60, 70), note("C", 3.1, 3.6, 64, 60)};
}
