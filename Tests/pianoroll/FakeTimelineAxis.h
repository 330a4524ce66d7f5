#pragma once

#include "pianoroll/WaveformRollHooks.h"
#include "waveform/TimelineAxis.h"

#include <QList>
#include <QMenu>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

// A time axis with settable state, standing in for the waveform view.
class FakeTimelineAxis final : public TimelineAxis, public WaveformRollHooks {
public:
    bool analysis = true;
    AxisGeometry geometry{10, 1, 0, 1000};
    QList<double> beats;
    QSet<int> barStarts;
    QSet<int> draggedBeats;
    double trimStart = 0;
    double trimEnd = 10;
    double playhead = 0;
    std::optional<double> playbackPosition;
    double pulseOpacity = 1;

    QList<double> zoomRequests;
    int wheelEventsPassedOn = 0;
    QList<double> beatMenuRequests;
    QMenu *beatMenu = nullptr;

    bool hasAnalysis() const override { return analysis; }
    AxisGeometry axisGeometry() const override
    {
        if (!analysis)
            return AxisGeometry{0, 1, 0, geometry.width};
        return geometry;
    }
    const QList<double> &axisBeats() const override { return beats; }
    const QSet<int> &axisBarStarts() const override { return barStarts; }
    QSet<int> activelyDraggedBeatIndices() const override { return draggedBeats; }
    int axisMeterNumerator() const override { return 4; }
    double axisTrimStart() const override { return trimStart; }
    double axisTrimEnd() const override { return trimEnd; }
    double axisPlayhead() const override { return playhead; }
    std::optional<double> axisPlaybackPosition() const override { return playbackPosition; }
    bool axisIsAnalyzing() const override { return false; }
    double editCursorPulseOpacity() const override { return pulseOpacity; }
    double axisAlpha() const override { return 1; }

    void setViewStart(double seconds) override { geometry.viewStart = seconds; }
    void setZoom(double zoom) override
    {
        zoomRequests.append(zoom);
        geometry.zoom = zoom;
    }
    void panHorizontally(double startViewStart, double dx) override
    {
        geometry.viewStart = startViewStart - dx * geometry.span() / std::max(geometry.width, 1.0);
    }
    void setAxisPlayhead(double seconds) override { playhead = seconds; }

    void scrollAxisWithWheel(QWheelEvent *) override { ++wheelEventsPassedOn; }
    QMenu *beatContextMenuAtX(double x) override
    {
        beatMenuRequests.append(x);
        return beatMenu;
    }
};
