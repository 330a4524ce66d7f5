#pragma once

#include <QString>

// One sustain-pedal (controller 64) event. A value of 64 or more is pedal down.
struct PedalEvent {
    QString id;     // a UUID string
    double time = 0; // seconds
    int value = 0;   // 0...127

    bool operator==(const PedalEvent &) const = default;

    bool isDown() const { return value >= 64; }
};
