#pragma once

#include <QtGlobal>
#include <array>

// One timed MIDI 1.0 channel message, as the instrument preview schedules it
// and the file writer stores it.
struct ExpressionMIDIEvent {
    // Orders messages due at the same time; lower comes first.
    enum Priority : int {
        NoteOff = 0,
        BendReset = 1,
        BendRangeSetup = 2,
        PitchBend = 3,
        NoteOn = 4,
    };

    double time = 0;   // seconds, on the time axis of the notes
    int priority = 0;
    std::array<quint8, 3> bytes{}; // status byte (channel in the low four bits), two data bytes

    bool operator==(const ExpressionMIDIEvent &) const = default;

    int channel() const { return bytes[0] & 0x0F; }
    bool isNoteOn() const { return (bytes[0] & 0xF0) == 0x90; }
};
