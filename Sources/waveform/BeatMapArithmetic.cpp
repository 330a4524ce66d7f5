/*
 * Computes over plain lists of beat times and sets of bar-start indices, changing none of its
 * arguments. Position and tempo lookups share lastBeatAtOrBefore(), whose binary search needs
 * ascending beats. Bar starts come in an unordered set, so the functions here count or sort them
 * instead of relying on their order. Missing results are returned as empty optionals, or as -1
 * from nearestBeatIndex().
 */
#include "waveform/BeatMapArithmetic.h"

#include "model/NumericConversion.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

namespace beatmap {

namespace {

// Stands for "no limit" in shiftLimits().
constexpr double largestFinite = std::numeric_limits<double>::max();
// Moving beats keep this far from the beats that stay.
constexpr double neighbourGap = 0.01;

bool isInside(qsizetype index, qsizetype count)
{
    return index >= 0 && index < count;
}

} // namespace

double roundedToMicroseconds(double seconds)
{
    return std::round(seconds * 1'000'000) / 1'000'000;
}

QSet<int> everyNthIndex(qsizetype first, int step, qsizetype count)
{
    QSet<int> indices;
    // A step of zero or less would keep the loop from ending, so it counts as 1. First 2, step 4
    // and count 11 give {2, 6, 10}.
    const qsizetype stride = std::max(step, 1);
    for (qsizetype i = std::max<qsizetype>(first, 0); i < count; i += stride)
        indices.insert(int(i));
    return indices;
}

QList<double> beatIntervals(const QList<double> &beats)
{
    QList<double> intervals;
    for (qsizetype i = 1; i < beats.size(); ++i)
        intervals.append(beats[i] - beats[i - 1]);
    return intervals;
}

std::optional<double> medianBeatInterval(const QList<double> &beats, double lowerBound)
{
    std::vector<double> kept;
    for (qsizetype i = 1; i < beats.size(); ++i) {
        const double interval = beats[i] - beats[i - 1];
        if (interval > lowerBound)
            kept.push_back(interval);
    }
    if (kept.empty())
        return std::nullopt;
    const auto middle = kept.begin() + qsizetype(kept.size() / 2);
    // Only the middle element has to land in its sorted place, so a full sort is not needed. For
    // 0.5, 0.6, 0.4 and 0.7 the index is 2 and the result 0.6.
    std::nth_element(kept.begin(), middle, kept.end());
    return *middle;
}

qsizetype nearestBeatIndex(const QList<double> &beats, double seconds)
{
    qsizetype best = -1;
    double bestDistance = 0;
    for (qsizetype i = 0; i < beats.size(); ++i) {
        const double distance = std::abs(beats[i] - seconds);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

qsizetype lastBeatAtOrBefore(const QList<double> &beats, double seconds)
{
    // upper_bound finds the first beat after the time: for beats 0, 1, 2 and time 1 that is index
    // 2, so the result is 1. An empty list also gives 0, which is no valid index, so callers test
    // for that first.
    const auto after = std::upper_bound(beats.begin(), beats.end(), seconds);
    return std::max<qsizetype>(0, (after - beats.begin()) - 1);
}

std::optional<MusicalPosition> musicalPosition(const QList<double> &beats, const QSet<int> &barStarts,
                                               double seconds)
{
    if (beats.isEmpty())
        return std::nullopt;
    const qsizetype beat = lastBeatAtOrBefore(beats, seconds);
    // One pass finds both the number of bars begun and the latest start. With starts {0, 4, 8} and
    // beat index 5 that is two bars, the last from 4, hence bar 2, beat 2.
    qsizetype barCount = 0;
    qsizetype barFirstBeat = -1;
    for (int start : barStarts) {
        if (start < 0 || start > beat)
            continue;
        ++barCount;
        barFirstBeat = std::max<qsizetype>(barFirstBeat, start);
    }
    // Beats ahead of the first bar start are counted as bar 1 from the first beat of the map.
    if (barCount == 0)
        return MusicalPosition{1, int(beat + 1)};
    return MusicalPosition{int(barCount), int(beat - barFirstBeat + 1)};
}

std::optional<double> timeFor(const QList<double> &beats, const QSet<int> &barStarts, int meterNumerator, int bar,
                              int beat)
{
    if (bar < 1 || beat < 1 || beat > meterNumerator)
        return std::nullopt;
    std::vector<int> starts;
    for (int start : barStarts) {
        if (isInside(start, beats.size()))
            starts.push_back(start);
    }
    if (qsizetype(bar) > qsizetype(starts.size()))
        return std::nullopt;
    // The bar number is a rank among the sorted valid starts. With {0, 4, 8}, bar 2, beat 3 is
    // index 4 + 3 - 1 = 6.
    std::sort(starts.begin(), starts.end());
    const qsizetype index = qsizetype(starts[size_t(bar - 1)]) + beat - 1;
    if (!isInside(index, beats.size()))
        return std::nullopt;
    return beats[index];
}

double beatStep(double bpm, int denominator)
{
    // At 120 bpm a quarter lasts 0.5 s, so an eighth (denominator 8) lasts 0.25 s.
    return (60 / bpm) * (4.0 / std::max(1, denominator));
}

std::optional<double> localTempo(const QList<double> &beats, double seconds, int denominator)
{
    if (beats.isEmpty())
        return std::nullopt;
    const qsizetype beat = lastBeatAtOrBefore(beats, seconds);
    if (beat + 1 >= beats.size())
        return std::nullopt;
    // The inverse of beatStep(): 0.25 s between eighths gives 0.5 * 60 / 0.25 = 120. The floor
    // also keeps coinciding beats from dividing by zero.
    return (4.0 / std::max(1, denominator)) * 60 / std::max(beats[beat + 1] - beats[beat], 0.05);
}

double ShiftLimits::limited(double shift) const
{
    // The limits can cross when beats are crowded; the lower one then wins, a case in which
    // std::clamp would be undefined.
    return std::max(lower, std::min(shift, upper));
}

ShiftLimits shiftLimits(const QList<double> &beats, const std::vector<bool> &moving, double trimStart,
                        double trimEnd, bool openEnd)
{
    // Starts unlimited and is narrowed by each moving beat in turn, so the tightest one decides
    // for the whole group. If only the beat at 2 moves among 1, 2, 3, with a wide trim range, the
    // limits are -0.99 and 0.99.
    ShiftLimits limits{-largestFinite, largestFinite};
    const qsizetype count = std::min(beats.size(), qsizetype(moving.size()));
    qsizetype highestMoving = -1;
    for (qsizetype k = count - 1; k >= 0 && highestMoving < 0; --k) {
        if (moving[size_t(k)])
            highestMoving = k;
    }
    for (qsizetype k = 0; k < count; ++k) {
        if (!moving[size_t(k)])
            continue;
        const double b = beats[k];
        // A neighbour that moves too keeps its distance, so only the trim range matters on that
        // side.
        const double lowerBound = k == 0 || moving[size_t(k - 1)] ? trimStart : beats[k - 1] + neighbourGap;
        limits.lower = std::max(limits.lower, lowerBound - b);
        double upperBound;
        // Lifts the bound of this one beat; moving beats below it still contribute their own.
        if (openEnd && k == highestMoving)
            upperBound = largestFinite;
        else if (k == beats.size() - 1 || (k + 1 < count && moving[size_t(k + 1)]))
            upperBound = trimEnd;
        else
            upperBound = beats[k + 1] - neighbourGap;
        limits.upper = std::min(limits.upper, upperBound == largestFinite ? largestFinite : upperBound - b);
    }
    return limits;
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

std::optional<int> parseInteger(const QString &text)
{
    // Unlike $, \z does not match before a final newline. Numbers too large for an int pass the
    // pattern and fail in toInt().
    static const QRegularExpression pattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString trimmed = trimmedOfSpacesAndTabs(text);
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?\\z"));
    const QString trimmed = trimmedOfSpacesAndTabs(text);
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString clockText(double seconds)
{
    // Rounding to whole hundredths first lets carries reach the seconds and minutes: 75.5 s is
    // 7550, shown as 01:15:50.
    const qint64 hundredths = numeric::roundClamped(seconds * 100, 0, std::numeric_limits<int>::max());
    return QString::asprintf("%02d:%02d:%02d", int(hundredths / 6000), int(hundredths / 100 % 60),
                             int(hundredths % 100));
}

} // namespace beatmap
