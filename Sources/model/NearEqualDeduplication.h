#pragma once

#include <QList>
#include <algorithm>
#include <cmath>

// `events` sorted stably by `position(event)`. Of events closer than 1e-6 in
// position the later replaces the one kept before it; otherwise an event for
// which `repeats(kept, event)` holds against the last kept one is dropped.
template <typename Event, typename Position, typename Repeats>
QList<Event> deduplicateNearEqual(QList<Event> events, Position position, Repeats repeats)
{
    std::stable_sort(events.begin(), events.end(),
                     [&](const Event &a, const Event &b) { return position(a) < position(b); });
    QList<Event> kept;
    for (const Event &event : events) {
        if (!kept.isEmpty() && std::abs(position(kept.last()) - position(event)) < 1e-6)
            kept.last() = event;
        else if (kept.isEmpty() || !repeats(kept.last(), event))
            kept.append(event);
    }
    return kept;
}
