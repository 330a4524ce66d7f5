/*
 * Lays out an LV2 atom sequence in fixed storage. Input needs clearForInput before the first
 * appendMIDI of a cycle, since each append continues from the size in the header.
 */
#include "platform/AtomMIDIBuffer.h"

#include <lv2/atom/util.h>

#include <cstring>

// Capacity is rounded up to whole 64-bit units: 100 bytes become 13 units, or 104.
AtomMIDIBuffer::AtomMIDIBuffer(std::size_t capacity, LV2_URID sequenceType, LV2_URID chunkType,
                               LV2_URID midiEventType)
    : storage_((capacity + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0)
    , sequenceType_(sequenceType)
    , chunkType_(chunkType)
    , midiEventType_(midiEventType)
{
    clearForInput();
}

void AtomMIDIBuffer::clearForInput()
{
    LV2_Atom_Sequence *seq = sequence();
    seq->atom.type = sequenceType_;
    // An atom's size leaves out its own header, so an empty sequence counts just the body.
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
}

void AtomMIDIBuffer::prepareForOutput()
{
    LV2_Atom_Sequence *seq = sequence();
    seq->atom.type = chunkType_;
    seq->atom.size = static_cast<uint32_t>(capacity() - sizeof(LV2_Atom));
}

bool AtomMIDIBuffer::appendMIDI(std::uint32_t frame, const std::uint8_t *bytes, std::size_t size)
{
    LV2_Atom_Sequence *seq = sequence();
    const uint32_t used = sizeof(LV2_Atom) + seq->atom.size;
    // Padded to 8 bytes to keep the next event aligned: a 16-byte event header and 3 MIDI bytes
    // take 24.
    const uint32_t needed = lv2_atom_pad_size(static_cast<uint32_t>(sizeof(LV2_Atom_Event) + size));
    if (used + needed > capacity())
        return false;
    auto *event = reinterpret_cast<LV2_Atom_Event *>(reinterpret_cast<std::uint8_t *>(seq) + used);
    event->time.frames = frame;
    event->body.type = midiEventType_;
    event->body.size = static_cast<uint32_t>(size);
    std::memcpy(LV2_ATOM_BODY(&event->body), bytes, size);
    seq->atom.size += needed;
    return true;
}
