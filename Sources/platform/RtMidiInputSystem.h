#pragma once

#include "platform/MIDIInputSystem.h"

#include <memory>
#include <vector>

class RtMidiIn;

// MIDI input through RtMidi: the JACK MIDI ports while a JACK server runs,
// otherwise the ALSA sequencer when the machine has one, otherwise nothing.
class RtMidiInputSystem : public MIDIInputSystem {
public:
    RtMidiInputSystem();
    ~RtMidiInputSystem() override;

    QStringList sourceNames() override;
    bool connect(const QString &sourceName, PacketHandler handler) override;
    void disconnectAll() override;

private:
    struct Connection;

    int api_ = 0; // RtMidi::Api; UNSPECIFIED when there is no MIDI system
    std::unique_ptr<RtMidiIn> lister_;
    std::vector<std::unique_ptr<Connection>> connections_;
};
