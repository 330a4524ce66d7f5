#include "model/EditedMIDIWriter.h"

#include "model/MIDIExpression.h"
#include "model/FloatOrdering.h"
#include "model/NoteEventPlacement.h"
#include "model/NumericConversion.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace EditedMIDIWriter {
namespace {

constexpr int largestTempo = 0xFFFFFF; // microseconds per quarter note
// Mapped times stop one tick short of the largest tick, so that a note off
// moved one tick after its note on still fits.
constexpr qint64 largestMappedTick = largestTick - 1;

enum WriterPriority : int {
    TempoAndMeter = 0,
    NameAndPedal = 1,
    NoteEvents = 2, // added to the conversion's own priority
};

qint64 tempoOfInterval(double seconds, int denominator)
{
    return numeric::roundClamped(seconds * 1'000'000.0 * denominator / 4.0, 1, largestTempo);
}

// Seconds to ticks, following the tempo the file actually carries: steady at
// the written tempo, or through the beat map with an optional beat of lead-in
// before the first beat. A beat interval whose tempo fits the format spans
// one beat of ticks; one the format has to clamp spans the ticks that its
// clamped tempo needs to last the interval, so that it still plays for its
// measured time. Rounded to the nearest tick and limited to
// 0...largestMappedTick, which also places a time that is not a number at 0.
class TickMap {
public:
    TickMap(const QList<double> &beats, qint64 steadyTempo, double ticksPerBeat, int leadIn, int denominator)
        : beats_(beats), steadyTempo_(steadyTempo)
    {
        const qsizetype n = beats_.size();
        if (n < 2)
            return;
        intervalTicks_.reserve(n - 1);
        for (qsizetype i = 0; i + 1 < n; ++i) {
            const double seconds = beats_[i + 1] - beats_[i];
            const double exact = seconds * 1'000'000.0 * denominator / 4.0;
            const qint64 written = tempoOfInterval(seconds, denominator);
            const bool fits = exact >= 0.5 && exact < largestTempo + 0.5;
            intervalTicks_.push_back(fits ? ticksPerBeat : seconds * 1'000'000.0 * ticksPerQuarterNote / written);
        }
        beatTicks_.reserve(n);
        beatTicks_.push_back(leadIn * intervalTicks_.front());
        for (const double length : intervalTicks_)
            beatTicks_.push_back(beatTicks_.back() + length);
    }

    qint64 tick(double seconds) const { return numeric::roundClamped(ticks(seconds), 0, largestMappedTick); }

    // The tick of beat i, where the tempo of interval i begins.
    qint64 beatTick(qsizetype i) const
    {
        return numeric::roundClamped(beatTicks_[static_cast<std::size_t>(i)], 0, largestMappedTick);
    }

private:
    double ticks(double t) const
    {
        const qsizetype n = beats_.size();
        if (n < 2)
            return t * 1'000'000.0 * ticksPerQuarterNote / static_cast<double>(steadyTempo_);
        const double first = beats_[0];
        const double last = beats_[n - 1];
        if (t <= first)
            return beatTicks_.front() + (t - first) / (beats_[1] - first) * intervalTicks_.front();
        if (t >= last)
            return beatTicks_.back() + (t - last) / (last - beats_[n - 2]) * intervalTicks_.back();
        // Here beats_[lo] < t < beats_[hi]; the search stays in range whatever the beats hold.
        qsizetype lo = 0;
        qsizetype hi = n - 1;
        while (hi - lo > 1) {
            const qsizetype mid = lo + (hi - lo) / 2;
            (beats_[mid] <= t ? lo : hi) = mid;
        }
        const auto i = static_cast<std::size_t>(lo);
        return beatTicks_[i] + (t - beats_[lo]) / (beats_[lo + 1] - beats_[lo]) * intervalTicks_[i];
    }

    const QList<double> &beats_;
    qint64 steadyTempo_;
    std::vector<double> intervalTicks_; // the length of each beat interval in ticks
    std::vector<double> beatTicks_;     // where each beat falls
};

// The track's events before serialisation, their bytes kept in one pool.
class TrackEvents {
public:
    void add(qint64 tick, int priority, std::initializer_list<quint8> bytes)
    {
        add(tick, priority, bytes.begin(), bytes.size());
    }

    void add(qint64 tick, int priority, const quint8 *bytes, std::size_t length)
    {
        events_.push_back({tick, priority, pool_.size(), length});
        pool_.insert(pool_.end(), bytes, bytes + length);
    }

    void addTempo(qint64 tick, qint64 microsecondsPerQuarter)
    {
        add(tick, TempoAndMeter,
            {0xFF, 0x51, 0x03, static_cast<quint8>(microsecondsPerQuarter >> 16),
             static_cast<quint8>(microsecondsPerQuarter >> 8), static_cast<quint8>(microsecondsPerQuarter)});
    }

    void reserve(std::size_t count)
    {
        events_.reserve(count);
        pool_.reserve(count * 3 + 64);
    }

    // Sorted by tick, then priority, then the order of adding; delta times
    // without running status, then the end of track.
    QByteArray trackData()
    {
        std::stable_sort(events_.begin(), events_.end(), [](const Event &l, const Event &r) {
            if (l.tick != r.tick)
                return l.tick < r.tick;
            return l.priority < r.priority;
        });
        QByteArray data;
        data.reserve(static_cast<qsizetype>(pool_.size() + events_.size() * 2 + 4));
        qint64 previous = 0;
        for (const Event &event : events_) {
            data.append(variableLength(event.tick - previous));
            data.append(reinterpret_cast<const char *>(pool_.data() + event.offset), static_cast<qsizetype>(event.length));
            previous = event.tick;
        }
        data.append("\x00\xFF\x2F\x00", 4);
        return data;
    }

private:
    struct Event {
        qint64 tick;
        int priority;
        std::size_t offset;
        std::size_t length;
    };
    std::vector<Event> events_;
    std::vector<quint8> pool_;
};

void addTimeSignature(TrackEvents &track, int numerator, int denominator)
{
    const auto nn = static_cast<quint8>(std::clamp(numerator, 1, 255));
    const auto dd = static_cast<quint8>(std::max(0, static_cast<int>(std::log2(static_cast<double>(denominator)))));
    const auto cc = static_cast<quint8>(numeric::roundClamped(96.0 / denominator, 1, 255));
    track.add(0, TempoAndMeter, {0xFF, 0x58, 0x04, nn, dd, cc, 8});
}

void addTrackName(TrackEvents &track)
{
    const QByteArray name(trackName);
    QByteArray event("\xFF\x03", 2);
    event.append(variableLength(name.size()));
    event.append(name);
    track.add(0, NameAndPedal, reinterpret_cast<const quint8 *>(event.constData()), static_cast<std::size_t>(event.size()));
}

// The conversion never reads a note's id, so these notes go without one.
QList<MIDINotePreview> previewNotes(const QList<MIDIExportNote> &notes)
{
    const QString status = QStringLiteral("export");
    QList<MIDINotePreview> previews;
    previews.reserve(notes.size());
    for (const MIDIExportNote &note : notes)
        previews.append({QString(), note.start, note.end, note.pitch, note.velocity, status, note.pitchBends});
    return previews;
}

void addNoteEvents(TrackEvents &track, const QList<MIDIExpression::NoteEvent> &events, qsizetype noteCount,
                   const TickMap &ticks)
{
    const std::vector<NoteEventPlacement::Placement> placements =
        NoteEventPlacement::place(events, noteCount, [&ticks](double seconds) { return ticks.tick(seconds); });
    for (qsizetype i = 0; i < events.size(); ++i) {
        const NoteEventPlacement::Placement &placement = placements[static_cast<std::size_t>(i)];
        if (placement.written) {
            const auto &bytes = events[i].event.bytes;
            track.add(placement.tick, placement.priority + NoteEvents, bytes.data(), bytes.size());
        }
    }
}

// The pedal in time order, so that a press and its release on one tick keep
// their order; events at equal times keep theirs.
void addPedal(TrackEvents &track, const QList<PedalEvent> &pedalEvents,
              const QList<MIDIExpression::NoteEvent> &events, const TickMap &ticks)
{
    std::bitset<16> channels;
    channels.set(0);
    for (const MIDIExpression::NoteEvent &tagged : events) {
        if (tagged.event.isNoteOn())
            channels.set(static_cast<std::size_t>(tagged.event.channel()));
    }
    QList<PedalEvent> ordered = pedalEvents;
    std::stable_sort(ordered.begin(), ordered.end(), [](const PedalEvent &l, const PedalEvent &r) {
        return numeric::lessWithNaNLast(l.time, r.time);
    });
    for (const PedalEvent &pedal : ordered) {
        const qint64 tick = ticks.tick(pedal.time);
        const auto value = static_cast<quint8>(std::clamp(pedal.value, 0, 127));
        for (int channel = 0; channel < 16; ++channel) {
            if (channels.test(static_cast<std::size_t>(channel)))
                track.add(tick, NameAndPedal, {static_cast<quint8>(0xB0 | channel), 64, value});
        }
    }
}

} // namespace

QByteArray variableLength(qint64 value)
{
    if (value <= 0)
        return QByteArray(1, '\0');
    quint8 groups[10];
    int count = 0;
    for (auto rest = static_cast<quint64>(value); rest != 0; rest >>= 7)
        groups[count++] = static_cast<quint8>(rest & 0x7F);
    QByteArray bytes;
    bytes.reserve(count);
    for (int i = count - 1; i >= 0; --i)
        bytes.append(static_cast<char>(groups[i] | (i > 0 ? 0x80 : 0x00)));
    return bytes;
}

QByteArray uint32(quint32 value)
{
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    return QByteArray(bytes, 4);
}

FileDataResult fileData(const QList<MIDIExportNote> &notes, const QList<PedalEvent> &pedalEvents, double bpm,
                        const QList<double> &beatTimes, int meterNumerator, int meterDenominator, bool percussion,
                        std::optional<int> quantizeGrid, double quantizeStrength)
{
    const double tempo = numeric::limitBetween(bpm, 1, std::numeric_limits<double>::infinity());

    std::optional<int> grid = quantizeGrid;
    if (grid == -1)
        grid = suggestedGrid(notes, beatTimes, tempo);
    const QList<MIDIExportNote> placed = quantized(notes, grid, quantizeStrength, beatTimes, tempo);

    const int denominator = std::max(1, meterDenominator);
    const double ticksPerBeat = 1920.0 / denominator;
    const int leadIn = !beatTimes.isEmpty() && beatTimes.front() > 0.01 ? 1 : 0;
    const qint64 openingTempo = numeric::roundClamped(60'000'000.0 / tempo, 1, largestTempo);
    const TickMap ticks(beatTimes, openingTempo, ticksPerBeat, leadIn, denominator);

    const MIDIExpression::NoteEventsResult converted =
        MIDIExpression::noteEvents(previewNotes(placed), 0, percussion, pedalEvents);
    if (const auto *error = std::get_if<ScoreloomError>(&converted))
        return *error;
    const auto &noteEvents = std::get<QList<MIDIExpression::NoteEvent>>(converted);

    TrackEvents track;
    track.reserve(static_cast<std::size_t>(noteEvents.size() + pedalEvents.size() + beatTimes.size()) + 4);
    track.addTempo(0, openingTempo);
    addTimeSignature(track, meterNumerator, denominator);
    if (beatTimes.size() >= 2) {
        // The lead-in is mapped at the first interval's tempo, so it must also play at it.
        if (leadIn == 1)
            track.addTempo(0, tempoOfInterval(beatTimes[1] - beatTimes[0], denominator));
        for (qsizetype i = 0; i + 1 < beatTimes.size(); ++i)
            track.addTempo(ticks.beatTick(i), tempoOfInterval(beatTimes[i + 1] - beatTimes[i], denominator));
    }
    addTrackName(track);
    addNoteEvents(track, noteEvents, placed.size(), ticks);
    addPedal(track, pedalEvents, noteEvents, ticks);

    const QByteArray data = track.trackData();
    QByteArray file("MThd", 4);
    file.append(uint32(6));
    file.append("\x00\x00\x00\x01\x01\xE0", 6); // format 0, one track, 480 ticks per quarter note
    file.append("MTrk", 4);
    file.append(uint32(static_cast<quint32>(data.size())));
    file.append(data);
    return file;
}

std::optional<ScoreloomError> write(const QString &path, const QList<MIDIExportNote> &notes,
                                    const QList<PedalEvent> &pedalEvents, double bpm, const QList<double> &beatTimes,
                                    int meterNumerator, int meterDenominator, bool percussion,
                                    std::optional<int> quantizeGrid, double quantizeStrength)
{
    const FileDataResult data = fileData(notes, pedalEvents, bpm, beatTimes, meterNumerator, meterDenominator,
                                         percussion, quantizeGrid, quantizeStrength);
    if (const auto *error = std::get_if<ScoreloomError>(&data))
        return *error;
    const QByteArray &bytes = std::get<QByteArray>(data);

    QSaveFile file(path);
    auto fileError = [&file, &path] {
        return ScoreloomError{QStringLiteral("QFileDevice"), static_cast<int>(file.error()),
                              QStringLiteral("Could not write %1: %2").arg(QFileInfo(path).fileName(), file.errorString())};
    };
    if (!file.open(QIODevice::WriteOnly))
        return fileError();
    if (file.write(bytes) != bytes.size()) {
        const ScoreloomError error = fileError();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return fileError();
    return std::nullopt;
}

} // namespace EditedMIDIWriter
