#include "model/MIDIFileReader.h"

#include "model/NearEqualDeduplication.h"
#include "model/UUIDText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double tolerance = 1e-6;
constexpr double shortestNote = 0.001; // seconds
constexpr int sustainController = 64;
// A note's curve holds the value in force at its start and a point for each
// bend message inside it. Our writer gives every bent note a channel of its
// own while it sounds, so each message falls inside one note and its files
// stay within this bound; overlapping notes on one bent channel can pass it.
constexpr qint64 maximumBendPoints = StandardMIDIFileParser::maximumEventCount;
const QString importDomain = QStringLiteral("Scoreloom.MIDIImport");

ScoreloomError loadError(int code, const QString &fileName)
{
    return {importDomain, code, QStringLiteral("Could not read %1 as Standard MIDI.").arg(fileName)};
}

// A channel message of some track, in the order the tracks were read.
struct ChannelMessage {
    double time;
    quint8 status;
    quint8 data1;
    quint8 data2;
    qsizetype order;
};

struct BendSample {
    double time;
    double semitones;
};

// The bend state of one MIDI channel while its messages are replayed.
struct ChannelBendState {
    int selectedParameterMSB = 127;
    int selectedParameterLSB = 127;
    int rangeSemitones = 2;
    int rangeCents = 0;
    int bend = 0; // -8192...8191

    bool pitchBendRangeSelected() const { return selectedParameterMSB == 0 && selectedParameterLSB == 0; }
    double semitones() const { return (rangeCents / 100.0 + rangeSemitones) * bend / 8192.0; }
};

using BendCurves = std::array<std::vector<BendSample>, 16>;

// Replays the channel messages in time order and records each channel's bend
// after every message that changes it or its range.
BendCurves replayBends(std::vector<ChannelMessage> messages)
{
    std::stable_sort(messages.begin(), messages.end(), [](const ChannelMessage &a, const ChannelMessage &b) {
        return a.time < b.time || (a.time == b.time && a.order < b.order);
    });
    std::array<ChannelBendState, 16> states;
    BendCurves curves;
    for (const ChannelMessage &message : messages) {
        const int channel = message.status & 0x0F;
        ChannelBendState &state = states[channel];
        bool changed = false;
        if ((message.status & 0xF0) == 0xB0) {
            switch (message.data1) {
            case 101: state.selectedParameterMSB = message.data2; break;
            case 100: state.selectedParameterLSB = message.data2; break;
            case 99:
            case 98: state.selectedParameterMSB = state.selectedParameterLSB = 127; break;
            case 6:
                if ((changed = state.pitchBendRangeSelected()))
                    state.rangeSemitones = message.data2;
                break;
            case 38:
                if ((changed = state.pitchBendRangeSelected()))
                    state.rangeCents = message.data2;
                break;
            case 121:
                state.bend = 0;
                changed = true;
                break;
            default: break;
            }
        } else if ((message.status & 0xF0) == 0xE0) {
            state.bend = message.data2 * 128 + message.data1 - 8192;
            changed = true;
        }
        if (changed)
            curves[channel].push_back({message.time, state.semitones()});
    }
    return curves;
}

// How close a bend message must be to a note's edge to count as at the edge:
// 1e-6 s, or one unit in the last place of the time in single precision when
// that is larger.
double edgeTolerance(double time)
{
    const float single = float(time);
    if (std::fpclassify(single) != FP_NORMAL)
        return tolerance;
    int exponent = 0;
    std::frexp(single, &exponent);
    return std::max(tolerance, std::ldexp(1.0, exponent - 1 - 23));
}

// The note's share of its channel's curve: the value in force at its start,
// then every change strictly inside it. Empty when the curve stays at 0.
QList<PitchBendPoint> bendForNote(const MIDINotePreview &note, const std::vector<BendSample> &curve)
{
    const double opening = note.start + edgeTolerance(note.start);
    const double closing = note.end - edgeTolerance(note.end);
    auto inner = std::upper_bound(curve.cbegin(), curve.cend(), opening,
                                  [](double t, const BendSample &sample) { return t < sample.time; });
    QList<PitchBendPoint> points{{0, inner == curve.cbegin() ? 0 : (inner - 1)->semitones}};
    for (; inner != curve.cend() && inner->time < closing; ++inner)
        points.append({(inner->time - note.start) / (note.end - note.start), inner->semitones});
    const bool bent = std::any_of(points.cbegin(), points.cend(),
                                  [](const PitchBendPoint &point) { return std::abs(point.semitones) > tolerance; });
    return bent ? points : QList<PitchBendPoint>{};
}

// Gives each note its bend curve; false when the curves would pass the limit.
bool applyBends(QList<MIDINotePreview> &notes, const std::vector<int> &channels, const BendCurves &curves)
{
    qint64 points = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        notes[i].pitchBends = bendForNote(notes[i], curves[channels[size_t(i)]]);
        points += notes[i].pitchBends.size();
        if (points > maximumBendPoints)
            return false;
    }
    return true;
}

} // namespace

double MIDIFileReader::Result::duration() const
{
    double latest = 0;
    for (const MIDINotePreview &note : notes)
        latest = std::max(latest, note.end);
    if (!beats.isEmpty())
        latest = std::max(latest, beats.last());
    if (!pedalEvents.isEmpty())
        latest = std::max(latest, pedalEvents.last().time);
    return latest;
}

MIDIFileReader::Outcome MIDIFileReader::read(const QString &path)
{
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return loadError(int(StandardMIDIFileParser::Status::unreadable), fileName);
    // One byte more than the limit lets the parser see an oversized file.
    const QByteArray bytes = file.read(StandardMIDIFileParser::maximumFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return loadError(int(StandardMIDIFileParser::Status::unreadable), fileName);
    return read(bytes, fileName);
}

MIDIFileReader::Outcome MIDIFileReader::read(const QByteArray &bytes, const QString &fileName)
{
    const std::variant<MIDISequence, StandardMIDIFileParser::Status> parsed = StandardMIDIFileParser::parse(bytes);
    if (const auto *status = std::get_if<StandardMIDIFileParser::Status>(&parsed))
        return loadError(int(*status), fileName);
    const MIDISequence &sequence = std::get<MIDISequence>(parsed);
    const MIDITempoMap &tempoMap = sequence.tempoMap;

    Result result;
    double maximumBeat = 0;
    std::vector<int> noteChannels;
    std::vector<ChannelMessage> messages;
    for (const QList<MIDITrackEvent> &track : sequence.tracks) {
        bool trackHasNotes = false;
        for (const MIDITrackEvent &event : track) {
            maximumBeat = std::max(maximumBeat, event.beat);
            if (event.kind == MIDITrackEvent::Kind::note) {
                const double endBeat = event.beat + event.duration;
                maximumBeat = std::max(maximumBeat, endBeat);
                const double start = tempoMap.secondsForBeats(event.beat);
                const double end = std::max(tempoMap.secondsForBeats(endBeat), start + shortestNote);
                const int velocity = event.data2 == 0 ? 1 : event.data2;
                result.notes.append(
                    MIDINotePreview::make(start, end, event.data1, velocity, QStringLiteral("source_midi")));
                noteChannels.push_back(event.channel());
                trackHasNotes = true;
            } else if (event.kind == MIDITrackEvent::Kind::channelMessage) {
                const double time = tempoMap.secondsForBeats(event.beat);
                messages.push_back({time, event.status, event.data1, event.data2, qsizetype(messages.size())});
                if ((event.status & 0xF0) == 0xB0 && event.data1 == sustainController)
                    result.pedalEvents.append({newRecordUUIDString(), time, event.data2});
            }
        }
        if (trackHasNotes)
            ++result.trackCount;
    }

    if (!applyBends(result.notes, noteChannels, replayBends(std::move(messages))))
        return loadError(int(StandardMIDIFileParser::Status::tooLarge), fileName);

    ImportedMIDIMap::TempoTrackMaps maps = ImportedMIDIMap::readTempoTrack(sequence, maximumBeat);
    result.tempoEvents = ImportedMIDIMap::deduplicateTempo(std::move(maps.tempoEvents));
    result.meterEvents =
        ImportedMIDIMap::withDefaultMeter(ImportedMIDIMap::deduplicateMeter(std::move(maps.meterEvents)));
    const std::optional<ImportedMIDIBeatGrid> grid =
        ImportedMIDIMap::makeBeatGrid(tempoMap, result.meterEvents, maximumBeat);
    if (!grid)
        return loadError(beatGridTooLong, fileName);
    result.beats = grid->beats;
    result.barStarts = grid->barStarts;

    std::stable_sort(result.notes.begin(), result.notes.end(), [](const MIDINotePreview &a, const MIDINotePreview &b) {
        return a.start < b.start || (a.start == b.start && a.pitch < b.pitch);
    });
    result.pedalEvents = deduplicatePedal(std::move(result.pedalEvents));
    return result;
}

QList<PedalEvent> MIDIFileReader::deduplicatePedal(QList<PedalEvent> events)
{
    return deduplicateNearEqual(
        std::move(events), [](const PedalEvent &event) { return event.time; },
        [](const PedalEvent &kept, const PedalEvent &event) { return kept.value == event.value; });
}
