/*
 * Ties the lane to its document, the shared axis and the roll. Changes in the document schedule a
 * repaint, and painting and pointer handling then read the current state through the getters here.
 */
#include "pianoroll/VelocityLaneView.h"

#include "pianoroll/PianoRollView.h"
#include "pianoroll/VelocityLaneGeometry.h"
#include "timeline/TimelineAxis.h"
#include "timeline/UpwardCanvas.h"

VelocityLaneView::VelocityLaneView(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(laneToolTip());
    // Gives document_ a target from the start; the lane is its parent and deletes it.
    setDocument(new EditDocument(this));
}

VelocityLaneView::~VelocityLaneView() = default;

const QString &VelocityLaneView::laneToolTip()
{
    static const QString text = QStringLiteral("MIDI note velocity");
    return text;
}

void VelocityLaneView::setDocument(EditDocument *document)
{
    // Null is ignored because document() dereferences the pointer unchecked.
    if (!document || document == document_)
        return;
    // Otherwise the former document would go on triggering repaints.
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    connect(document_, &EditDocument::notesChanged, this, [this] { update(); });
    connect(document_, &EditDocument::beatMapChanged, this, [this] { update(); });
    update();
}

bool VelocityLaneView::hasAnalysis() const
{
    return timeAxis && timeAxis->hasAnalysis();
}

LaneGeometry VelocityLaneView::laneGeometry() const
{
    return LaneGeometry::onAxis(timeAxis, width(), height());
}

QList<LaneHandle> VelocityLaneView::knobs() const
{
    if (!hasAnalysis() || !pianoRoll)
        return {};
    return velocityLaneGeometry::knobs(document_->notes(), laneGeometry(), beatMap().trimStart, beatMap().trimEnd);
}

QPointF VelocityLaneView::viewPoint(QPointF widgetPosition) const
{
    return UpwardCanvas{double(height())}.point(widgetPosition.x(), widgetPosition.y());
}

void VelocityLaneView::selectNotes(const QSet<QString> &ids)
{
    if (!pianoRoll)
        return;
    // The roll holds the only copy of the selection, so both widgets need a repaint.
    pianoRoll->selectedAnnotationIDs = ids;
    pianoRoll->update();
    update();
}
