#include "pianoroll/PianoRollView.h"

#include "timeline/GridSnapping.h"
#include "timeline/TimelineAxis.h"
#include "timeline/UpwardCanvas.h"

#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct NoteOrderKey {
    double start;
    int pitch;
    qsizetype index;
    bool operator<(const NoteOrderKey &other) const
    {
        if (start != other.start)
            return start < other.start;
        return pitch != other.pitch ? pitch < other.pitch : index < other.index;
    }
};

// Keys a few places out of order are put right by insertion, a few moves
// each; others are sorted afresh.
void sortNoteOrderKeys(std::vector<NoteOrderKey> &keys)
{
    size_t movesLeft = 8 * keys.size() + 64;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (!(keys[i] < keys[i - 1]))
            continue;
        const NoteOrderKey moving = keys[i];
        size_t j = i;
        for (; j > 0 && moving < keys[j - 1] && movesLeft > 0; --j, --movesLeft)
            keys[j] = keys[j - 1];
        keys[j] = moving;
        if (movesLeft == 0) {
            std::sort(keys.begin(), keys.end());
            return;
        }
    }
}

} // namespace

PianoRollView::PianoRollView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::OpenHandCursor);

    // Lets the pulsing edit cursor follow the waveform's pulse while idle. The
    // timer is a child, so it stops when the roll goes away.
    cursorTimer_ = new QTimer(this);
    cursorTimer_->setTimerType(Qt::PreciseTimer);
    cursorTimer_->setInterval(std::chrono::milliseconds(42)); // 1/24 s
    connect(cursorTimer_, &QTimer::timeout, this, &PianoRollView::cursorTick);
    cursorTimer_->start();

    setDocument(new EditDocument(this));
}

void PianoRollView::setDocument(EditDocument *document)
{
    if (!document || document == document_)
        return;
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    connect(document_, &EditDocument::notesChanged, this, [this] { notesDidChange(); });
    connect(document_, &EditDocument::beatMapChanged, this, [this] { update(); });
    notesDidChange();
}

bool PianoRollView::hasAnalysis() const
{
    return timeAxis && timeAxis->hasAnalysis();
}

PianoRollView::~PianoRollView() = default;

QList<int> PianoRollView::melodicAnnotationPitches()
{
    QList<int> pitches;
    for (int pitch = 21; pitch <= 108; ++pitch)
        pitches.append(pitch);
    return pitches;
}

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
    document_->setNotes(std::move(notes), EditDocument::Change::loaded);
}

void PianoRollView::notesDidChange()
{
    const bool wasEmpty = orderedNotes_.isEmpty();
    const QList<MIDINotePreview> &notes = document_->notes();
    // By start, then pitch, then the document's order: the notes' keys are
    // sorted, not the notes, which are large to move. An edit moves few
    // notes, so the last order, where it still fits, is nearly this one.
    std::vector<NoteOrderKey> keys;
    keys.reserve(size_t(notes.size()));
    if (drawingOrder_.size() == size_t(notes.size())) {
        for (const qsizetype index : drawingOrder_)
            keys.push_back({notes[index].start, notes[index].pitch, index});
    } else {
        for (qsizetype i = 0; i < notes.size(); ++i)
            keys.push_back({notes[i].start, notes[i].pitch, i});
    }
    sortNoteOrderKeys(keys);
    drawingOrder_.clear();
    for (const NoteOrderKey &key : keys)
        drawingOrder_.push_back(key.index);
    bool documentOrder = true;
    for (size_t i = 0; i < drawingOrder_.size() && documentOrder; ++i)
        documentOrder = drawingOrder_[i] == qsizetype(i);
    if (documentOrder) {
        orderedNotes_ = notes; // shared, not copied
    } else {
        orderedNotes_.clear();
        orderedNotes_.reserve(notes.size());
        for (const qsizetype index : drawingOrder_)
            orderedNotes_.append(notes[index]);
    }

    prefixMaxEnds_.clear();
    prefixMaxEnds_.reserve(orderedNotes_.size());
    double running = 0;
    for (const MIDINotePreview &note : std::as_const(orderedNotes_)) {
        running = std::max(running, note.end);
        prefixMaxEnds_.append(running);
    }

    // Ids of notes that are gone must not stay selected: the commands would
    // otherwise act on, and report, notes that do not exist.
    if (!selectedAnnotationIDs.isEmpty()) {
        QSet<QString> present;
        for (const MIDINotePreview &note : notes) {
            if (selectedAnnotationIDs.contains(note.id))
                present.insert(note.id);
        }
        if (present.size() != selectedAnnotationIDs.size())
            selectedAnnotationIDs = present;
    }

    if (wasEmpty && !notes.isEmpty()) {
        const auto [lowest, highest] = std::minmax_element(
            notes.cbegin(), notes.cend(),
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
    document_->setNotes(after);
    if (onAnnotationChange)
        onAnnotationChange(before, after, QStringLiteral("Change Note Velocity"));
}

PianoRollGeometry PianoRollView::rollGeometry() const
{
    AxisGeometry axis;
    if (hasAnalysis())
        axis = timeAxis->axisGeometry();
    else
        axis.duration = 0; // no time can be mapped
    return PianoRollGeometry(axis, width(), height(), pitchCenter, pitchRowHeight);
}

bool PianoRollView::canMapTime() const
{
    return hasAnalysis() && rollGeometry().canMapTime();
}

QPointF PianoRollView::viewPoint(QPointF widgetPosition) const
{
    return UpwardCanvas{double(height())}.point(widgetPosition.x(), widgetPosition.y());
}

double PianoRollView::snappedTime(double time) const
{
    return snappedToBeatGrid(time, document_->beatMap().beats, gridSubdivision, snapsAnnotationsToGrid);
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
    if (!hasAnalysis() || timeAxis->axisPlaybackPosition())
        return;
    const PianoRollScene scene = currentScene();
    if (!(scene == paintedScene_) || staticLayers_.isNull()) {
        update();
        return;
    }
    // Only the pulsing edit cursor moves: repaint the strips it left and
    // enters, and nothing while it looks as it was painted.
    const PianoRollCursors cursors = currentCursors(scene.geometry);
    if (cursors.paintsLike(paintedCursors_))
        return;
    const QRect strip = cursorStrip(scene.geometry, cursors.editCursorTime);
    const QRect dirty = strip.united(paintedEditCursorStrip_);
    if (!dirty.isEmpty())
        update(dirty);
}
