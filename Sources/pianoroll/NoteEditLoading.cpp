/*
 * Sorts same-pitch notes next to each other, then settles overlaps in one pass by comparing each
 * note with the last one kept.
 */
#include "pianoroll/NoteEditLoading.h"

#include "pianoroll/NoteEditOrdering.h"
#include "pianoroll/NoteEditSupport.h"

#include <algorithm>

QList<MIDINotePreview> loadedAnnotationNotes(QList<MIDINotePreview> notes)
{
    using noteEditSupport::minimumDuration;
    std::stable_sort(notes.begin(), notes.end(), noteEditOrdering::precedesInLoadOrder);
    QList<MIDINotePreview> kept;
    kept.reserve(notes.size());
    for (MIDINotePreview &note : notes) {
        if (!kept.isEmpty()) {
            MIDINotePreview &previous = kept.last();
            if (previous.pitch == note.pitch && previous.pitchBends.isEmpty() && note.pitchBends.isEmpty()
                && previous.end > note.start) {
                // The cut leaves the earlier note at least the minimum duration. A later onset
                // moved instead may pass its own end, and the length test below then drops that
                // note.
                if (note.start - previous.start >= minimumDuration)
                    previous.end = note.start;
                else
                    note.start = previous.end;
            }
        }
        if (note.end - note.start >= minimumDuration)
            kept.append(std::move(note));
    }
    return kept;
}
