#pragma once

#include <QComboBox>
#include <QPolygonF>
#include <utility>

// A dark, flat pop-up button of the dialogs: a rounded panel with the chosen
// item at its left and two small chevrons of its own at its right.
class NeutralPopUpButton : public QComboBox {
    Q_OBJECT

public:
    explicit NeutralPopUpButton(const QRect &frame, QWidget *parent = nullptr);

    // The two chevrons of a button of `size`: the upper one pointing up, the
    // lower one pointing down, 11 points from the right edge.
    static std::pair<QPolygonF, QPolygonF> chevrons(const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;
};
