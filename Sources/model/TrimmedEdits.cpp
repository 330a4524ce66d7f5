/*
 * Cuts the beat map, notes and pedal events to a time range and shifts their times so that the
 * range's start becomes 0.
 */
#include "model/TrimmedEdits.h"

#include "model/MIDIExportRange.h"

TrimmedEdits TrimmedEdits::across(const BeatMapState &beatMap, const QList<MIDINotePreview> &notes,
                                  const QList<PedalEvent> &pedalEvents, double start, double end)
{
    TrimmedEdits carried;
    carried.rhythm.trimStart = 0;
    carried.rhythm.trimEnd = end - start;
    carried.rhythm.meterNumerator = beatMap.meterNumerator;
    carried.rhythm.meterDenominator = beatMap.meterDenominator;
    for (qsizetype index = 0; index < beatMap.beats.size(); ++index) {
        const double beat = beatMap.beats[index];
        if (beat < start || beat > end)
            continue;
        // Bar starts are indices into the beats, so they are renumbered for the kept list; the
        // size is read before the append. With beats 1, 2, 3, start 2 and a bar at index 1, the
        // bar moves to index 0.
        if (beatMap.barStarts.contains(static_cast<int>(index)))
            carried.rhythm.barStarts.insert(static_cast<int>(carried.rhythm.beats.size()));
        carried.rhythm.beats.append(beat - start);
    }

    for (const MIDINotePreview &note : notes) {
        if (note.end <= start || note.start >= end)
            continue;
        const MIDINotePreview cut = note.cropped(start, end, start);
        if (cut.end > cut.start)
            carried.notes.append(cut);
    }

    carried.pedalEvents = MIDIExportRange::pedalEvents(pedalEventsInTimeOrder(pedalEvents), start, end);
    return carried;
}
