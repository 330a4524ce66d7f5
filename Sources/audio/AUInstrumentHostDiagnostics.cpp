/*
 * Connects the optional diagnostics to the graph's mixers and hands them the expected note and
 * beat times; the flag is tested first because diagnostics_ is null when it is off.
 */
#include "audio/AUInstrumentHost.h"

#include "audio/SyncDiagnostics.h"

void AUInstrumentHost::installDiagnosticTapsIfNeeded()
{
    if (!diagnosticsEnabled_)
        return;
    engine_.graph().setMixerTaps(&diagnostics_->taps());
    diagnostics_->startReading();
}

void AUInstrumentHost::configureDiagnosticTargets(const QList<MIDINotePreview> &notes, const QList<double> &beatTimes,
                                                  double startingAt, std::uint64_t anchorHostTime)
{
    if (!diagnosticsEnabled_)
        return;
    // Both mixers render in the graph's one cycle, so they share its last
    // render time.
    const std::optional<RenderCycle> lastRender = engine_.graph().clock().lastCycle();
    // The latency is passed in milliseconds: 0.01 s becomes 10.
    diagnostics_->configure(SyncDiagnostics::targets(notes, beatTimes, startingAt, anchorHostTime, lastRender, lastRender),
                            anchorHostTime, unitLatency() * 1000);
}
