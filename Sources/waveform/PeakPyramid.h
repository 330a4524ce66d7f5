#pragma once

#include <QList>
#include <vector>

// The waveform overview at halving resolutions. Level 0 is the analysis's
// peaks as given; each further level keeps the larger of each pair of the level
// below (an odd last element alone) until a level has two elements or fewer.
// Every level spans the whole duration: element i of n sits at i / (n - 1) of it.
class PeakPyramid {
public:
    PeakPyramid() = default;
    explicit PeakPyramid(const QList<double> &peaks);

    const std::vector<std::vector<double>> &levels() const { return levels_; }
    bool isEmpty() const { return levels_.empty(); }

    // Which two adjacent levels to read for `columns` columns showing `span`
    // seconds of `duration`, and how far to blend from the first to the second.
    struct LevelChoice {
        int base = 0;
        int next = 0;
        double blend = 0;
        bool operator==(const LevelChoice &) const = default;
    };
    LevelChoice chooseLevels(double span, double duration, int columns) const;

    // The level's value at `time`, linearly between its two nearest elements.
    static double interpolatedPeak(const std::vector<double> &level, double time, double duration);

    // The blended value of the chosen levels at `time`.
    double valueAt(const LevelChoice &choice, double time, double duration) const;

private:
    std::vector<std::vector<double>> levels_;
};
