#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/NoteEditOrdering.h"
#include "pianoroll/NoteGestureEdits.h"
#include "pianoroll/NoteHitTesting.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// One mouse event as the gesture engine sees it: a point in the roll's y-up
// view coordinates, the two modifiers it reads, and the click count.
struct NoteGesturePointer {
    QPointF point;
    bool shift = false;
    bool copy = false; // the copy modifier
    int clickCount = 1;
};

// What the engine reads of the roll at each event.
struct NoteGestureRoll {
    PianoRollGeometry geometry; // its time half maps only with an analysis
    bool annotationMode = false;
    bool interactionEnabled = true;
    bool hasWaveform = false; // a time axis is attached
    bool hasAnalysis = false; // ... and it has an analysis
    QList<int> annotationPitches;
    std::function<double(double)> snappedTime; // unchanged times when not set
    double waveformWidth = 0; // horizontal pans are measured across the waveform
};

// The parts of the roll a gesture edits.
struct NoteGestureModel {
    QList<MIDINotePreview> notes;
    QSet<QString> selection;
    double pitchCenter = 60;
};

struct NoteGestureEdit {
    QList<MIDINotePreview> before;
    QList<MIDINotePreview> after;
    QString actionName;
    bool operator==(const NoteGestureEdit &) const = default;
};

// What one event asks of the roll. A press reports `selectionTime` before
// `edit` (an added note); a release reports `edit` first.
struct NoteGestureOutcome {
    bool notesChanged = false; // a live value for the document, not yet an undo step
    bool selectionChanged = false;
    bool redraw = false;
    bool verticalViewportChanged = false;
    std::optional<double> selectionTime;
    std::optional<NoteGestureEdit> edit; // one undo step
    std::optional<double> viewStart;     // a horizontal pan of the time axis
    enum class Cursor { unchanged, openHand, closedHand };
    Cursor cursor = Cursor::unchanged;
};

// The mouse grammar of the roll: a press picks a gesture (select, move,
// resize, copy, marquee, pan, or add a note on a double click), drag events
// recompute it from the state saved at the press, and the release turns a
// gesture that changed the notes into one edit. Pure: the widget feeds it
// events and applies the outcomes.
class NoteGestureEngine {
public:
    enum class PanAxis { undecided, horizontal, vertical };

    NoteGestureEngine() = default;
    // It keeps look-ups into its own saved notes.
    NoteGestureEngine(const NoteGestureEngine &) = delete;
    NoteGestureEngine &operator=(const NoteGestureEngine &) = delete;

    NoteGestureOutcome press(const NoteGestureRoll &roll, NoteGestureModel &model, const NoteGesturePointer &pointer);
    NoteGestureOutcome drag(const NoteGestureRoll &roll, NoteGestureModel &model, const NoteGesturePointer &pointer);
    NoteGestureOutcome release(const NoteGestureRoll &roll, NoteGestureModel &model);

    // The gesture in progress.
    const std::optional<QString> &draggedAnnotationID() const { return draggedAnnotationID_; }
    std::optional<AnnotationResizeEdge> annotationResizeEdge() const { return annotationResizeEdge_; }
    std::optional<PanAxis> panAxis() const { return panAxis_; }
    bool copyDragRequested() const { return copyDragRequested_; }
    bool didCopyDuringDrag() const { return didCopyDuringDrag_; }
    std::optional<QPointF> marqueeStart() const { return marqueeStart_; }
    std::optional<QPointF> marqueeCurrent() const { return marqueeCurrent_; }

private:
    bool canEditNotes(const NoteGestureRoll &roll) const;
    void startPan(const NoteGestureRoll &roll, const NoteGestureModel &model, QPointF point);
    NoteGestureOutcome pressOnNote(const NoteGestureRoll &roll, NoteGestureModel &model,
                                   const NoteGesturePointer &pointer, qsizetype pressed,
                                   std::optional<AnnotationResizeEdge> edge);
    NoteGestureOutcome pressOnEmptySpace(const NoteGestureRoll &roll, NoteGestureModel &model,
                                         const NoteGesturePointer &pointer);
    NoteGestureOutcome addNote(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point);
    void beginCopy(NoteGestureModel &model, NoteGestureOutcome &outcome);
    bool dragNote(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point);
    void stepMarquee(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point,
                     NoteGestureOutcome &outcome);
    void stepPan(const NoteGestureRoll &roll, NoteGestureModel &model, QPointF point, NoteGestureOutcome &outcome);
    double snapped(const NoteGestureRoll &roll, double time) const;
    QString actionName() const;
    void reset();

    std::optional<QString> draggedAnnotationID_;
    double annotationDragOffset_ = 0;
    std::optional<AnnotationResizeEdge> annotationResizeEdge_;
    std::optional<QList<MIDINotePreview>> annotationBeforeDrag_;
    QList<MIDINotePreview> annotationDragOriginals_; // the selected notes at the press, in `notes` order
    std::optional<SamePitchNeighbours> neighboursBeforeDrag_; // of *annotationBeforeDrag_
    noteGestureEdits::NoteIndex liveIndex_;
    bool copyDragRequested_ = false;
    bool didCopyDuringDrag_ = false;

    std::optional<QPointF> marqueeStart_;
    std::optional<QPointF> marqueeCurrent_;

    std::optional<PanAxis> panAxis_;
    QPointF dragOrigin_;
    double dragOriginViewStart_ = 0;
    double dragOriginPitchCenter_ = 60;
};
