/*
 * Holds a time-sorted copy of the document's pedal events and the ids selected among them. A
 * command computes a whole new list from that copy and commits it to the document, whose change
 * signal refreshes the copy and prunes the selection. The commit then reports the lists before and
 * after through onChange. Changes to the selection alone are not reported as edits.
 */
#include "pianoroll/PedalLaneView.h"

#include "pianoroll/PedalLaneEditing.h"
#include "pianoroll/PedalLaneGeometry.h"
#include "timeline/TimelineAxis.h"
#include "timeline/UpwardCanvas.h"

PedalLaneView::PedalLaneView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole dirty rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setToolTip(laneToolTip());
    // Gives the lane a document from the start, since other methods dereference document_
    // unchecked. As a child of the lane it lives on after the owner sets another one.
    setDocument(new EditDocument(this));
}

PedalLaneView::~PedalLaneView() = default;

const QString &PedalLaneView::laneToolTip()
{
    static const QString text =
        QStringLiteral("Sustain pedal (MIDI CC64) \u00B7 vertical position sets pedal depth from 0 to 127");
    return text;
}

void PedalLaneView::setDocument(EditDocument *document)
{
    if (!document || document == document_)
        return;
    // The pointer is null if the old document was destroyed. Otherwise its signal must be cut off,
    // or changes there would go on refreshing this lane.
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    connect(document_, &EditDocument::pedalEventsChanged, this, [this] { eventsDidChange(); });
    eventsDidChange();
}

void PedalLaneView::eventsDidChange()
{
    // The list comes first, because the selection is filtered against it.
    events_ = pedalLaneEditing::sortedByTime(document_->pedalEvents());
    selection_ = pedalLaneEditing::presentIDs(selection_, events_);
    update();
}

void PedalLaneView::setSelectedEventIDs(const QSet<QString> &ids)
{
    selection_ = pedalLaneEditing::presentIDs(ids, events_);
    update();
}

bool PedalLaneView::hasAnalysis() const
{
    return timeAxis && timeAxis->hasAnalysis();
}

LaneGeometry PedalLaneView::laneGeometry() const
{
    return LaneGeometry::onAxis(timeAxis, width(), height());
}

QList<LaneHandle> PedalLaneView::handles() const
{
    const LaneGeometry geometry = laneGeometry();
    // rightClick does no axis check of its own and relies on this empty list to hit nothing.
    if (!hasAnalysis() || !geometry.canMapTime())
        return {};
    return pedalLaneGeometry::handles(events_, geometry);
}

QPointF PedalLaneView::viewPoint(QPointF widgetPosition) const
{
    return UpwardCanvas{double(height())}.point(widgetPosition.x(), widgetPosition.y());
}

void PedalLaneView::commit(QList<PedalEvent> after)
{
    // Read before the write, which replaces the list; `after` is moved only at its last use.
    const QList<PedalEvent> before = document_->pedalEvents();
    document_->setPedalEvents(after);
    if (onChange)
        onChange(PedalEdit{pedalLaneEditing::pedalEditName(), before, std::move(after)});
}

bool PedalLaneView::selectAdjacentEvent(int direction)
{
    const std::optional<PedalEvent> target = pedalLaneEditing::adjacentEvent(events_, selection_, direction);
    if (!target)
        return false;
    selection_ = {target->id};
    if (timeAxis && onPlayheadRequest)
        onPlayheadRequest(target->time);
    update();
    return true;
}

bool PedalLaneView::moveSelectedEvents(double timeDelta, int valueDelta)
{
    if (selection_.isEmpty() || !timeAxis)
        return false;
    const BeatMapState &map = document_->beatMap();
    std::optional<QList<PedalEvent>> after =
        pedalLaneEditing::nudged(events_, selection_, timeDelta, valueDelta, {map.trimStart, map.trimEnd});
    if (!after)
        return false;
    // Read before the list is moved into commit. Events at 2 and 3 s nudged by 0.5 s send the edit
    // cursor to 2.5 s.
    const double earliest = pedalLaneEditing::selectedTimeRange(*after, selection_)->first;
    commit(std::move(*after));
    if (onPlayheadRequest)
        onPlayheadRequest(earliest);
    return true;
}

bool PedalLaneView::deleteSelectedEvents()
{
    std::optional<QList<PedalEvent>> after = pedalLaneEditing::withoutSelected(events_, selection_);
    if (!after)
        return false; // nothing selected exists: nothing to report or undo
    // Cleared only once withoutSelected has used it, and before commit, so that change handlers
    // don't see the deleted ids.
    selection_.clear();
    commit(std::move(*after));
    return true;
}

std::optional<std::pair<double, double>> PedalLaneView::selectedEventTimeRange() const
{
    return pedalLaneEditing::selectedTimeRange(events_, selection_);
}

void PedalLaneView::selectAllEvents()
{
    selection_.clear();
    for (const PedalEvent &event : std::as_const(events_))
        selection_.insert(event.id);
    update();
}
