/*
 * Answers the axis and roll-hook queries from public fields that a test sets directly, and logs
 * zoom, pan, wheel and beat menu requests for the test to inspect. Zoom and pan requests also
 * change the geometry, so later queries see their effect. Beats and trim live in the document's
 * beat map.
 */
#pragma once

#include "model/EditDocument.h"
#include "timeline/TimelineAxis.h"
#include "timeline/WaveformRollHooks.h"

#include <QList>
#include <QMenu>
#include <QSet>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

// A time axis with settable state and the document it draws, standing in for
// the waveform view.
class FakeTimelineAxis final : public TimelineAxis, public WaveformRollHooks {
public:
    // The trim spans the whole default geometry, whose length is also 10.
    FakeTimelineAxis() { setTrim(0, 10); }

    bool analysis = true;
    AxisGeometry geometry{10, 1, 0, 1000};
    EditDocument document;
    QSet<int> draggedBeats;
    double playhead = 0;
    std::optional<double> playbackPosition;
    double pulseOpacity = 1;

    QList<double> zoomRequests;
    QList<double> viewStartRequests;
    int wheelEventsPassedOn = 0;
    QList<double> beatMenuRequests;
    // Neither created nor deleted here: beatContextMenuAtX hands it out as it stands, null until a
    // test sets it.
    QMenu *beatMenu = nullptr;

    void setBeats(QList<double> beats)
    {
        // The map is copied, changed and set back whole, so the trim and the bar starts survive a
        // change of beats.
        BeatMapState map = document.beatMap();
        map.beats = std::move(beats);
        document.setBeatMap(std::move(map));
    }
    void setTrim(double start, double end)
    {
        BeatMapState map = document.beatMap();
        map.trimStart = start;
        map.trimEnd = end;
        document.setBeatMap(std::move(map));
    }

    bool hasAnalysis() const override { return analysis; }
    AxisGeometry axisGeometry() const override
    {
        // Without analysis the length is 0 and just the width is kept. The stored geometry stays
        // as it was and shows again once analysis is back on.
        if (!analysis)
            return AxisGeometry{0, 1, 0, geometry.width};
        return geometry;
    }
    double axisPlayhead() const override { return playhead; }
    std::optional<double> axisPlaybackPosition() const override { return playbackPosition; }
    PlaybackFollowMode axisFollowMode() const override { return PlaybackFollowMode::centered; }

    QSet<int> activelyDraggedBeatIndices() const override { return draggedBeats; }
    double editCursorPulseOpacity() const override { return pulseOpacity; }
    double axisAlpha() const override { return 1; }
    bool axisIsAnalyzing() const override { return false; }

    void zoomAxis(double zoom) override
    {
        // The value is taken as asked, without clamping, so a test sees exactly what the caller
        // computed.
        zoomRequests.append(zoom);
        geometry.zoom = zoom;
    }
    void panAxisTo(double viewStart) override
    {
        viewStartRequests.append(viewStart);
        geometry.viewStart = viewStart;
    }
    void scrollAxisWithWheel(QWheelEvent *) override { ++wheelEventsPassedOn; }
    QMenu *beatContextMenuAtX(double x) override
    {
        beatMenuRequests.append(x);
        return beatMenu;
    }
};
