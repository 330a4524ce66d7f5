#pragma once

#include "model/EditDocument.h"
#include "model/MIDINotePreview.h"
#include "pianoroll/NoteGestureEngine.h"
#include "pianoroll/NoteHitTesting.h"
#include "pianoroll/PianoRollGeometry.h"
#include "pianoroll/PianoRollScene.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QMenu;
class QTimer;
class TimelineAxis;
class WaveformRollHooks;

// The MIDI note editor under the waveform. It has no time axis of its own: it
// reads the shared time axis, and pans and zooms it through the waveform. Its
// notes, and the beats and trim it draws, are those of an EditDocument.
// Vertically it shows pitches 0-127 as rows around `pitchCenter`. It reports
// to its owner only through the callbacks below and never records undo itself.
class PianoRollView final : public QWidget {
    Q_OBJECT

public:
    enum class PanAxis { undecided, horizontal, vertical };

    explicit PianoRollView(QWidget *parent = nullptr);
    ~PianoRollView() override;

    // View options, set by the owner; the roll reads them whenever it paints.
    bool interactionEnabled = true;
    bool showsKeyboardLegend = true;
    bool showsDrumLaneNames = true;
    bool showsNoteNames = true;
    double keyboardLegendWidth = 96;
    int gridSubdivision = 4; // grid and snap steps per beat; 1 or less: none
    bool snapsAnnotationsToGrid = true;

    // The time axis and the waveform view's extras. Not owned: the owner sets
    // them and must clear them before they go away.
    const TimelineAxis *timeAxis = nullptr;
    WaveformRollHooks *waveformHooks = nullptr;
    QPointer<QWidget> velocityLane;             // redrawn with the roll
    QPointer<QWidget> placeholderAlignmentView; // centres the empty-state caption

    bool annotationMode = false;
    QList<int> annotationPitches = defaultAnnotationPitches();

    std::function<void(const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after,
                       const QString &actionName)> onAnnotationChange;
    std::function<void(double seconds)> onAnnotationSelection;
    std::function<QMenu *()> onNoteContextMenu; // the owner keeps the menu
    std::function<void()> onVerticalViewport;

    QSet<QString> selectedAnnotationIDs;
    std::optional<QPointF> marqueeStart; // y-up view coordinates
    std::optional<QPointF> marqueeCurrent;

    double pitchCenter = 60;   // pitch at the vertical centre, fractional
    double pitchRowHeight = 9; // points per pitch row; the owner keeps it within 5...28

    static constexpr double minimumAnnotationDuration = 0.02;
    static QList<int> defaultAnnotationPitches(); // the drum rows
    static QList<int> melodicAnnotationPitches(); // 21...108

    // The document whose notes are shown and edited; until the owner sets
    // one, the roll keeps its own. Not owned.
    EditDocument &document() const { return *document_; }
    void setDocument(EditDocument *document);

    // The notes shown and edited. Any change of them, here or in the document,
    // re-sorts the derived lists, drops selected ids that no longer exist,
    // centres the view on the first notes of an empty roll, and redraws the
    // roll and the velocity lane.
    const QList<MIDINotePreview> &notes() const { return document_->notes(); }
    void setNotes(QList<MIDINotePreview> notes);
    const QList<MIDINotePreview> &orderedNotes() const { return orderedNotes_; }
    const QList<double> &prefixMaxEnds() const { return prefixMaxEnds_; }

    // Commits a velocity-lane drag: assigns `after` and reports the edit.
    void applyVelocityEdit(const QList<MIDINotePreview> &before, const QList<MIDINotePreview> &after);

    // The current mapping. Its time half is usable only while a waveform with
    // an analysis is attached (see canMapTime).
    PianoRollGeometry rollGeometry() const;
    bool canMapTime() const;
    // The one conversion from Qt's widget coordinates to the roll's y-up ones.
    QPointF viewPoint(QPointF widgetPosition) const;

    // `time` on the document's beat grid, as the snapping options say.
    double snappedTime(double time) const;
    std::optional<NoteEdgeHit> annotationResizeHit(QPointF viewPoint) const;
    std::optional<qsizetype> noteBodyHit(QPointF viewPoint) const; // index into notes()
    std::optional<AnnotationResizeEdge> noteResizeEdge(QPointF viewPoint) const;
    std::optional<QString> noteToolTip(QPointF viewPoint) const;
    // Selects the note under the point (keeping a selection that holds it)
    // and returns the owner's note menu; null when no note is hit or no menu
    // is offered.
    QMenu *noteContextMenu(QPointF viewPoint);

    static const QString &noteEditingToolTip();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void notesDidChange();
    bool hasAnalysis() const;
    void updateNoteEditCursor(QPointF widgetPosition, Qt::KeyboardModifiers modifiers);
    void cursorTick();

    // The mouse gestures (PianoRollView+Mouse.cpp).
    NoteGestureRoll gestureRoll() const;
    NoteGestureModel gestureModel() const;
    void pressGesture(QMouseEvent *event, int clickCount);
    void dragGesture(QMouseEvent *event);
    void applyGestureOutcome(NoteGestureModel &model, const NoteGestureOutcome &outcome, bool editBeforeSelection);

    PianoRollScene currentScene() const;
    PianoRollCursors currentCursors(const PianoRollGeometry &geometry) const;
    // The still layers of `scene`, drawn again only where they changed
    // (PianoRollView+LayerCache.cpp).
    const QImage &staticLayers(const PianoRollScene &scene);
    std::optional<int> scrolledPixels(const PianoRollScene &scene) const;
    std::optional<QList<QPair<int, int>>> editedColumns(const PianoRollScene &scene) const;
    void scrollStaticLayers(const PianoRollScene &scene, int pixels);
    void repaintColumns(const PianoRollScene &scene, int fromPixel, int toPixel);
    // The strip of the roll that a cursor line at time t covers.
    QRect cursorStrip(const PianoRollGeometry &geometry, std::optional<double> t) const;

    QPointer<EditDocument> document_;
    QList<MIDINotePreview> orderedNotes_;
    std::vector<qsizetype> drawingOrder_; // the document's index of each of orderedNotes_
    QList<double> prefixMaxEnds_;

    NoteGestureEngine gesture_;

    QTimer *cursorTimer_ = nullptr;
    QString toolTip_;

    PianoRollScene paintedScene_;
    QImage staticLayers_;
    QRect paintedEditCursorStrip_;
    PianoRollCursors paintedCursors_;
};
