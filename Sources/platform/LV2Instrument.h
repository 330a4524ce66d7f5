#pragma once

#include "platform/AtomMIDIBuffer.h"
#include "platform/InstrumentNode.h"
#include "platform/LV2Features.h"
#include "platform/LV2Ports.h"
#include "platform/LV2Worker.h"
#include "platform/PlatformError.h"

#include <lilv/lilv.h>

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// One running LV2 instrument plug-in: its instance, port buffers, worker and
// the process function the graph calls once per cycle.
class LV2Instrument : public InstrumentNode {
public:
    static constexpr char errorDomain[] = "Scoreloom.LV2";
    enum ErrorCode : int {
        NotInstalled = 1,
        MissingFeature = 2,
        InstantiationFailed = 3,
        NoMIDIInput = 4,
        InvalidState = 5,
    };

    static constexpr std::uint32_t maximumBlockFrames = 4096;
    static constexpr std::size_t atomBufferBytes = 64 * 1024;

    using Result = std::variant<std::unique_ptr<LV2Instrument>, PlatformError>;

    // Any thread (takes the world's lock). Refuses a plug-in that requires a
    // feature the host lacks. The instance comes back activated.
    static Result instantiate(const QString &uri, double sampleRate);

    ~LV2Instrument() override;

    // InstrumentNode
    void beginCycle(std::uint32_t frames) override;
    bool addMIDI(std::uint32_t offset, const std::uint8_t *bytes, std::size_t size) override;
    void run(const RenderCycle &cycle, float *left, float *right) override;
    void restart() override;
    double latencyFrames() const override { return latency_.load(std::memory_order_relaxed); }

    const QString &uri() const { return uri_; }
    const QString &name() const { return name_; }
    double sampleRate() const { return sampleRate_; }
    const std::vector<LV2PortInfo> &ports() const { return ports_; }

    // Input control ports: any thread; the render thread applies a new value
    // at the start of its next cycle.
    float controlValue(std::uint32_t port) const;
    void setControlValue(std::uint32_t port, float value);
    std::optional<std::uint32_t> portWithSymbol(const QString &symbol) const;
    // Output control ports: any thread; the value after the last cycle.
    float outputControlValue(std::uint32_t port) const;

    const LilvPlugin *plugin() const { return plugin_; }
    LilvInstance *instance() const { return instance_; }
    const LV2_Feature *const *features() const { return features_->features(); }

private:
    LV2Instrument() = default;

    QString uri_;
    QString name_;
    double sampleRate_ = 0;
    const LilvPlugin *plugin_ = nullptr;
    LilvInstance *instance_ = nullptr;
    std::unique_ptr<LV2Worker> worker_;
    std::unique_ptr<LV2Features> features_;
    std::vector<LV2PortInfo> ports_;

    std::vector<float> controls_;                          // connected control buffers, one per port
    std::unique_ptr<std::atomic<float>[]> shared_;         // inputs as set from outside, outputs as last rendered
    std::vector<std::vector<float>> portBuffers_;          // audio and CV buffers, per port (empty otherwise)
    std::vector<std::unique_ptr<AtomMIDIBuffer>> atoms_;   // atom buffers, per port (null otherwise)
    AtomMIDIBuffer *midiInput_ = nullptr;
    std::vector<const float *> outputs_;                   // audio outputs, in port order
    std::optional<std::uint32_t> latencyPort_;
    std::atomic<double> latency_{0};
};
