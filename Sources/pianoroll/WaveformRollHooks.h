#pragma once

class QMenu;
class QWheelEvent;

// What the roll asks of the waveform view beyond the shared axis: it passes
// plain scrolling on to the waveform's own wheel handling, and falls back to
// the waveform's beat menu on a right click that hits no note. The waveform
// view implements it next to TimelineAxis.
class WaveformRollHooks {
public:
    virtual ~WaveformRollHooks() = default;

    // Pans the time axis as a wheel event over the waveform would.
    virtual void scrollAxisWithWheel(QWheelEvent *event) = 0;
    // The beat menu for a beat near x (in the waveform's own coordinates), or
    // null. Selects that beat and moves the playhead to it, as a right click
    // on the waveform does.
    virtual QMenu *beatContextMenuAtX(double x) = 0;
};
