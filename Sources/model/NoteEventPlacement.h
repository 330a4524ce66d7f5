#pragma once

#include "model/MIDIExpression.h"

#include <QList>
#include <functional>
#include <vector>

// Puts the converted messages of the notes on the ticks of a file, so that a
// reader pairs note ons and note offs as they were meant and no channel stays
// bent:
//  - every written note ends at least one tick after it starts;
//  - a note sounding when another of its channel and pitch starts ends there,
//    where a reader pairing note offs first in, first out would cut the later
//    one instead; a note left with no tick of its own is not written at all;
//  - a bend that rounds to its note's note-off tick or later goes just before
//    that note off, and a bend reset never comes before its note off, so that
//    the reset is its voice's last message.
namespace NoteEventPlacement {

struct Placement {
    qint64 tick = 0;
    int priority = 0; // the conversion's own order at one tick
    bool written = true;
};

// One placement for each of `events`, in their order. `noteCount` is the
// number of notes the events' note indices refer to.
std::vector<Placement> place(const QList<MIDIExpression::NoteEvent> &events, qsizetype noteCount,
                             const std::function<qint64(double)> &tickOf);

} // namespace NoteEventPlacement
