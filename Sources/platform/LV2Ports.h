#pragma once

#include <lilv/lilv.h>

#include <QString>
#include <cstdint>
#include <vector>

class LV2World;

// What the host knows of one port of a plug-in.
struct LV2PortInfo {
    enum class Kind { Audio, Control, Atom, CV, Unknown };

    std::uint32_t index = 0;
    QString symbol;
    QString name;
    Kind kind = Kind::Unknown;
    bool isInput = false;
    bool takesMIDI = false;       // an atom input that supports MIDI events
    bool reportsLatency = false;  // a control output carrying the latency in frames
    bool isToggle = false;
    bool isInteger = false;
    bool isOptional = false;
    float minimum = 0;
    float maximum = 1;
    float defaultValue = 0;
};

// Reads every port of a plug-in. Caller holds the world's lock.
std::vector<LV2PortInfo> readPorts(LV2World &world, const LilvPlugin *plugin);
