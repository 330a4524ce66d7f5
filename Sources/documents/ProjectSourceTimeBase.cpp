/*
 * Adds the offset in a copy of the project: at 3.5, a note from 1 to 2 moves to 4.5 to 5.5. Bar
 * starts are beat indices and need no shift.
 */
#include "documents/ProjectSourceTimeBase.h"

TranscriptionProject ProjectSourceTimeBase::onSourceAxis(TranscriptionProject project, double offset)
{
    if (offset == 0)
        return project;
    for (MIDINotePreview &note : project.notes) {
        note.start += offset;
        note.end += offset;
    }
    for (PedalEvent &event : project.pedalEvents)
        event.time += offset;
    if (project.rhythm) {
        for (double &beat : project.rhythm->beats)
            beat += offset;
        project.rhythm->trimStart += offset;
        // An absent end stays absent, so the analysed duration still takes its place on opening.
        if (project.rhythm->trimEnd)
            *project.rhythm->trimEnd += offset;
    }
    return project;
}
