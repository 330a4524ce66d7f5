#pragma once

#include "model/BeatMapState.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"

#include <QList>

// The edits a processed trim carries onto the trimmed audio, whose time 0 is
// the old trim start: the beat map, the notes and the pedal events.
struct TrimmedEdits {
    BeatMapState rhythm;
    QList<MIDINotePreview> notes;
    QList<PedalEvent> pedalEvents;

    bool operator==(const TrimmedEdits &) const = default;

    // The edits of [start, end] moved onto the trimmed audio. Beats within
    // the range (both ends included) are kept, and bars start where they did;
    // the trim markers cover the whole new length. Notes overlapping the range
    // are cut to it with their bend curves re-cut and keep their ids; a note
    // left without length is dropped. Pedal events within the range are kept,
    // after the pedal state in force at `start`.
    static TrimmedEdits across(const BeatMapState &beatMap, const QList<MIDINotePreview> &notes,
                               const QList<PedalEvent> &pedalEvents, double start, double end);
};
