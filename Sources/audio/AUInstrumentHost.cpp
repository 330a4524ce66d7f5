/*
 * Loads an instrument plug-in, attaches it to the audio graph and silences or removes it again. A
 * load builds the instance on a pool thread and returns to the main thread, where a token and a
 * lifetime check decide whether the result still counts. The graph holds plain pointers to the
 * unit and to this host, so each swap stops the engine and detaches them before the old unit is
 * released. unitLock_ guards those swaps and is recursive because the methods that hold it call
 * one another.
 */
#include "audio/AUInstrumentHost.h"

#include "audio/AudioUnitError.h"
#include "audio/InstrumentCatalogue.h"
#include "audio/SyncDiagnostics.h"
#include "platform/HostTime.h"
#include "platform/LV2Instrument.h"
#include "platform/LV2ParameterEditor.h"
#include "platform/LV2State.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {

const QString pluginKey = QStringLiteral("plugin");
const QString stateKey = QStringLiteral("state");
// Used for instantiation when the engine does not report a rate above zero.
constexpr double fallbackSampleRate = 48000;

} // namespace

AUInstrumentHost::AUInstrumentHost(std::unique_ptr<AudioBackend> backend)
    : engine_(std::move(backend))
    , diagnosticsEnabled_(qgetenv("SCORELOOM_SYNC_DIAGNOSTICS") == "1")
{
    if (diagnosticsEnabled_)
        diagnostics_ = std::make_unique<SyncDiagnostics>();
}

AUInstrumentHost::~AUInstrumentHost()
{
    // The graph must drop its plain pointers here: members are destroyed in reverse order, so
    // diagnostics_ and unit_ are gone before engine_ is.
    std::lock_guard lock(unitLock_);
    stopEngine();
    engine_.graph().setMixerTaps(nullptr);
    engine_.graph().setInstrument(nullptr);
    engine_.graph().setPreRenderHook(nullptr, nullptr);
}

QList<InstrumentComponent> AUInstrumentHost::availableComponents()
{
    return InstrumentCatalogue::availableComponents();
}

std::optional<InstrumentComponent> AUInstrumentHost::component(const AUInstrumentIdentity &identity) const
{
    return InstrumentCatalogue::componentMatching(availableComponents(), identity);
}

// The current instrument stays attached while the new one is built, and survives if instantiation
// fails; only its preview is stopped now. Each call raises the token, so of two quick loads just
// the second reaches its completion.
void AUInstrumentHost::load(const InstrumentComponent &component, std::optional<FullState> state,
                            std::function<void(LoadResult)> completion)
{
    stopPreview();
    isLoading_ = true;
    const std::uint64_t token = ++loadToken_;
    const AUInstrumentIdentity identity = AUInstrumentIdentity::of(component);
    const double rate = engine_.sampleRate() > 0 ? engine_.sampleRate() : fallbackSampleRate;
    // The queued lambda holds a plain pointer to this host. It tests this weak pointer before
    // touching any member, because the host may be destroyed while the plug-in is being built.
    const std::weak_ptr<Lifetime> alive = lifetime_;
    const QString uri = component.uri;
    QThreadPool::globalInstance()->start([=, this, completion = std::move(completion), state = std::move(state)] {
        // The result contains a move-only unique_ptr. Holding it through a shared pointer keeps
        // the inner lambda copyable and lets its const body still move the value out.
        auto result = std::make_shared<LV2Instrument::Result>(LV2Instrument::instantiate(uri, rate));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [=, this] {
                if (!alive.lock())
                    return;
                finishLoad(token, identity, state, std::move(*result), completion);
            },
            Qt::QueuedConnection);
    });
}

void AUInstrumentHost::finishLoad(std::uint64_t token, const AUInstrumentIdentity &identity,
                                  std::optional<FullState> state, LV2Instrument::Result result,
                                  const std::function<void(LoadResult)> &completion)
{
    // A stale result is dropped together with its instance. isLoading_ is left alone, since it now
    // belongs to the newer request or was cleared by unload().
    if (token != loadToken_)
        return;
    isLoading_ = false;
    if (const auto *error = std::get_if<PlatformError>(&result)) {
        completion(AudioUnitError::passOn(*error));
        return;
    }
    std::shared_ptr<LV2Instrument> instrument = std::move(std::get<std::unique_ptr<LV2Instrument>>(result));
    // The success alternative can still carry a null pointer, which is reported as an error before
    // the old unit is touched.
    if (!instrument) {
        completion(AudioUnitError::make(AudioUnitError::NoInstance));
        return;
    }
    replaceUnit(instrument);
    // Saved state is restored only into the plug-in it came from; with another URI the new
    // instrument keeps its initial state. This happens after replaceUnit() has stopped the engine
    // and before it is started again.
    if (state && state->value(pluginKey).toString() == instrument->uri())
        LV2State::restore(*instrument, state->value(stateKey).toString().toUtf8());
    selectedIdentity_ = identity;
    if (const std::optional<ScoreloomError> error = startEngineIfNeeded()) {
        // Without a running engine the new unit is not kept: unload() also clears the identity set
        // just above.
        unload();
        completion(*error);
        return;
    }
    completion(identity);
}

// Stop, detach, assign, attach: the assignment may free the old unit, so the graph must no longer
// point to it. Pending immediate MIDI is discarded so that it does not reach the new instrument.
void AUInstrumentHost::replaceUnit(std::shared_ptr<LV2Instrument> instrument)
{
    std::lock_guard lock(unitLock_);
    stopEngine();
    AudioGraph &graph = engine_.graph();
    graph.setPreRenderHook(nullptr, nullptr);
    graph.setInstrument(nullptr);
    graph.discardImmediateMIDI();
    unit_ = std::move(instrument);
    graph.setInstrument(unit_.get());
    graph.setPreRenderHook(&AUInstrumentHost::deliverScheduledMIDI, this);
}

std::optional<ScoreloomError> AUInstrumentHost::startEngineIfNeeded()
{
    std::lock_guard lock(unitLock_);
    if (engine_.isRunning())
        return std::nullopt;
    if (const std::optional<PlatformError> error = engine_.start())
        return AudioUnitError::passOn(*error);
    return std::nullopt;
}

void AUInstrumentHost::stopEngine()
{
    // Taken again by callers that already hold it, which works only because the mutex is
    // recursive.
    std::lock_guard lock(unitLock_);
    engine_.stop();
    delivery_.collectAll();
}

void AUInstrumentHost::unload()
{
    // Makes a pending finishLoad() return early. As that path skips its own clearing of
    // isLoading_, the flag is cleared here.
    ++loadToken_;
    isLoading_ = false;
    // Both stops send MIDI to the instrument, so they come before the unit is detached.
    stopSynchronizedTransport();
    stopPreview();
    {
        std::lock_guard lock(unitLock_);
        stopEngine();
        engine_.graph().setPreRenderHook(nullptr, nullptr);
        engine_.graph().setInstrument(nullptr);
        engine_.graph().discardImmediateMIDI();
        unit_.reset();
    }
    clearRenderSchedule();
    selectedIdentity_.reset();
}

void AUInstrumentHost::stopPreview()
{
    isPreviewing_ = false;
    clearRenderSchedule();
    resetUnit();
    // Controller 64 with value 0 releases the sustain pedal on the first channel. transport_ is
    // not changed here, unlike in stopSynchronizedTransport().
    if (unit_)
        sendNow(0xB0, 64, 0);
    allNotesOff();
}

std::optional<double> AUInstrumentHost::stopSynchronizedTransport()
{
    // Read first, because the time can no longer be computed once transport_ is reset. The result
    // is empty if no transport was running.
    const std::optional<double> result = currentTransportTime();
    sourcePlayer().stop();
    clickPlayer().stop();
    clearRenderSchedule();
    resetUnit();
    allNotesOff();
    transport_.reset();
    isPreviewing_ = false;
    return result;
}

std::optional<double> AUInstrumentHost::currentTransportTime() const
{
    if (!transport_)
        return std::nullopt;
    const std::optional<RenderClockReading> clock = renderClock();
    // Before the anchor the position rests at the start time. The check also keeps the unsigned
    // subtraction below from wrapping.
    if (!clock || clock->hostTime < transport_->anchorHostTime)
        return transport_->startTime;
    // With a start of 10 s and a clock 2 s past the anchor this gives 12 s, or 11.5 s if the
    // transport ends there.
    const double time = transport_->startTime + HostTime::toSeconds(clock->hostTime - transport_->anchorHostTime);
    return transport_->endTime ? std::min(time, *transport_->endTime) : time;
}

// Without an instrument the error is delivered at once, inside this call; an editor always arrives
// later through the event loop. The editor gets a weak pointer, so it does not keep a replaced
// instrument alive.
void AUInstrumentHost::requestEditor(std::function<void(EditorResult)> completion)
{
    if (!unit_) {
        completion(AudioUnitError::make(AudioUnitError::EditorWithoutInstrument));
        return;
    }
    const std::weak_ptr<LV2Instrument> instrument = unit_;
    const std::weak_ptr<Lifetime> alive = lifetime_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [instrument, alive, completion = std::move(completion)] {
            if (alive.lock())
                completion(new LV2ParameterEditor(instrument));
        },
        Qt::QueuedConnection);
}

std::optional<AUInstrumentHost::FullState> AUInstrumentHost::fullState() const
{
    if (!unit_)
        return std::nullopt;
    return FullState{{pluginKey, unit_->uri()}, {stateKey, QString::fromUtf8(LV2State::save(*unit_))}};
}

double AUInstrumentHost::unitLatency() const
{
    // Written as a negated comparison so that a NaN rate also yields 0. For example, 480 frames at
    // 48000 Hz are 0.01 s, and a negative latency counts as 0.
    if (!unit_ || !(unit_->sampleRate() > 0))
        return 0;
    return std::max(0.0, unit_->latencyFrames()) / unit_->sampleRate();
}

void AUInstrumentHost::resetUnit()
{
    std::lock_guard lock(unitLock_);
    if (!unit_)
        return;
    // Restarting the unit directly is reserved for a stopped engine, when no render cycle is using
    // it.
    if (!engine_.isRunning()) {
        unit_->restart();
        return;
    }
    // A running instance may only be told through its input: all sound off
    // on every channel.
    for (std::uint8_t channel = 0; channel < 16; ++channel)
        sendNow(0xB0 | channel, 120, 0);
}

void AUInstrumentHost::sendNow(std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    const std::uint8_t bytes[] = {status, data1, data2};
    engine_.graph().sendImmediateMIDI(bytes, sizeof bytes);
}

// Static because the graph takes a plain function and a context pointer; replaceUnit() passes this
// host as that context. It runs on the render thread and uses delivery_ without taking unitLock_.
void AUInstrumentHost::deliverScheduledMIDI(void *host, const RenderCycle &cycle, InstrumentNode &instrument)
{
    static_cast<AUInstrumentHost *>(host)->delivery_.deliver(cycle, instrument);
}
