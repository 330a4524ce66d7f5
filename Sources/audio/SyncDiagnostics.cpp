/*
 * Compares where sound really begins in each mixer's output with where it was due. A start
 * computes its targets and passes them to configure, which resets the per-label state; from then
 * on the timer drains the ring and every record goes through read. That looks for the first loud
 * frame at or after the label's target, stores it and writes the residual. When both labels have
 * an onset, their difference is written too. The four maps share one lock, which is released
 * before a line is written.
 */
#include "audio/SyncDiagnostics.h"

#include "platform/HostTime.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace {

const QString instrumentLabel = QStringLiteral("instrument");
const QString clickLabel = QStringLiteral("click");

const QString &labelOf(MixerTaps::Mixer mixer)
{
    return mixer == MixerTaps::Mixer::instrument ? instrumentLabel : clickLabel;
}

// One line to standard error, in one write where the system allows.
void writeLine(const QByteArray &text)
{
    const QByteArray line = text + '\n';
    const char *data = line.constData();
    auto left = static_cast<std::size_t>(line.size());
    // One write may take just part of the line, so the rest is sent from where it stopped. An
    // interrupted call is repeated; another failure gives up the remainder.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

[[gnu::format(printf, 1, 2)]] QByteArray formatted(const char *format, ...)
{
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text would have had, or a negative number on failure.
    // The clamp turns 300 into the 255 characters that the buffer holds, and -1 into an empty
    // text.
    return QByteArray(buffer, std::clamp(length, 0, int(sizeof buffer) - 1));
}

double milliseconds(std::int64_t frames, double rate)
{
    return rate > 0 ? double(frames) / rate * 1000 : 0;
}

} // namespace

SyncDiagnostics::SyncDiagnostics()
    : taps_(std::make_unique<MixerTaps>())
{
    reader_.setInterval(readInterval);
    QObject::connect(&reader_, &QTimer::timeout, [this] { drain(); });
}

void SyncDiagnostics::startReading()
{
    // Starting an active QTimer again would restart its interval, so repeated calls leave it
    // alone.
    if (!reader_.isActive())
        reader_.start();
}

std::int64_t SyncDiagnostics::sampleTime(std::uint64_t hostTime, const RenderCycle &reference)
{
    // Host times are unsigned, so the smaller is taken from the larger and the sign is applied
    // afterwards; a plain difference would wrap for an earlier time. At 48000 Hz, 10 ms before the
    // reference gives its sample time minus 480.
    if (hostTime < reference.hostTime)
        return reference.sampleTime
               - std::llround(HostTime::toSeconds(reference.hostTime - hostTime) * reference.sampleRate);
    return reference.sampleTime + std::llround(HostTime::toSeconds(hostTime - reference.hostTime) * reference.sampleRate);
}

SyncDiagnostics::Targets SyncDiagnostics::targets(const QList<MIDINotePreview> &notes, const QList<double> &beatTimes,
                                                  double start, std::uint64_t anchor,
                                                  const std::optional<RenderCycle> &instrumentTime,
                                                  const std::optional<RenderCycle> &clickTime)
{
    Targets result;
    const auto place = [&](const QString &label, const RenderCycle &time, double onset) {
        // The anchor is where start sounds, so an onset at 2.5 s with start at 2.0 s lies 24000
        // frames after the anchor's sample at 48000 Hz.
        result.onsets.insert(label, std::llround(double(sampleTime(anchor, time)) + (onset - start) * time.sampleRate));
        result.rates.insert(label, time.sampleRate);
    };
    if (instrumentTime) {
        std::optional<double> first;
        for (const MIDINotePreview &note : notes) {
            if (!(note.end > start))
                continue;
            // A note already sounding at start is heard from start, so it counts from there. The
            // minimum is taken over all notes, which need not be sorted.
            const double sounds = std::max(note.start, start);
            first = first ? std::min(*first, sounds) : sounds;
        }
        if (first)
            place(instrumentLabel, *instrumentTime, *first);
    }
    if (clickTime) {
        const auto beat = std::find_if(beatTimes.begin(), beatTimes.end(), [start](double time) { return time >= start; });
        if (beat != beatTimes.end())
            place(clickLabel, *clickTime, *beat);
    }
    return result;
}

void SyncDiagnostics::configure(const Targets &targets, std::uint64_t anchorHostTime, double latencyMilliseconds)
{
    // Records still in the ring belong to the previous start. They must be read before the maps
    // change, or they would be measured against the new targets and use up the new buffer counts.
    drain();
    {
        std::lock_guard lock(diagnosticsLock_);
        diagnosticTargets_ = targets.onsets;
        diagnosticRates_ = targets.rates;
        diagnosticOnsets_.clear();
        diagnosticBufferCounts_.clear();
    }
    QByteArrayList rates;
    for (auto rate = targets.rates.cbegin(); rate != targets.rates.cend(); ++rate)
        rates.append(rate.key().toUtf8() + formatted("=%.1f", rate.value()));
    writeLine(formatted("SCORELOOM_SYNC anchor_host=%" PRIu64 " rates=", anchorHostTime) + rates.join(',')
              + formatted(" au_latency_ms=%.3f", std::max(0.0, latencyMilliseconds)));
}

void SyncDiagnostics::drain()
{
    while (const MixerTaps::Record *record = taps_->front()) {
        // The record is read in place in the ring, so it is popped only afterwards.
        read(*record);
        taps_->pop();
    }
    if (const std::uint64_t dropped = taps_->takeDropped())
        writeLine(formatted("SCORELOOM_SYNC_DROPPED buffers=%" PRIu64, dropped));
}

void SyncDiagnostics::read(const MixerTaps::Record &record)
{
    const QString &label = labelOf(record.mixer);
    const auto levels = record.levels.cbegin();
    // A record without frames has no maximum to dereference and reports a peak of 0.
    const float peak = record.frames > 0 ? *std::max_element(levels, levels + record.frames) : 0.0f;

    std::optional<std::int64_t> target;
    bool hasOnset = false;
    int count = 0;
    {
        std::lock_guard lock(diagnosticsLock_);
        if (diagnosticTargets_.contains(label))
            target = diagnosticTargets_.value(label);
        hasOnset = diagnosticOnsets_.contains(label);
        count = diagnosticBufferCounts_.value(label, 0);
        diagnosticBufferCounts_.insert(label, count + 1);
    }
    // The count is the one before this record, so the lines carry indexes 0 to 7 and then stop
    // until configure clears the counts.
    if (count < bufferLinesPerStart)
        writeLine("SCORELOOM_SYNC_BUFFER " + label.toUtf8()
                  + formatted(" index=%d sample=%" PRId64 " frames=%" PRIu32 " max=%.6f", count, record.sampleTime,
                              record.frames, double(peak)));
    if (!target || hasOnset)
        return;

    // Frames before the target are skipped, so sound left over from earlier is not taken for the
    // onset and a residual is never negative. With target 10100 and a record of 512 frames at
    // 10000, the search begins at frame 100; a record that starts after the target is searched
    // from 0.
    const std::int64_t firstFrame = std::max<std::int64_t>(0, *target - record.sampleTime);
    if (firstFrame >= std::int64_t(record.frames))
        return;
    const auto loud = std::find_if(levels + firstFrame, levels + record.frames,
                                   [](float level) { return level >= onsetThreshold; });
    if (loud == levels + record.frames)
        return;
    // In that example a first loud frame at index 130 gives onset 10130 and a residual of 30
    // frames.
    const std::int64_t onset = record.sampleTime + (loud - levels);

    QMap<QString, std::int64_t> targets;
    QMap<QString, std::int64_t> onsets;
    double rate = 0;
    std::optional<double> instrumentRate;
    std::optional<double> clickRate;
    {
        std::lock_guard lock(diagnosticsLock_);
        if (!diagnosticOnsets_.contains(label))
            diagnosticOnsets_.insert(label, onset);
        // Copies are taken under the lock so that the slow writes below run without it.
        targets = diagnosticTargets_;
        onsets = diagnosticOnsets_;
        rate = diagnosticRates_.value(label, record.sampleRate);
        if (diagnosticRates_.contains(instrumentLabel))
            instrumentRate = diagnosticRates_.value(instrumentLabel);
        if (diagnosticRates_.contains(clickLabel))
            clickRate = diagnosticRates_.value(clickLabel);
    }

    if (targets.contains(label)) {
        const std::int64_t residual = onset - targets.value(label);
        writeLine("SCORELOOM_SYNC " + label.toUtf8()
                  + formatted(" target=%" PRId64 " onset=%" PRId64 " residual_frames=%" PRId64 " residual_ms=%.3f",
                              targets.value(label), onset, residual, milliseconds(residual, rate)));
    }
    // A label gets this far once per configure, so the difference is written once, when the second
    // of the two onsets is found. Each side is converted at its own rate because the mixers' rates
    // may differ. At 48000 Hz, an instrument 96 frames late and a click 48 frames late give 2 ms -
    // 1 ms = 1.000; a positive result means the instrument lags the click.
    if (targets.contains(instrumentLabel) && targets.contains(clickLabel) && onsets.contains(instrumentLabel)
        && onsets.contains(clickLabel)) {
        const double instrumentMs = milliseconds(onsets.value(instrumentLabel) - targets.value(instrumentLabel),
                                                 instrumentRate.value_or(rate));
        const double clickMs = milliseconds(onsets.value(clickLabel) - targets.value(clickLabel), clickRate.value_or(rate));
        writeLine(formatted("SCORELOOM_SYNC instrument_minus_click_ms=%.3f", instrumentMs - clickMs));
    }
}
