/*
 * Loads an LV2 plug-in, connects its ports to memory owned by this object, and mixes its audio
 * into the caller's stereo buffers. A cycle goes beginCycle, then addMIDI for each event, then
 * run, all working on the one atom buffer chosen as MIDI input. Control values cross threads
 * through the atomics in shared_, while the plug-in itself sees only the plain floats in
 * controls_, which run copies from and to the atomics around the plug-in call.
 */
#include "platform/LV2Instrument.h"

#include "platform/LV2World.h"

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>

namespace {

PlatformError failure(LV2Instrument::ErrorCode code, const QString &message)
{
    return {LV2Instrument::errorDomain, code, message};
}

// lilv hands over ownership of the name node, so it is freed here; freeing null is allowed, and a
// plug-in without a name gives an empty string.
QString pluginName(const LilvPlugin *plugin)
{
    LilvNode *name = lilv_plugin_get_name(plugin);
    QString text = name ? QString::fromUtf8(lilv_node_as_string(name)) : QString();
    lilv_node_free(name);
    return text;
}

} // namespace

// Each failure returns early and destroys the half-built object, which works because the
// destructor tests instance_ before touching it.
LV2Instrument::Result LV2Instrument::instantiate(const QString &uri, double sampleRate)
{
    LV2World &world = LV2World::shared();
    // Held to the end and declared before self, so a failed attempt is also torn down under the
    // lock.
    std::lock_guard guard(world.lock());
    const LilvPlugin *plugin = world.plugin(uri);
    if (!plugin)
        return failure(NotInstalled, QStringLiteral("The instrument plug-in %1 is not installed.").arg(uri));

    std::unique_ptr<LV2Instrument> self(new LV2Instrument);
    self->uri_ = uri;
    self->name_ = pluginName(plugin);
    self->sampleRate_ = sampleRate;
    self->plugin_ = plugin;
    if (const std::optional<QString> missing = LV2Features::firstMissingFeature(plugin))
        return failure(MissingFeature, QStringLiteral("“%1” needs the LV2 feature %2, which this host does not provide.")
                                           .arg(self->name_, *missing));

    // readPorts puts port i at position i, so port.index can index ports_ and the per-port vectors
    // below.
    self->ports_ = readPorts(world, plugin);
    const auto midiInput = std::find_if(self->ports_.begin(), self->ports_.end(),
                                        [](const LV2PortInfo &port) { return port.takesMIDI; });
    if (midiInput == self->ports_.end())
        return failure(NoMIDIInput, QStringLiteral("“%1” has no MIDI input.").arg(self->name_));

    URIDMap &urids = world.urids();
    // The worker must exist before the plug-in does, since its schedule function is among the
    // features passed at instantiation.
    self->worker_ = std::make_unique<LV2Worker>();
    self->features_ = std::make_unique<LV2Features>(urids, sampleRate, maximumBlockFrames,
                                                    static_cast<std::uint32_t>(atomBufferBytes),
                                                    self->worker_->scheduleFeature());
    self->instance_ = lilv_plugin_instantiate(plugin, sampleRate, self->features_->features());
    if (!self->instance_)
        return failure(InstantiationFailed, QStringLiteral("“%1” could not be instantiated.").arg(self->name_));
    // The worker interface and handle can only be had from a live instance. A plug-in without the
    // extension yields null here.
    self->worker_->attach(static_cast<const LV2_Worker_Interface *>(
                              lilv_instance_get_extension_data(self->instance_, LV2_WORKER__interface)),
                          lilv_instance_get_handle(self->instance_));

    // Everything is sized before the loop because the plug-in keeps the addresses it is given;
    // growing controls_ later would leave it with dangling pointers.
    const std::size_t count = self->ports_.size();
    self->controls_.assign(count, 0.0f);
    self->shared_ = std::make_unique<std::atomic<float>[]>(count);
    self->portBuffers_.resize(count);
    self->atoms_.resize(count);
    const LV2_URID sequenceType = urids.map(LV2_ATOM__Sequence);
    const LV2_URID chunkType = urids.map(LV2_ATOM__Chunk);
    const LV2_URID midiType = urids.map(LV2_MIDI__MidiEvent);
    for (const LV2PortInfo &port : self->ports_) {
        void *buffer = nullptr;
        switch (port.kind) {
        case LV2PortInfo::Kind::Control:
            // Both copies get the default, since run overwrites an input's controls_ entry from
            // shared_ before the plug-in reads it.
            self->controls_[port.index] = port.defaultValue;
            self->shared_[port.index].store(port.defaultValue);
            buffer = &self->controls_[port.index];
            // The first latency port wins; later ones are ignored.
            if (port.reportsLatency && !self->latencyPort_)
                self->latencyPort_ = port.index;
            break;
        case LV2PortInfo::Kind::Audio:
        case LV2PortInfo::Kind::CV:
            self->portBuffers_[port.index].assign(maximumBlockFrames, 0.0f);
            buffer = self->portBuffers_[port.index].data();
            // CV ports get a buffer too, but only audio outputs are mixed.
            if (port.kind == LV2PortInfo::Kind::Audio && !port.isInput)
                self->outputs_.push_back(self->portBuffers_[port.index].data());
            break;
        case LV2PortInfo::Kind::Atom:
            self->atoms_[port.index] = std::make_unique<AtomMIDIBuffer>(atomBufferBytes, sequenceType, chunkType, midiType);
            buffer = self->atoms_[port.index]->sequence();
            break;
        case LV2PortInfo::Kind::Unknown:
            break;
        }
        lilv_instance_connect_port(self->instance_, port.index, buffer);
    }
    // takesMIDI is set only for atom ports, so this slot was filled in the loop.
    self->midiInput_ = self->atoms_[midiInput->index].get();
    lilv_instance_activate(self->instance_);
    return self;
}

LV2Instrument::~LV2Instrument()
{
    // Joining the worker thread first ensures that no work() call is still using the instance when
    // it is freed.
    worker_.reset();
    if (instance_) {
        lilv_instance_deactivate(instance_);
        lilv_instance_free(instance_);
    }
}

void LV2Instrument::beginCycle(std::uint32_t)
{
    // Must come before the cycle's addMIDI calls, or it would discard their events.
    midiInput_->clearForInput();
}

bool LV2Instrument::addMIDI(std::uint32_t offset, const std::uint8_t *bytes, std::size_t size)
{
    return midiInput_->appendMIDI(offset, bytes, size);
}

void LV2Instrument::run(const RenderCycle &cycle, float *left, float *right)
{
    // Port buffers hold 4096 frames, so a cycle of 5000 renders the first 4096 and leaves the rest
    // of left and right as they were.
    const std::uint32_t frames = std::min(cycle.frames, maximumBlockFrames);
    for (const LV2PortInfo &port : ports_) {
        if (port.kind == LV2PortInfo::Kind::Control && port.isInput)
            controls_[port.index] = shared_[port.index].load(std::memory_order_relaxed);
        else if (port.kind == LV2PortInfo::Kind::Atom && !port.isInput)
            atoms_[port.index]->prepareForOutput();
    }
    lilv_instance_run(instance_, frames);
    // The LV2 worker extension wants responses delivered after run(), in the same thread.
    worker_->deliverResponses();
    for (const LV2PortInfo &port : ports_) {
        if (port.kind == LV2PortInfo::Kind::Control && !port.isInput)
            shared_[port.index].store(controls_[port.index], std::memory_order_relaxed);
    }
    // Negative values, and NaN by the argument order of std::max, become 0.
    if (latencyPort_)
        latency_.store(std::max(0.0f, controls_[*latencyPort_]), std::memory_order_relaxed);

    if (outputs_.empty())
        return;
    const float *l = outputs_[0];
    // A mono plug-in plays on both sides; with more than two outputs, only the first two are
    // heard.
    const float *r = outputs_.size() > 1 ? outputs_[1] : outputs_[0];
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Samples are added, not assigned, so the caller must supply buffers that already hold
        // silence or other sound.
        left[i] += l[i];
        right[i] += r[i];
    }
}

// Deactivating and activating again resets the plug-in's internal state, while port connections
// and control values stay. LV2 forbids this while run() is in progress.
void LV2Instrument::restart()
{
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
}

float LV2Instrument::outputControlValue(std::uint32_t port) const
{
    return port < ports_.size() && !ports_[port].isInput ? shared_[port].load(std::memory_order_relaxed) : 0.0f;
}

float LV2Instrument::controlValue(std::uint32_t port) const
{
    return port < ports_.size() ? shared_[port].load(std::memory_order_relaxed) : 0.0f;
}

// Writes to unknown ports, outputs and non-control ports are ignored. The value is not clamped to
// the port's range.
void LV2Instrument::setControlValue(std::uint32_t port, float value)
{
    if (port < ports_.size() && ports_[port].kind == LV2PortInfo::Kind::Control && ports_[port].isInput)
        shared_[port].store(value, std::memory_order_relaxed);
}

std::optional<std::uint32_t> LV2Instrument::portWithSymbol(const QString &symbol) const
{
    for (const LV2PortInfo &port : ports_) {
        if (port.symbol == symbol)
            return port.index;
    }
    return std::nullopt;
}
