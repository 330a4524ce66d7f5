#include "pianoroll/PianoRollView.h"

#include "pianoroll/GridSnapping.h"
#include "waveform/TimelineAxis.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>

PianoRollView::PianoRollView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);

    // Lets the pulsing edit cursor follow the waveform's pulse while idle. The
    // timer is a child, so it stops when the roll goes away.
    m_cursorTimer = new QTimer(this);
    m_cursorTimer->setTimerType(Qt::PreciseTimer);
    m_cursorTimer->setInterval(std::chrono::milliseconds(42)); // 1/24 s
    connect(m_cursorTimer, &QTimer::timeout, this, &PianoRollView::cursorTick);
    m_cursorTimer->start();
}

PianoRollView::~PianoRollView() = default;

QList<int> PianoRollView::defaultAnnotationPitches()
{
    return {35, 36, 37, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 55, 57};
}

const QString &PianoRollView::noteEditingToolTip()
{
    static const QString text = QStringLiteral(
        "Drag to edit \u00B7 Option-drag to copy \u00B7 Right-click for note operations");
    return text;
}

void PianoRollView::setNotes(QList<MIDINotePreview> notes)
{
    QList<MIDINotePreview> previous = std::exchange(m_notes, std::move(notes));
    notesDidChange(previous);
}

void PianoRollView::notesDidChange(const QList<MIDINotePreview> &previous)
{
    m_orderedNotes = m_notes;
    std::stable_sort(m_orderedNotes.begin(), m_orderedNotes.end(),
                     [](const MIDINotePreview &a, const MIDINotePreview &b) {
                         if (a.start != b.start)
                             return a.start < b.start;
                         return a.pitch < b.pitch;
                     });

    m_prefixMaxEnds.clear();
    m_prefixMaxEnds.reserve(m_orderedNotes.size());
    double running = 0;
    for (const MIDINotePreview &note : std::as_const(m_orderedNotes)) {
        running = std::max(running, note.end);
        m_prefixMaxEnds.append(running);
    }

    // Ids of notes that are gone must not stay selected: the commands would
    // otherwise act on, and report, notes that do not exist.
    if (!selectedAnnotationIDs.isEmpty()) {
        QSet<QString> present;
        for (const MIDINotePreview &note : std::as_const(m_notes)) {
            if (selectedAnnotationIDs.contains(note.id))
                present.insert(note.id);
        }
        if (present.size() != selectedAnnotationIDs.size())
            selectedAnnotationIDs = present;
    }

    if (previous.isEmpty() && !m_notes.isEmpty()) {
        const auto [lowest, highest] = std::minmax_element(
            m_notes.cbegin(), m_notes.cend(),
            [](const MIDINotePreview &a, const MIDINotePreview &b) { return a.pitch < b.pitch; });
        pitchCenter = double(qint64(lowest->pitch) + qint64(highest->pitch)) / 2;
        if (onVerticalViewport)
            onVerticalViewport();
    }

    update();
    if (velocityLane)
        velocityLane->update();
}

void PianoRollView::applyVelocityEdit(const QList<MIDINotePreview> &before,
                                      const QList<MIDINotePreview> &after)
{
    setNotes(after);
    if (onAnnotationChange)
        onAnnotationChange(before, after, QStringLiteral("Change Note Velocity"));
}

PianoRollGeometry PianoRollView::rollGeometry() const
{
    AxisGeometry axis;
    if (waveform && waveform->hasAnalysis())
        axis = waveform->axisGeometry();
    else
        axis.duration = 0; // no time can be mapped
    return PianoRollGeometry(axis, width(), height(), pitchCenter, pitchRowHeight);
}

bool PianoRollView::canMapTime() const
{
    return waveform && waveform->hasAnalysis() && rollGeometry().canMapTime();
}

QPointF PianoRollView::viewPoint(QPointF widgetPosition) const
{
    return {widgetPosition.x(), height() - widgetPosition.y()};
}

double PianoRollView::snappedTime(double time, const TimelineAxis &axis) const
{
    return snappedToBeatGrid(time, axis.axisBeats(), gridSubdivision, snapsAnnotationsToGrid);
}

void PianoRollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->size() == event->oldSize())
        return;
    update();
    if (onVerticalViewport)
        onVerticalViewport();
}

void PianoRollView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    if (event->pos() != event->oldPos() && onVerticalViewport)
        onVerticalViewport();
}

void PianoRollView::cursorTick()
{
    if (!waveform || !waveform->hasAnalysis() || waveform->axisPlaybackPosition())
        return;
    const PianoRollScene scene = currentScene();
    if (!(scene == m_paintedScene) || m_staticLayers.isNull()) {
        update();
        return;
    }
    // Only the pulsing edit cursor moves: repaint the strips it left and enters.
    const QRect strip = cursorStrip(scene.geometry, currentCursors(scene.geometry).editCursorTime);
    const QRect dirty = strip.united(m_paintedEditCursorStrip);
    if (!dirty.isEmpty())
        update(dirty);
}
