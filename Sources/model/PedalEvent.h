#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// One sustain-pedal (controller 64) event. A value of 64 or more is pedal down.
struct PedalEvent {
    QString id;     // a UUID string
    double time = 0; // seconds
    int value = 0;   // 0...127

    bool operator==(const PedalEvent &) const = default;

    bool isDown() const { return value >= 64; }
};

// The events by time, a stable order: events at equal times keep theirs.
inline QList<PedalEvent> pedalEventsInTimeOrder(QList<PedalEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const PedalEvent &a, const PedalEvent &b) { return a.time < b.time; });
    return events;
}
