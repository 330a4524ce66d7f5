/*
 * Works out the sizes of the editor stage from plain numbers, without keeping any state.
 */
#include "app/EditorStageMetrics.h"

#include <algorithm>

namespace EditorStageMetrics {

double resizedPianoRollHeight(double current, double dy, double stackHeight, double lanes)
{
    // The limit is itself held at 80 or more: a stack of 300 with lanes of 110 leaves 48, so the
    // roll gets 80.
    const double limit = std::max(minimumPianoRollHeight, stackHeight - 142 - lanes);
    return std::max(minimumPianoRollHeight, std::min(current + dy, limit));
}

double balancedPianoRollHeight(double stackHeight, double lanes)
{
    return std::max(minimumPianoRollHeight, (stackHeight - dividerHeight - midiHeaderHeight - lanes) * 0.5);
}

double controllerLaneHeight(double height)
{
    return std::clamp(height, 38.0, 180.0);
}

double pitchRowHeight(double zoomValue)
{
    // A zoom of 1 gives rows of 9; 0.55 gives 4.95, which is raised to 5.
    return std::clamp(9 * zoomValue, 5.0, 28.0);
}

double verticalGain(double knobValue)
{
    return std::clamp(knobValue, 0.5, 8.0);
}

double gutterWidth(bool showsKeyboardLegend, bool showsRoll, double expandedWidth)
{
    return showsKeyboardLegend && showsRoll ? expandedWidth : collapsedGutterWidth;
}

double paneColumnHeight(int rows)
{
    return 29.0 * (rows + 1) + 30;
}

double paneGlassHeight(int rows, double laneHeight)
{
    // Three rows want 146, but a lane of 100 allows only 84. Lanes under 16 give 0, not a negative
    // height.
    return std::max(0.0, std::min(paneColumnHeight(rows), laneHeight - 16));
}

} // namespace EditorStageMetrics
