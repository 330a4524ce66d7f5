#pragma once

#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// An atom sequence port buffer, preallocated once. As an input it is cleared
// at the start of each cycle and filled with MIDI events at frame offsets; as
// an output it is offered whole to the plug-in before each run.
class AtomMIDIBuffer {
public:
    AtomMIDIBuffer(std::size_t capacity, LV2_URID sequenceType, LV2_URID chunkType, LV2_URID midiEventType);

    LV2_Atom_Sequence *sequence() { return reinterpret_cast<LV2_Atom_Sequence *>(storage_.data()); }
    std::size_t capacity() const { return storage_.size() * sizeof(std::uint64_t); }

    void clearForInput();
    void prepareForOutput();

    // False when the event does not fit.
    bool appendMIDI(std::uint32_t frame, const std::uint8_t *bytes, std::size_t size);

private:
    std::vector<std::uint64_t> storage_; // 64-bit units keep the atom alignment
    LV2_URID sequenceType_;
    LV2_URID chunkType_;
    LV2_URID midiEventType_;
};
