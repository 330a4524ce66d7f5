#pragma once

#include "model/MIDINotePreview.h"
#include "platform/MixerTaps.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

// Measures, at each synchronised start, where the first instrument note and
// the first click appear in their mixers' output against where they were
// scheduled, and writes tagged lines to standard error. The render thread only
// fills the taps' ring; this reader drains it on the main thread's run loop,
// finds the onsets and writes the lines.
class SyncDiagnostics {
public:
    static constexpr int readInterval = 20;       // milliseconds
    static constexpr int bufferLinesPerStart = 8; // per label
    static constexpr float onsetThreshold = 0.002f;

    // Expected onsets on the mixers' output timeline, with the render rates
    // they were reckoned at, by label ("instrument", "click").
    struct Targets {
        QMap<QString, std::int64_t> onsets;
        QMap<QString, double> rates;
    };

    SyncDiagnostics();

    MixerTaps &taps() { return *taps_; }
    // Drains the ring every `readInterval` ms from now on.
    void startReading();
    // Reads what was rendered so far against the previous expectations, then
    // takes the new ones, forgets the onsets and buffer counts, and writes the
    // anchor line.
    void configure(const Targets &targets, std::uint64_t anchorHostTime, double latencyMilliseconds);
    // Reads every record in the ring, then says how many were dropped, if any.
    void drain();

    // The sample time at which `hostTime` falls on the timeline of the cycle
    // `reference` (its first frame's host and sample times), rounded with
    // halves away from zero.
    static std::int64_t sampleTime(std::uint64_t hostTime, const RenderCycle &reference);
    // The instrument's target is the first sounding note at or after `start`,
    // the click's the first beat (in array order) at or after it; `anchor` is
    // the host time at which `start` sounds. A mixer that has not rendered yet
    // gets no target.
    static Targets targets(const QList<MIDINotePreview> &notes, const QList<double> &beatTimes, double start,
                           std::uint64_t anchor, const std::optional<RenderCycle> &instrumentTime,
                           const std::optional<RenderCycle> &clickTime);

private:
    void read(const MixerTaps::Record &record);

    std::unique_ptr<MixerTaps> taps_;
    QTimer reader_;
    std::mutex diagnosticsLock_; // guards the four maps
    QMap<QString, std::int64_t> diagnosticTargets_;
    QMap<QString, std::int64_t> diagnosticOnsets_;
    QMap<QString, double> diagnosticRates_;
    QMap<QString, int> diagnosticBufferCounts_;
};
