#pragma once

#include "pianoroll/NoteEditResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

// The roll's commands on the selected notes: velocities, note-on and note-off
// times, durations, block moves and deletion. Each is a pure function of the
// notes, the selected ids and its own inputs; see NoteEditResult for what
// comes back. Every note a command touches gets the status "edited", and the
// other notes are handed back exactly as they came, in the same order.
// `audioDuration` is the analysed duration in seconds; absent without an
// analysis, which refuses the commands that need it.

// Each selected velocity moved by `step`, kept within 1...127.
// "Adjust Note Velocity".
NoteEditResult adjustSelectedVelocities(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        int step);

// `velocity`, kept within 1...127, on every selected note. "Set Selected Note Velocity".
NoteEditResult setSelectedVelocity(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   int velocity);

// Selected note-on times moved by `delta`, never before the end of an earlier
// note of the same pitch (nor 0), and never closer than the minimum duration
// to the note's own end. "Adjust Note On"; reports the new anchor time.
NoteEditResult adjustSelectedNoteStarts(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        double delta);

// Selected note-off times moved by `delta`, never past the next same-pitch
// start or the end of the audio, and never closer than the minimum duration
// to the note's start. "Adjust Note Off".
NoteEditResult adjustSelectedNoteEnds(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                      double delta, std::optional<double> audioDuration);

// Every selected note made `duration` long (at least the minimum duration),
// stopping before the next same-pitch start and at the end of the audio, but
// never shorter than the minimum duration. "Set Selected Note Duration".
NoteEditResult setSelectedDuration(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double duration, std::optional<double> audioDuration);

// The state of the roll that decides whether it may edit at all.
struct RollEditingState {
    bool annotationMode = false;
    bool interactionEnabled = true;
    std::optional<double> audioDuration;
};

struct NoteMove {
    double timeDelta = 0; // seconds
    int pitchDelta = 0;   // semitones
    QString actionName;   // the caller's name for the undo step
};

// The selection moved as a block in time and pitch. The time shift is limited
// so that the block stays inside the audio; a block that already reaches
// outside it is never pushed further out. Refused when a pitch would leave
// 0...127. Reports the new anchor time.
NoteEditResult moveSelectedAnnotations(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                       const NoteMove &move, const RollEditingState &roll);

// The selected notes removed and the selection emptied; refused when no note
// carries a selected id. "Delete Note Annotation".
NoteEditResult deleteSelectedAnnotation(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                        const RollEditingState &roll);
