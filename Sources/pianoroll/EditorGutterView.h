#pragma once

#include "pianoroll/EditorGutterDrawing.h"
#include "pianoroll/SceneImage.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class PianoRollView;

// The strip at the left edge of the editor stage: five ticks beside the
// waveform and a keyboard whose keys line up with the roll's pitch rows,
// named by octave or, for a drum kit, by drum. Its right edge is a handle:
// dragging it asks for a width, a click toggles collapsed and expanded.
// Collapsed (20 points or narrower) it shows a chevron and its edge. It owns
// no layout or settings; it reads the roll and the waveform and changes
// neither.
class EditorGutterView final : public QWidget {
    Q_OBJECT

public:
    explicit EditorGutterView(QWidget *parent = nullptr);

    // Not owned; set by the owner, read at every redraw.
    QPointer<PianoRollView> pianoRoll; // the rows the keyboard follows
    QPointer<QWidget> waveform;        // locates the scale
    double pianoRollHeight = 145;      // as the owner last laid them out
    double velocityLaneHeight = 0;     // 0 when no controller lane is shown
    bool showsKeyboard = true;
    bool showsDrumNames = true;

    std::function<void(double width)> onResize; // during an edge drag
    std::function<void()> onToggle;             // an edge click without a drag
    // Draws the chevron of the collapsed gutter in a box, when the owner has
    // the symbol; without it the collapsed gutter shows only its edge.
    std::function<void(QPainter &painter, const QRectF &box)> drawChevron;

    // The roll's extent beside the gutter, y-up; empty when no keyboard is shown.
    QRectF keyboardRect() const;
    // The waveform's extent beside the gutter, y-up; empty without one.
    QRectF scaleRect() const;
    EditorGutterScene currentScene() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // The part of `view`'s rectangle beside the gutter, y-up.
    QRectF besideGutter(const QWidget *view) const;

    std::optional<double> dragStartX_; // screen x; absent when no edge gesture runs
    double originalWidth_ = 96;
    bool didDrag_ = false;

    SceneImage<EditorGutterScene> image_;
};
