#pragma once

#include <QWidget>
#include <functional>

// The bar between the audio pane and the MIDI pane. Dragging reports each
// vertical movement; a double click asks to balance the panes.
class EditorDividerHandle : public QWidget {
    Q_OBJECT

public:
    // Points moved since the previous mouse event, positive upward.
    std::function<void(double)> onDrag;
    std::function<void()> onDoubleClick;
    double previousWindowY = 0; // window coordinates, growing upward

    explicit EditorDividerHandle(QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
