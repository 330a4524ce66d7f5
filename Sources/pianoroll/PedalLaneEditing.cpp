/*
 * Works out what mouse and keyboard actions do to the pedal events and their selection, without
 * keeping any state. Each function takes the current lists and returns new ones, leaving the
 * caller's untouched. A drag starts with press, which records the selected events as they were;
 * dragged then recomputes positions from that record, and finishedEdit turns the before and after
 * lists into one edit. Where an action changes nothing, nudged, withoutSelected and finishedEdit
 * return nullopt, so the caller can tell it from a real edit.
 */
#include "pianoroll/PedalLaneEditing.h"

#include "model/NumericConversion.h"
#include "pianoroll/PedalLaneGeometry.h"

#include <algorithm>
#include <cmath>

namespace pedalLaneEditing {

// Stable, so events at the same time keep their relative order.
QList<PedalEvent> sortedByTime(QList<PedalEvent> events)
{
    std::stable_sort(events.begin(), events.end(),
                     [](const PedalEvent &a, const PedalEvent &b) { return a.time < b.time; });
    return events;
}

// Drops selected ids that no longer belong to an event.
QSet<QString> presentIDs(const QSet<QString> &selection, const QList<PedalEvent> &events)
{
    QSet<QString> present;
    if (selection.isEmpty())
        return present;
    for (const PedalEvent &event : events) {
        if (selection.contains(event.id))
            present.insert(event.id);
    }
    return present;
}

// On a handle, a press selects and grabs it; elsewhere it adds an event named newID and grabs
// that. Event times and the playhead use the pointer's time limited to the trim range.
Press press(const QList<PedalEvent> &events, const QSet<QString> &selection, const QList<LaneHandle> &handles,
            const LaneGeometry &geometry, TrimRange trim, QPointF point, bool shift, const QString &newID)
{
    Press result;
    result.events = events;
    result.selection = selection;
    const double t = numeric::limitBetween(geometry.timeAtX(point.x()), trim.start, trim.end);
    const int value = pedalLaneGeometry::valueAtY(point.y(), geometry.height);

    if (const auto hit = nearestHandleHit(handles, point, pedalLaneGeometry::handleReach)) {
        const QString &id = handles[*hit].id;
        if (shift) {
            // remove returns false when the id was not selected, so Shift toggles it. A plain
            // press on a selected handle keeps the whole selection, which lets a group be dragged
            // by one of its members.
            if (!result.selection.remove(id))
                result.selection.insert(id);
        } else if (!result.selection.contains(id)) {
            result.selection = {id};
        }
        const auto grabbed = std::find_if(events.begin(), events.end(),
                                          [&](const PedalEvent &event) { return event.id == id; });
        // Returns with draggedID, originals and playhead untouched, so no drag begins.
        if (!result.selection.contains(id) || grabbed == events.end())
            return result; // a Shift-click that deselected
        result.draggedID = id;
        result.anchorTime = grabbed->time;
    } else {
        result.events.append(PedalEvent{newID, t, value});
        // The new event was appended, so the stable sort puts it after existing events at the same
        // time.
        result.events = sortedByTime(std::move(result.events));
        if (shift)
            result.selection.insert(newID);
        else
            result.selection = {newID};
        result.draggedID = newID;
        result.anchorTime = t;
    }
    // Taken from the result, not from the input, so that a newly added event is recorded too.
    for (const PedalEvent &event : std::as_const(result.events)) {
        if (result.selection.contains(event.id))
            result.originals.insert(event.id, event); // of events sharing an id, the last
    }
    result.playhead = t;
    return result;
}

// Times are computed from the originals, so repeated calls during one drag do not add up. Each
// event is limited on its own: with a trim start of 0, originals at 1 and 2 moved by -1.5 land at
// 0 and 0.5, and regain their spacing when dt returns. All of them take the same value.
QList<PedalEvent> dragged(const QList<PedalEvent> &events, const QHash<QString, PedalEvent> &originals, double dt,
                          int value, TrimRange trim)
{
    QList<PedalEvent> result = events;
    for (PedalEvent &event : result) {
        const auto original = originals.constFind(event.id);
        if (original == originals.cend())
            continue;
        event.time = numeric::limitBetween(original->time + dt, trim.start, trim.end);
        event.value = value;
    }
    return sortedByTime(std::move(result));
}

std::optional<PedalEdit> finishedEdit(const QList<PedalEvent> &before, const QList<PedalEvent> &after)
{
    if (before == after)
        return std::nullopt;
    return PedalEdit{pedalEditName(), before, after};
}

// Steps outward from the selected span without wrapping. With the second and fourth of five events
// selected, forward gives the fifth and backward the first; with none selected, forward gives the
// first and backward the last.
std::optional<PedalEvent> adjacentEvent(const QList<PedalEvent> &events, const QSet<QString> &selection,
                                        int direction)
{
    if (direction == 0 || events.isEmpty())
        return std::nullopt;
    QList<PedalEvent> ordered = events;
    // The id breaks ties in time, so the order does not depend on that of the input.
    std::sort(ordered.begin(), ordered.end(), [](const PedalEvent &a, const PedalEvent &b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.id < b.id;
    });
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (selection.contains(ordered[i].id)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    qsizetype target;
    if (first < 0) // nothing selected that exists
        target = direction < 0 ? ordered.size() - 1 : 0;
    else
        target = direction < 0 ? first - 1 : last + 1;
    if (target < 0 || target >= ordered.size())
        return std::nullopt;
    return ordered[target];
}

std::optional<QList<PedalEvent>> nudged(const QList<PedalEvent> &events, const QSet<QString> &selection,
                                        double timeDelta, int valueDelta, TrimRange trim)
{
    const auto range = selectedTimeRange(events, selection);
    if (!range)
        return std::nullopt;
    // The group's outer times limit the shift, so its spacing is kept, unlike in dragged. Events
    // from 1 to 2 nudged by -1.5 against a trim start of 0 move by -1.
    const double dt = std::min(std::max(timeDelta, trim.start - range->first), trim.end - range->second);
    QList<PedalEvent> result = events;
    for (PedalEvent &event : result) {
        if (!selection.contains(event.id))
            continue;
        // Widened so that a large delta cannot overflow int. One event leaving 0...127 refuses the
        // whole nudge, which keeps the differences between values.
        const qint64 value = qint64(event.value) + valueDelta;
        if (value < 0 || value > 127)
            return std::nullopt;
        event.time += dt;
        event.value = int(value);
    }
    // Reached when the trim range leaves no room to move. The negated comparison also refuses a
    // NaN shift.
    if (!(std::abs(dt) > 1e-7) && valueDelta == 0)
        return std::nullopt;
    return sortedByTime(std::move(result));
}

std::optional<QList<PedalEvent>> withoutSelected(const QList<PedalEvent> &events, const QSet<QString> &selection)
{
    QList<PedalEvent> result;
    result.reserve(events.size());
    for (const PedalEvent &event : events) {
        if (!selection.contains(event.id))
            result.append(event);
    }
    if (result.size() == events.size())
        return std::nullopt;
    return result;
}

// Scans every event, so the list need not be sorted; nullopt means that no event is selected.
std::optional<std::pair<double, double>> selectedTimeRange(const QList<PedalEvent> &events,
                                                           const QSet<QString> &selection)
{
    std::optional<std::pair<double, double>> range;
    for (const PedalEvent &event : events) {
        if (!selection.contains(event.id))
            continue;
        if (!range)
            range = std::pair{event.time, event.time};
        else
            range = std::pair{std::min(range->first, event.time), std::max(range->second, event.time)};
    }
    return range;
}

// A hit on a selected handle keeps the group, and a hit on another selects that one alone. nullopt
// means no handle was hit, which differs from an empty selection.
std::optional<QSet<QString>> rightClickSelection(const QList<LaneHandle> &handles, const QSet<QString> &selection,
                                                 QPointF point)
{
    const auto hit = nearestHandleHit(handles, point, pedalLaneGeometry::handleReach);
    if (!hit)
        return std::nullopt;
    const QString &id = handles[*hit].id;
    if (selection.contains(id))
        return selection;
    return QSet<QString>{id};
}

} // namespace pedalLaneEditing
