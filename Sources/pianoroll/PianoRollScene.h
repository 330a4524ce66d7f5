#pragma once

#include "model/MIDINotePreview.h"
#include "pianoroll/PianoRollGeometry.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>

// Everything the roll paints that stays still between frames, read from the
// roll and the time axis at the start of a pass. Two equal scenes paint the
// same pixels, so the roll keeps its last painted scene as an image and
// reuses it until the scene changes.
struct PianoRollScene {
    PianoRollGeometry geometry;
    bool hasAnalysis = false;

    QList<MIDINotePreview> orderedNotes; // by start, then pitch
    QList<double> prefixMaxEnds;         // running maximum of ends over orderedNotes
    QSet<QString> selectedIDs;
    int gridSubdivision = 4;
    bool showsNoteNames = true;
    std::optional<QPointF> marqueeStart; // y-up view coordinates
    std::optional<QPointF> marqueeCurrent;

    bool showsKeyboardLegend = true;
    double keyboardLegendWidth = 96;
    bool annotationMode = false;
    bool showsDrumLaneNames = true;

    QList<double> beats;
    QSet<int> draggedBeatIndices;
    double trimStart = 0;
    double trimEnd = 0;

    double emptyCaptionCenterX = 0;

    bool operator==(const PianoRollScene &) const = default;
};

// What moves on its own: the pulsing edit cursor and the play line.
struct PianoRollCursors {
    std::optional<double> editCursorTime; // absent when nothing may be drawn
    double editCursorOpacity = 0;
    std::optional<double> playbackPosition;

    // Equal cursors paint the same pixels: the opacity counts only to the
    // 8 bits a colour keeps of it.
    bool paintsLike(const PianoRollCursors &other) const
    {
        const auto level = [](double opacity) { return qRound(std::clamp(opacity, 0.0, 1.0) * 255); };
        return editCursorTime == other.editCursorTime && playbackPosition == other.playbackPosition
            && level(editCursorOpacity) == level(other.editCursorOpacity);
    }
};
