#pragma once

#include "model/EditCommand.h"
#include "model/EditDocument.h"
#include "pianoroll/LaneGeometry.h"
#include "pianoroll/VelocityLaneDrawing.h"
#include "pianoroll/VelocityLaneGesture.h"
#include "pianoroll/VelocityLaneLayers.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PianoRollView;
class TimelineAxis;

// The strip under the piano roll with one stem per note, its height standing
// for the velocity, on the shared time axis. Clicking knobs selects notes in
// the roll; dragging them changes the velocities of all selected notes; the
// top edge resizes the lane and the close box closes it. It holds no notes of
// its own: it reads and writes those of an EditDocument, and the selection of
// the roll. It reports each finished drag once and never records undo itself.
class VelocityLaneView final : public QWidget {
    Q_OBJECT

public:
    explicit VelocityLaneView(QWidget *parent = nullptr);
    ~VelocityLaneView() override;

    // Not owned: the owner sets them and clears them before they go away.
    const TimelineAxis *timeAxis = nullptr;
    QPointer<PianoRollView> pianoRoll; // the selection, the grid and the scroll wheel

    std::function<void()> onClose;
    std::function<void(double height)> onResize; // during a top-edge drag
    std::function<void(const NoteEdit &edit)> onChange; // a drag that changed velocities
    std::function<void(double seconds)> onPlayheadRequest; // a click on empty ground

    // The document whose notes are shown; until the owner sets one, the lane
    // keeps its own. Not owned.
    EditDocument &document() const { return *document_; }
    void setDocument(EditDocument *document);

    LaneGeometry laneGeometry() const;
    // The knobs of the stems as they are drawn now, y-up.
    QList<LaneHandle> knobs() const;
    // The one conversion from Qt's widget coordinates to the lane's y-up ones.
    QPointF viewPoint(QPointF widgetPosition) const;

    static const QString &laneToolTip();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool hasAnalysis() const;
    const BeatMapState &beatMap() const { return document_->beatMap(); }
    VelocityLaneScene currentScene() const;
    VelocityLaneCursors currentCursors(const LaneGeometry &geometry) const;
    void selectNotes(const QSet<QString> &ids);
    void endGesture();

    QPointer<EditDocument> document_;

    // A gesture under way: the screen y where it began (absent when idle),
    // and either a resize from a height or a velocity drag.
    std::optional<double> dragStartY_;
    double dragStartHeight_ = 0;
    bool resizing_ = false;
    std::optional<velocityLaneGesture::Drag> drag_;

    VelocityLaneLayers staticLayers_;
};
