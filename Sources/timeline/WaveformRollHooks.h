#pragma once

#include <QSet>

class QMenu;
class QWheelEvent;

// What the editors under the waveform ask of the waveform view beyond the
// shared axis and the document: how its drawing looks right now (the beats
// being dragged, the edit-cursor pulse, its fade-in, the analysis in
// progress), and two gestures it owns: plain scrolling, and the beat menu for
// a right click that hits no note; and the moves of the shared axis they ask
// for.
class WaveformRollHooks {
public:
    virtual ~WaveformRollHooks() = default;

    virtual QSet<int> activelyDraggedBeatIndices() const = 0;
    virtual double editCursorPulseOpacity() const = 0;
    virtual double axisAlpha() const = 0; // below 1 while a fade-in runs
    virtual bool axisIsAnalyzing() const = 0;

    // Pans the time axis as a wheel event over the waveform would.
    virtual void scrollAxisWithWheel(QWheelEvent *event) = 0;
    // Zooms the time axis about the waveform's zoom focus.
    virtual void zoomAxis(double zoom) = 0;
    // Shows the time axis from `viewStart` on, as a pan of the waveform would.
    virtual void panAxisTo(double viewStart) = 0;
    // The beat menu for a beat near x (in the waveform's own coordinates), or
    // null. Selects that beat and moves the playhead to it, as a right click
    // on the waveform does.
    virtual QMenu *beatContextMenuAtX(double x) = 0;
};
