// A test instrument: every note-on writes one impulse (its velocity / 127) on
// both outputs at the note-on's frame, delayed by the latency it reports.
// All sound off (controller 120) drops impulses not yet written. It also
// counts every MIDI event it receives.
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// The values are the port indices that the host passes to connect(), so they have to agree with
// the plugin's port description.
enum Port : uint32_t { MIDIIn = 0, Left = 1, Right = 2, LatencyIn = 3, LatencyOut = 4, EventCount = 5 };

// The frame counts on the instrument's own running clock, not within a block, so an impulse can
// wait over several run() calls.
struct Impulse {
    int64_t frame;
    float value;
};

struct Instrument {
    const LV2_Atom_Sequence *midi = nullptr;
    float *left = nullptr;
    float *right = nullptr;
    const float *latencyIn = nullptr;
    float *latencyOut = nullptr;
    float *eventCount = nullptr;
    LV2_URID midiEvent = 0;
    // Total frames of the run() calls so far. activate() leaves it and the event count as they
    // are.
    int64_t frame = 0;
    float events = 0;
    // A fixed array keeps run() from allocating. Once 1024 impulses wait, further note-ons are
    // counted but not stored.
    std::array<Impulse, 1024> pending{};
    std::size_t pendingCount = 0;
};

LV2_Handle instantiate(const LV2_Descriptor *, double, const char *, const LV2_Feature *const *features)
{
    const LV2_URID_Map *map = nullptr;
    for (int i = 0; features && features[i]; ++i) {
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            map = static_cast<const LV2_URID_Map *>(features[i]->data);
    }
    // Without the URID map the type of a MIDI event can't be recognised, so instantiation fails.
    if (!map)
        return nullptr;
    auto *self = new (std::nothrow) Instrument;
    if (self)
        self->midiEvent = map->map(map->handle, LV2_MIDI__MidiEvent);
    return self;
}

void connect(LV2_Handle handle, uint32_t port, void *data)
{
    auto *self = static_cast<Instrument *>(handle);
    switch (port) {
    case MIDIIn: self->midi = static_cast<const LV2_Atom_Sequence *>(data); break;
    case Left: self->left = static_cast<float *>(data); break;
    case Right: self->right = static_cast<float *>(data); break;
    case LatencyIn: self->latencyIn = static_cast<const float *>(data); break;
    case LatencyOut: self->latencyOut = static_cast<float *>(data); break;
    case EventCount: self->eventCount = static_cast<float *>(data); break;
    default: break;
    }
}

void activate(LV2_Handle handle)
{
    auto *self = static_cast<Instrument *>(handle);
    self->pendingCount = 0;
}

void run(LV2_Handle handle, uint32_t frames)
{
    auto *self = static_cast<Instrument *>(handle);
    // Read once per block, with any fraction cut off. A change affects only later note-ons,
    // because stored frames already include their latency.
    const int64_t latency = self->latencyIn ? static_cast<int64_t>(*self->latencyIn) : 0;
    LV2_ATOM_SEQUENCE_FOREACH (self->midi, event) {
        if (event->body.type != self->midiEvent)
            continue;
        self->events += 1;
        const auto *bytes = static_cast<const uint8_t *>(LV2_ATOM_BODY_CONST(&event->body));
        // The mask removes the channel, so the message works on any of them. Writing happens after
        // this loop, so note-ons earlier in the same block are dropped too, while later ones
        // survive.
        if (event->body.size >= 3 && (bytes[0] & 0xF0) == 0xB0 && bytes[1] == 120) {
            self->pendingCount = 0;
        } else if (event->body.size >= 3 && (bytes[0] & 0xF0) == 0x90 && bytes[2] > 0
                   && self->pendingCount < self->pending.size()) {
            // With the clock at 512, an event at 10 and a latency of 300, the impulse lands on
            // frame 822. In blocks of 256 its offset is first 310, so it is kept, then 54 in the
            // next block.
            self->pending[self->pendingCount++] = {self->frame + event->time.frames + latency, bytes[2] / 127.0f};
        }
    }
    // The outputs start silent because impulses are added to them, which lets two on the same
    // frame sum.
    std::memset(self->left, 0, frames * sizeof(float));
    std::memset(self->right, 0, frames * sizeof(float));
    // Compacts the list in place: kept is at most i, so no unread entry is overwritten. An impulse
    // whose frame has already passed is discarded.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < self->pendingCount; ++i) {
        const Impulse impulse = self->pending[i];
        const int64_t offset = impulse.frame - self->frame;
        if (offset >= 0 && offset < frames) {
            self->left[offset] += impulse.value;
            self->right[offset] += impulse.value;
        } else if (offset >= frames) {
            self->pending[kept++] = impulse;
        }
    }
    self->pendingCount = kept;
    self->frame += frames;
    if (self->latencyOut)
        *self->latencyOut = static_cast<float>(latency);
    if (self->eventCount)
        *self->eventCount = self->events;
}

void cleanup(LV2_Handle handle)
{
    delete static_cast<Instrument *>(handle);
}

const LV2_Descriptor descriptors[] = {
    {"urn:scoreloom:test:impulse", instantiate, connect, activate, run, nullptr, cleanup, nullptr},
    {"urn:scoreloom:test:needs-unknown-feature", instantiate, connect, activate, run, nullptr, cleanup, nullptr},
};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor *lv2_descriptor(uint32_t index)
{
    // The null result tells the host that there are no more plugins to list.
    return index < 2 ? &descriptors[index] : nullptr;
}
