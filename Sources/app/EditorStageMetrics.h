#pragma once

// The arithmetic of the editor stage: how the waveform and the piano roll
// share the stage's height, and the limits of the handles beside them.
namespace EditorStageMetrics {

constexpr double dividerHeight = 6;
constexpr double midiHeaderHeight = 36;
constexpr double audioHeaderHeight = 30;
constexpr double minimumPianoRollHeight = 80;
constexpr double initialPianoRollHeight = 190;
constexpr double initialVelocityLaneHeight = 62;
constexpr double initialPedalLaneHeight = 48;
constexpr double collapsedGutterWidth = 14;

// The piano roll's height after the divider moved it by `dy` points, in an
// editor stack `stackHeight` high whose shown controller lanes take `lanes`.
double resizedPianoRollHeight(double current, double dy, double stackHeight, double lanes);
// Half of what the stack leaves the two editors, never below the minimum.
double balancedPianoRollHeight(double stackHeight, double lanes);
// A controller lane dragged to `height`.
double controllerLaneHeight(double height);
// The roll's pitch-row height for the zoom knob's value.
double pitchRowHeight(double zoomValue);
// The waveform's vertical gain for the gain knob's value.
double verticalGain(double knobValue);
// The gutter shows its keyboard only beside a shown roll.
double gutterWidth(bool showsKeyboardLegend, bool showsRoll, double expandedWidth);
// The natural height of a pane control column holding `rows` controls above
// its adjustment handle and options button, and the height it gets in a lane
// `laneHeight` high.
double paneColumnHeight(int rows);
double paneGlassHeight(int rows, double laneHeight);

} // namespace EditorStageMetrics
