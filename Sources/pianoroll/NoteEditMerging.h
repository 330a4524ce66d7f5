#pragma once

#include "pianoroll/NoteEditResult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// The commands that cut, merge or split selected notes. Pure functions of the
// notes and the selected ids, like those of NoteEditCommands.h; `count` in the
// result is the number the command reports.

// Every selected note cut at the next later onset among the selected notes,
// of any pitch; of same-pitch notes with one onset only the first in adjacency
// order stays, the others are removed and leave the selection. `count`: notes
// cut plus notes removed. "Remove Note Overlaps".
NoteEditResult removeSelectedNoteOverlaps(const QList<MIDINotePreview> &notes, const QSet<QString> &selection);

// The selected notes of each pitch merged into the first of them in merge
// order, which spans them all and carries their bend curves; the absorbed
// notes are removed and leave the selection. `count`: notes absorbed.
// "Unify Notes by Pitch"; reports the new anchor time.
NoteEditResult unifySelectedNotesByPitch(const QList<MIDINotePreview> &notes, const QSet<QString> &selection);

// Every selected note that reaches at least the minimum duration on both sides
// of `time` split there: the left part keeps the note's place and id, the right
// part gets an id from `newID` and is appended. Only the right parts are
// selected afterwards. `count`: notes split. "Split at Playhead".
NoteEditResult divideSelectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double time, const std::function<QString()> &newID);
NoteEditResult divideSelectedNotes(const QList<MIDINotePreview> &notes, const QSet<QString> &selection,
                                   double time);
