/*
 * Turns a MIDI file's tempo track into sorted tempo and meter lists and lays a beat grid in
 * seconds over the result. Order matters: the raw lists from readTempoTrack are deduplicated
 * first, which also sorts them, then withDefaultMeter covers beat 0, and makeBeatGrid walks the
 * meter list segment by segment. Positions stay in quarter notes until the tempo map converts them
 * to seconds.
 */
#include "model/ImportedMIDIMap.h"

#include "model/NearEqualDeduplication.h"

#include <algorithm>
#include <cmath>

namespace ImportedMIDIMap {
namespace {

constexpr double tolerance = 1e-6;
constexpr quint8 metaTimeSignature = 0x58;
constexpr int largestDenominatorPower = 15;

template <typename Event>
double beatOf(const Event &event)
{
    return event.beat;
}

} // namespace

TempoTrackMaps readTempoTrack(const MIDISequence &sequence, double &maximumBeat)
{
    TempoTrackMaps maps;
    for (const MIDITempoTrackEvent &event : sequence.tempoTrack) {
        maximumBeat = std::max(maximumBeat, event.beat);
        const double time = sequence.tempoMap.secondsForBeats(event.beat);
        if (event.kind == MIDITempoTrackEvent::Kind::tempo) {
            if (std::isfinite(event.bpm) && event.bpm > 0)
                maps.tempoEvents.append({event.beat, time, event.bpm});
        } else if (event.metaType == metaTimeSignature && event.data.size() >= 4) {
            const int numerator = quint8(event.data[0]);
            // The second byte is a power of two, so 3 gives a denominator of 8. Capping it at 15
            // keeps the shift within an int; a numerator of 0 becomes 1 below so that no bar has
            // zero length.
            const int power = std::min(int(quint8(event.data[1])), largestDenominatorPower);
            maps.meterEvents.append({event.beat, time, numerator == 0 ? 1 : numerator, 1 << power});
        }
    }
    return maps;
}

QList<ImportedMIDITempoEvent> deduplicateTempo(QList<ImportedMIDITempoEvent> events)
{
    // The comparison always answers false, so a tempo that repeats the bpm before it at a later
    // beat stays in the list.
    return deduplicateNearEqual(std::move(events), beatOf<ImportedMIDITempoEvent>,
                                [](const ImportedMIDITempoEvent &, const ImportedMIDITempoEvent &) { return false; });
}

QList<ImportedMIDIMeterEvent> deduplicateMeter(QList<ImportedMIDIMeterEvent> events)
{
    return deduplicateNearEqual(std::move(events), beatOf<ImportedMIDIMeterEvent>,
                                [](const ImportedMIDIMeterEvent &kept, const ImportedMIDIMeterEvent &event) {
                                    return kept.numerator == event.numerator
                                           && kept.denominator == event.denominator;
                                });
}

QList<ImportedMIDIMeterEvent> withDefaultMeter(QList<ImportedMIDIMeterEvent> events)
{
    // Only the first event is examined, so the list must already be sorted.
    if (events.isEmpty() || events.first().beat > tolerance)
        events.prepend({0, 0, 4, 4});
    return events;
}

std::optional<ImportedMIDIBeatGrid> makeBeatGrid(const MIDITempoMap &tempoMap,
                                                  const QList<ImportedMIDIMeterEvent> &meterEvents,
                                                  double throughBeat)
{
    ImportedMIDIBeatGrid grid;
    if (meterEvents.isEmpty())
        return grid;
    const double endBeat = std::max(throughBeat, meterEvents.last().beat);
    qsizetype positions = 0;
    for (qsizetype k = 0; k < meterEvents.size(); ++k) {
        const ImportedMIDIMeterEvent &meter = meterEvents[k];
        const bool isLast = k == meterEvents.size() - 1;
        const double nextBeat = isLast ? endBeat : meterEvents[k + 1].beat;
        const double segmentEnd = std::min(nextBeat, endBeat);
        if (segmentEnd < meter.beat - tolerance)
            continue;
        // A step is measured in quarter notes: 6/8 gives steps of 0.5 and bars of 3, so every
        // sixth beat begins a bar.
        const double step = 4.0 / std::max(meter.denominator, 1);
        const double barLength = std::max(meter.numerator, 1) * step;
        for (qint64 j = 0;; ++j) {
            const double offset = double(j) * step;
            const double position = meter.beat + offset;
            // A segment stops short of the next event, which lays that beat itself as a bar start;
            // only the last segment includes its end. With 4/4 at beat 0 and 3/4 at beat 4, the
            // first segment lays 0, 1, 2 and 3.
            if (position > segmentEnd + tolerance || (!isLast && position >= nextBeat - tolerance))
                break;
            // Counted before near-equal times are skipped, so the limit bounds the work done and
            // not just the beats stored.
            if (++positions > maximumBeatGridPositions)
                return std::nullopt;
            const double time = tempoMap.secondsForBeats(position);
            if (!grid.beats.isEmpty() && std::abs(grid.beats.last() - time) <= tolerance)
                continue;
            grid.beats.append(time);
            if (std::abs(std::fmod(offset, barLength)) < tolerance)
                grid.barStarts.insert(int(grid.beats.size() - 1));
        }
    }
    return grid;
}

} // namespace ImportedMIDIMap
