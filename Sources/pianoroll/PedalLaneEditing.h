#pragma once

#include "model/EditCommand.h"
#include "model/PedalEvent.h"
#include "pianoroll/LaneGeometry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

// The pedal lane's edits as plain functions of values: mouse presses and
// drags, and the commands the keyboard shortcuts call.
namespace pedalLaneEditing {

inline const QString &pedalEditName()
{
    static const QString name = QStringLiteral("Edit Sustain Pedal");
    return name;
}

// The events stably sorted by time: equal times keep their order.
QList<PedalEvent> sortedByTime(QList<PedalEvent> events);

// The ids of `selection` that some event still carries.
QSet<QString> presentIDs(const QSet<QString> &selection, const QList<PedalEvent> &events);

struct TrimRange {
    double start = 0;
    double end = 0;
};

// What a left press does: it grabs the handle under it, or adds an event of
// the depth under it, and moves the edit cursor to the clicked time.
struct Press {
    QList<PedalEvent> events; // sorted; with the new event when one was added
    QSet<QString> selection;
    std::optional<QString> draggedID; // absent: a Shift-click that deselected
    double anchorTime = 0;            // the grabbed or added event's time
    QHash<QString, PedalEvent> originals; // the selected events, by id
    std::optional<double> playhead;   // the clicked time, clamped to the trim
};
Press press(const QList<PedalEvent> &events, const QSet<QString> &selection, const QList<LaneHandle> &handles,
            const LaneGeometry &geometry, TrimRange trim, QPointF point, bool shift, const QString &newID);

// The events at a drag step: every grabbed event moves by `dt` from its own
// start, each clamped to the trim on its own, and takes the depth `value`.
QList<PedalEvent> dragged(const QList<PedalEvent> &events, const QHash<QString, PedalEvent> &originals, double dt,
                          int value, TrimRange trim);

// The edit a finished gesture reports, when it changed the events.
std::optional<PedalEdit> finishedEdit(const QList<PedalEvent> &before, const QList<PedalEvent> &after);

// The event that selecting the previous (direction < 0) or next one picks.
std::optional<PedalEvent> adjacentEvent(const QList<PedalEvent> &events, const QSet<QString> &selection,
                                        int direction);

// The events with the selection nudged as one group, its time offset limited
// to keep the group in the trim; absent when the nudge is refused (a value
// would leave 0...127) or changes nothing.
std::optional<QList<PedalEvent>> nudged(const QList<PedalEvent> &events, const QSet<QString> &selection,
                                        double timeDelta, int valueDelta, TrimRange trim);

// The events without the selected ones; absent when no event is selected.
std::optional<QList<PedalEvent>> withoutSelected(const QList<PedalEvent> &events, const QSet<QString> &selection);

// The earliest and latest times of the selected events.
std::optional<std::pair<double, double>> selectedTimeRange(const QList<PedalEvent> &events,
                                                           const QSet<QString> &selection);

// The selection a right click deletes: the whole selection on a selected
// handle, that event alone on another; absent off every handle.
std::optional<QSet<QString>> rightClickSelection(const QList<LaneHandle> &handles, const QSet<QString> &selection,
                                                 QPointF point);

} // namespace pedalLaneEditing
