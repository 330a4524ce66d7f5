#pragma once

#include "audio/AUInstrumentIdentity.h"
#include "audio/ScheduledMIDIDelivery.h"
#include "audio/TimedMIDIEvents.h"
#include "model/MIDINotePreview.h"
#include "model/PedalEvent.h"
#include "model/ScoreloomError.h"
#include "platform/AudioEngine.h"
#include "platform/InstrumentComponent.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

class LV2Instrument;
class SyncDiagnostics;
class QWidget;

// Hosts one instrument plug-in in the audio engine and plays it in step with
// the source audio and the click on one host clock. Everything runs on the
// main thread except sendLiveMIDI() (the live-MIDI queue) and the delivery,
// which the render thread runs once per cycle.
class AUInstrumentHost {
public:
    using LoadResult = std::variant<AUInstrumentIdentity, ScoreloomError>;
    using EditorResult = std::variant<QWidget *, ScoreloomError>;

    // The full state handed to load() and kept in project files: "plugin"
    // (the plug-in URI) and "state" (its LV2 state as Turtle text).
    using FullState = QVariantMap;

    // Where the render clock stands: the host time of the next frame to be
    // rendered and the render sample rate.
    struct RenderClockReading {
        std::uint64_t hostTime = 0;
        double sampleRate = 0;
    };

    // A running synchronised transport.
    struct Transport {
        double startTime = 0;
        std::optional<double> endTime;
        std::uint64_t anchorHostTime = 0;
        double sampleRate = 0;
    };

    explicit AUInstrumentHost(std::unique_ptr<AudioBackend> backend);
    ~AUInstrumentHost();
    AUInstrumentHost(const AUInstrumentHost &) = delete;
    AUInstrumentHost &operator=(const AUInstrumentHost &) = delete;

    // Catalogue.
    static QList<InstrumentComponent> availableComponents();
    std::optional<InstrumentComponent> component(const AUInstrumentIdentity &identity) const;

    // Lifecycle. The completion runs later on the main thread, and never when
    // a newer load() or unload() overtakes the request.
    void load(const InstrumentComponent &component, std::optional<FullState> state,
              std::function<void(LoadResult)> completion);
    void unload();
    void stopPreview();
    std::optional<double> stopSynchronizedTransport();
    std::optional<double> currentTransportTime() const;
    void requestEditor(std::function<void(EditorResult)> completion);
    // The loaded instrument's full state for the project file.
    std::optional<FullState> fullState() const;

    // MIDI into the instrument.
    std::optional<ScoreloomError> startPreview(double startTime, const QList<MIDINotePreview> &notes,
                                               const QList<PedalEvent> &pedalEvents, double leadTime);
    void updateSynchronizedMIDI(const QList<MIDINotePreview> &notes, const QList<PedalEvent> &pedalEvents);
    void allNotesOff();
    std::optional<ScoreloomError> sendLiveMIDI(const QByteArray &message);

    // The host's share of the synchronised start, in the order the transport
    // calls them: wait for the clock, take the lead, prepare, schedule the
    // players at anchor = clock + lead, then publish.
    std::optional<RenderClockReading> waitForRenderClock();
    double synchronizedStartLead() const;
    void prepareSynchronizedStart();
    void publishSynchronizedStart(const Transport &transport, const QList<MIDINotePreview> &notes,
                                  const QList<PedalEvent> &pedalEvents);

    // Synchronisation diagnostics, on when SCORELOOM_SYNC_DIAGNOSTICS is "1"
    // at construction; otherwise both do nothing. The synchronised start
    // installs the taps before it starts the engine, and configures the
    // targets once the anchor is fixed, before the unit is reset.
    void installDiagnosticTapsIfNeeded();
    void configureDiagnosticTargets(const QList<MIDINotePreview> &notes, const QList<double> &beatTimes,
                                    double startingAt, std::uint64_t anchorHostTime);
    bool diagnosticsEnabled() const { return diagnosticsEnabled_; }

    // State the controller reads.
    const std::optional<AUInstrumentIdentity> &selectedIdentity() const { return selectedIdentity_; }
    bool isLoading() const { return isLoading_; }
    bool isPreviewing() const { return isPreviewing_; }
    bool isTransportPlaying() const { return transport_.has_value(); }
    const std::optional<Transport> &transport() const { return transport_; }

    // The graph: players and gain stages the transport and metronome drive.
    AudioEngine &engine() { return engine_; }
    GainStage &sourceMixer() { return engine_.graph().sourceGain(); }
    GainStage &clickMixer() { return engine_.graph().clickGain(); }
    GainStage &instrumentMixer() { return engine_.graph().instrumentGain(); }
    ScheduledBufferPlayer &sourcePlayer() { return engine_.graph().sourcePlayer(); }
    ScheduledBufferPlayer &clickPlayer() { return engine_.graph().clickPlayer(); }

    // The instrument's latency in seconds (0 without one).
    double unitLatency() const;
    // Generation of the schedule last published (an empty one included).
    std::uint64_t scheduleGeneration() const { return delivery_.generation(); }

private:
    struct Lifetime {};

    void finishLoad(std::uint64_t token, const AUInstrumentIdentity &identity, std::optional<FullState> state,
                    std::variant<std::unique_ptr<LV2Instrument>, PlatformError> result,
                    const std::function<void(LoadResult)> &completion);
    void replaceUnit(std::shared_ptr<LV2Instrument> instrument);
    std::optional<ScoreloomError> startEngineIfNeeded();
    void stopEngine();
    void resetUnit();
    void sendNow(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void clearRenderSchedule();
    void publishSchedule(const QList<TimedMIDIEvent> &events, double startTime, std::uint64_t anchor,
                         double sampleRate);
    std::optional<RenderClockReading> renderClock() const;
    static void deliverScheduledMIDI(void *host, const RenderCycle &cycle, InstrumentNode &instrument);

    AudioEngine engine_;
    ScheduledMIDIDelivery delivery_;
    std::shared_ptr<LV2Instrument> unit_;
    std::recursive_mutex unitLock_;
    std::uint64_t loadToken_ = 0;
    std::shared_ptr<Lifetime> lifetime_ = std::make_shared<Lifetime>();
    bool isPreviewing_ = false;
    bool isLoading_ = false;
    std::optional<Transport> transport_;
    std::optional<AUInstrumentIdentity> selectedIdentity_;
    const bool diagnosticsEnabled_;
    std::unique_ptr<SyncDiagnostics> diagnostics_; // only when enabled
};
