/*
 * Cuts notes, pedal events and beats to an export range and moves them so that the range starts at
 * 0, and derives a tempo and a file path for the export. The functions keep no shared state; each
 * builds a new list and leaves its input as it was.
 */
#include "model/MIDIExportRange.h"

#include "model/UUIDText.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace MIDIExportRange {
namespace {

constexpr double smallestInterval = 1e-6; // seconds

} // namespace

std::optional<double> meanTempo(const QList<double> &beats, int meterDenominator)
{
    double sum = 0;
    int count = 0;
    for (qsizetype i = 1; i < beats.size(); ++i) {
        const double interval = beats[i] - beats[i - 1];
        if (interval > smallestInterval) {
            sum += interval;
            ++count;
        }
    }
    if (count == 0)
        return std::nullopt;
    const int denominator = meterDenominator >= 2 ? meterDenominator : 1;
    // Eighth-note beats 0.5 s apart make 120 beats per minute, and 120 × 4 / 8 gives 60 quarter
    // notes per minute.
    return 60.0 / (sum / count) * 4.0 / denominator;
}

double tempoEstimate(const QList<double> &beats, int meterDenominator, double fallbackBPM)
{
    return meanTempo(beats, meterDenominator).value_or(fallbackBPM);
}

double clampedSteadyBPM(double bpm)
{
    // std::clamp would hand a NaN back unchanged, since every comparison with it is false.
    if (std::isnan(bpm))
        return highestSteadyBPM;
    return std::clamp(bpm, lowestSteadyBPM, highestSteadyBPM);
}

QList<MIDIExportNote> notes(const QList<MIDINotePreview> &notes, double rangeStart, double rangeEnd)
{
    QList<MIDIExportNote> exported;
    for (const MIDINotePreview &note : notes) {
        if (!std::isfinite(note.start) || !std::isfinite(note.end)) {
            exported.append({note.start, note.end, note.pitch, note.velocity, note.pitchBends});
            continue;
        }
        if (!(note.end > rangeStart && note.start < rangeEnd))
            continue;
        const double start = std::max(note.start, rangeStart);
        const double end = std::min(note.end, rangeEnd);
        const double length = note.end - note.start;
        // The slice bounds are fractions of the uncut note. A note from 1 to 3 s in a range from 2
        // to 5 s keeps the part from 0.5 to 1 and is exported from 0 to 1 s.
        const QList<PitchBendPoint> bends =
            PitchBendPoint::slice(note.pitchBends, (start - note.start) / length, (end - note.start) / length);
        exported.append({start - rangeStart, end - rangeStart, note.pitch, note.velocity, bends});
    }
    return exported;
}

QList<PedalEvent> pedalEvents(const QList<PedalEvent> &events, double rangeStart, double rangeEnd)
{
    QList<PedalEvent> exported;
    for (const PedalEvent &event : events) {
        if (rangeStart <= event.time && event.time <= rangeEnd)
            exported.append({event.id, event.time - rangeStart, event.value});
    }
    // Searching backwards finds the last earlier event in list order, so the events must come in
    // time order for this to be the state in force.
    for (qsizetype i = events.size() - 1; i >= 0; --i) {
        if (events[i].time < rangeStart) {
            exported.prepend({newUUIDString(), 0, events[i].value});
            break;
        }
    }
    return exported;
}

QList<double> beats(const QList<double> &beats, double rangeStart, double rangeEnd)
{
    QList<double> shifted;
    for (const double beat : beats) {
        if (rangeStart <= beat && beat <= rangeEnd)
            shifted.append(beat - rangeStart);
    }
    // Merging compares each beat only with the last one kept, which needs ascending order.
    std::sort(shifted.begin(), shifted.end());
    QList<double> kept;
    for (const double beat : shifted) {
        if (kept.isEmpty() || beat > kept.back() + smallestInterval)
            kept.append(beat);
    }
    if (kept.size() < 2)
        kept.clear();
    return kept;
}

QString midiFilePath(const QString &chosen)
{
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.compare(QStringLiteral("mid"), Qt::CaseInsensitive) == 0)
        return chosen;
    if (suffix.isEmpty())
        return chosen + QStringLiteral(".mid");
    // Only the text after the last dot is replaced: "song.v2.wav" becomes "song.v2.mid".
    return chosen.left(chosen.size() - suffix.size()) + QStringLiteral("mid");
}

} // namespace MIDIExportRange
