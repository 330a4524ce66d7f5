#pragma once

#include "model/EditCommand.h"
#include "model/EditDocument.h"
#include "model/PedalEvent.h"
#include "pianoroll/LaneGeometry.h"
#include "pianoroll/PedalLaneDrawing.h"
#include "pianoroll/SceneImage.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class TimelineAxis;

// The sustain-pedal lane (controller 64) under the piano roll: the pedal as a
// step curve on the shared time axis, one round handle and value per event.
// A click on empty ground adds an event (the height is the depth); handles
// are selected and dragged in time and depth; Delete, Backspace or a right
// click removes the selection and Ctrl+A selects every event. The events are
// those of an EditDocument; the lane reports each finished edit once and
// never records undo itself.
class PedalLaneView final : public QWidget {
    Q_OBJECT

public:
    explicit PedalLaneView(QWidget *parent = nullptr);
    ~PedalLaneView() override;

    // Not owned: the owner sets them and clears them before they go away.
    const TimelineAxis *timeAxis = nullptr;
    QPointer<QWidget> pianoRoll; // receives the lane's scroll-wheel events

    std::function<void(const PedalEdit &edit)> onChange;   // a finished edit
    std::function<void(double seconds)> onPlayheadRequest; // the edit cursor should move here

    // The document whose pedal events are shown and edited; until the owner
    // sets one, the lane keeps its own. Not owned.
    EditDocument &document() const { return *document_; }
    void setDocument(EditDocument *document);

    // The document's events, stably sorted by time.
    const QList<PedalEvent> &events() const { return events_; }
    // Always ids of existing events: a new event list drops those it lacks.
    const QSet<QString> &selectedEventIDs() const { return selection_; }
    void setSelectedEventIDs(const QSet<QString> &ids);

    // The commands of the owner's shortcuts and zoom focus. Each returns
    // whether it did something; only a change of the events is reported.
    bool selectAdjacentEvent(int direction);
    bool moveSelectedEvents(double timeDelta, int valueDelta);
    bool deleteSelectedEvents();
    std::optional<std::pair<double, double>> selectedEventTimeRange() const;
    void selectAllEvents();

    LaneGeometry laneGeometry() const;
    QList<LaneHandle> handles() const; // as drawn now, y-up
    QPointF viewPoint(QPointF widgetPosition) const;

    static const QString &laneToolTip();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool hasAnalysis() const;
    void eventsDidChange();
    void commit(QList<PedalEvent> after);
    PedalLaneScene currentScene() const;
    void rightClick(QPointF point);

    QPointer<EditDocument> document_;
    QList<PedalEvent> events_;
    QSet<QString> selection_;

    // A gesture from a left press to its release.
    std::optional<QList<PedalEvent>> beforeDrag_;
    std::optional<QString> draggedEventID_;
    double dragAnchorTime_ = 0;
    QHash<QString, PedalEvent> originalEvents_;

    SceneImage<PedalLaneScene> image_;
};
