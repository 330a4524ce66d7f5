#pragma once

#include <QWidget>
#include <functional>

// A small knob beside an editor. Dragging it up or down scales a value
// exponentially from where the drag began: 55 points up doubles it, 55 down
// halves it, within fixed limits.
class KnobHandle : public QWidget {
    Q_OBJECT

public:
    struct Limits {
        double lower;
        double upper;
    };

    std::function<void(double)> onChange;
    double value = 1;
    double dragOriginY = 0; // window coordinates, growing upward
    double dragOriginValue = 1;

    // `toolTipTemplate` holds "%1" where the value goes while dragging; the tool
    // tip starts with the template's text without it.
    KnobHandle(Limits limits, QString toolTipTemplate, QWidget *parent = nullptr);

    // The value after a drag that rose `risePoints` from where it began.
    static double valueAfterDrag(double originValue, double risePoints, Limits limits);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // The glyph drawn on the knob around the centre of its bounds.
    virtual void drawGlyph(QPainter &painter, QPointF centre) const = 0;

private:
    Limits limits;
    QString toolTipTemplate;
};

// The waveform's gain knob, from 0.5 to 8.
class WaveformGainHandle : public KnobHandle {
    Q_OBJECT

public:
    explicit WaveformGainHandle(QWidget *parent = nullptr);

protected:
    void drawGlyph(QPainter &painter, QPointF centre) const override;
};

// The piano roll's note-row zoom knob, from 0.55 to 3.
class PianoRollZoomHandle : public KnobHandle {
    Q_OBJECT

public:
    explicit PianoRollZoomHandle(QWidget *parent = nullptr);

protected:
    void drawGlyph(QPainter &painter, QPointF centre) const override;
};
